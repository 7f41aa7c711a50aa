/*
 * Decides whether tests on real runs can go ahead and loads the text exports they compare against.
 */
#include "tests/support/RealData.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/TempDir.h"

namespace corv::test {

std::optional<std::string> RealDataMissing() {
  const std::string dir = RealDataDir();
  std::error_code ec;
  // With an error code, a missing or unreadable path gives false instead of throwing.
  if (std::filesystem::is_directory(dir, ec)) return std::nullopt;
  return "the real data folder " + dir +
         " is missing (it sits beside the checkout on the team's machines; CORV_REAL_DATA "
         "names another)";
}

bool RunningUnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0';
}

std::vector<int32_t> ReadTextExport(const std::string& path) {
  std::ifstream in(path);
  std::vector<int32_t> samples;
  std::string line;
  bool data = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!data) {
      // The column title line itself is not a sample; reading starts on the next line.
      data = line == "R.Time (min),Intensity";
      continue;
    }
    const size_t comma = line.find(',');
    // The first line without a comma, such as a blank one, ends the data.
    if (comma == std::string::npos) break;
    samples.push_back(static_cast<int32_t>(std::strtol(line.c_str() + comma + 1, nullptr, 10)));
  }
  return samples;
}

}  // namespace corv::test
