/*
 * Finds the simulator's settings file and reads its "key=value" lines, grouped under "[section]"
 * lines, into a SimulatorSettings. LoadSimulatorSettings starts from the defaults and passes each
 * pair to ApplyGeneral or ApplyChannel according to the section in force. Unknown keys and numbers
 * that do not parse are passed over, leaving the earlier value. Section names and keys ignore
 * case, while values keep theirs.
 */
#include "SimulatorSettings.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "acquisition/DriverAbi.h"

namespace corv::sim {

namespace {

// 1048576 bytes; whatever a longer file holds after that is not read.
constexpr size_t kMaxFileBytes = 1 << 20;
constexpr size_t kChannelCount = 6;

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// "/a/b.ini" gives "/a" and "b.ini" gives ".". "/b.ini" gives an empty text, which still works
// because callers add the "/" themselves.
std::string Directory(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// An empty name stays empty instead of turning into the folder itself.
std::string Resolve(const std::string& dir, const std::string& name) {
  if (name.empty() || name.front() == '/') return name;
  return dir + "/" + name;
}

// The whole text must be a number: "1.5x" and an empty value are refused, and out then keeps what
// it had.
bool ParseDouble(const std::string& text, double& out) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0') return false;
  out = v;
  return true;
}

void ApplyGeneral(SimulatorSettings& s, const std::string& key, const std::string& value,
                  const std::string& dir) {
  double number = 0;
  if (key == "log") s.log_path = Resolve(dir, value);
  if (key == "remotestartfile") s.remote_start_file = Resolve(dir, value);
  if (key == "failfile") s.fail_file = Resolve(dir, value);
  if (key == "remotestartevery" && ParseDouble(value, number)) s.remote_start_every_s = number;
  if (key == "failinit" && ParseDouble(value, number)) s.fail_init = number != 0;
  if (key == "seed" && ParseDouble(value, number) && number >= 0)
    s.seed = static_cast<uint64_t>(number);
}

// A "peaks" value replaces the channel's whole list, so one without a usable peak leaves the
// channel with none.
void ApplyChannel(ChannelModel& m, const std::string& key, const std::string& value) {
  double number = 0;
  if (key == "baseline" && ParseDouble(value, number)) m.baseline_uv = number;
  if (key == "drift" && ParseDouble(value, number)) m.drift_uv_per_min = number;
  if (key == "noise" && ParseDouble(value, number) && number >= 0) m.noise_uv = number;
  if (key == "peaks") m.peaks = ParsePeaks(value);
}

// 0..5 for "channel1".."channel6", else -1.
int ChannelSection(const std::string& section) {
  // Eight characters are "channel" and one digit: "channel3" gives '3' - '1' = 2. "channel0" and
  // "channel7" fall outside the range, and "channel10" is too long.
  if (section.size() != 8 || section.rfind("channel", 0) != 0) return -1;
  const int n = section[7] - '1';
  return n >= 0 && n < static_cast<int>(kChannelCount) ? n : -1;
}

}  // namespace

// Peaks are separated by commas, their fields by colons: time, height, sigma and an optional tail.
// "1.5:1000:0.02" gives a peak at 1.5 minutes, 1000 high, with sigma 0.02 and tail 1.
std::vector<Peak> ParsePeaks(const std::string& text) {
  std::vector<Peak> peaks;
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, ',')) {
    std::istringstream parts(item);
    std::string field;
    double f[4] = {0, 0, 0, 1.0};
    int n = 0;
    bool ok = true;
    while (n < 4 && std::getline(parts, field, ':')) ok = ok && ParseDouble(field, f[n++]);
    // One bad item is dropped and the others stay. Sigma and tail must be above zero, as they are
    // the widths of the peak's two halves.
    if (!ok || n < 3 || f[2] <= 0 || f[3] <= 0) continue;
    peaks.push_back(Peak{f[0], f[1], f[2], f[3]});
  }
  return peaks;
}

SimulatorSettings LoadSimulatorSettings(const std::string& path) {
  SimulatorSettings s;
  std::ifstream file(path, std::ios::binary);
  // A file that does not open is no error: the defaults apply.
  if (!file) return s;
  std::string content(kMaxFileBytes, '\0');
  file.read(content.data(), static_cast<std::streamsize>(content.size()));
  content.resize(static_cast<size_t>(file.gcount()));
  const std::string dir = Directory(path);
  std::istringstream lines(content);
  std::string line, section;
  while (std::getline(lines, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      // "[Channel2]" gives "channel2". Without a closing bracket the rest of the line is the name.
      section = Lower(Trim(line.substr(1, line.find(']') - 1)));
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Lower(Trim(line.substr(0, eq)));
    const std::string value = Trim(line.substr(eq + 1));
    // Pairs before the first section line match neither branch. When a key is repeated, its last
    // usable value counts.
    if (section == "simulator") ApplyGeneral(s, key, value, dir);
    if (const int k = ChannelSection(section); k >= 0)
      ApplyChannel(s.channels[static_cast<size_t>(k)], key, value);
  }
  return s;
}

// The environment variable wins and is not checked for existence; the installation's file counts
// only if it is there. The last resort lies beside the library, or in the working directory when
// library_path is empty.
std::string SimulatorSettingsPath(const std::string& library_path) {
  if (const char* env = std::getenv("CORV_SIMULATOR_SETTINGS"); env != nullptr && *env != '\0')
    return env;
  // The installation's own file, so that a copy of an installation acquires
  // the signal it was set up with, whichever program runs it.
  const char* installation = std::getenv(driver_abi::kInstallationDirVariable);
  if (installation != nullptr && *installation != '\0') {
    const std::string beside = std::string(installation) + "/simulator.ini";
    struct stat st {};
    if (::stat(beside.c_str(), &st) == 0) return beside;
  }
  return Directory(library_path) + "/simulator.ini";
}

}  // namespace corv::sim
