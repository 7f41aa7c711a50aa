#include "postrun/RunFileNames.h"

#include <string>

#include "core/FileIO.h"
#include "core/Paths.h"

namespace corv {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Name and extension of the file part: the extension starts at the last full
// stop of the file part.
struct SplitName {
  std::string dir;  // with its trailing separator, drive included
  std::string name;
  std::string extension;  // with its full stop
};

SplitName Split(std::string_view path) {
  const std::string file = FileNamePart(path);
  SplitName s;
  s.dir = std::string(path.substr(0, path.size() - file.size()));
  const size_t dot = file.rfind('.');
  s.name = dot == std::string::npos ? file : file.substr(0, dot);
  s.extension = dot == std::string::npos ? std::string() : file.substr(dot);
  return s;
}

// "A" -> "A01", "A09" -> "A10", "A99" -> "A100". A digit run too long for a
// counter keeps its leading digits and counts up its last nine, so a name
// never overflows or loses digits.
std::string CountUp(const std::string& name) {
  size_t digits_at = name.size();
  while (digits_at > 0 && IsDigit(name[digits_at - 1])) --digits_at;
  const bool long_run = name.size() - digits_at > 9;
  const size_t first = long_run ? name.size() - 9 : digits_at;
  long long k = 0;
  for (size_t i = first; i < name.size(); ++i) k = k * 10 + (name[i] - '0');
  std::string number = std::to_string(k + 1);
  const size_t width = long_run ? 9 : 2;
  if (number.size() < width) number.insert(0, width - number.size(), '0');
  return name.substr(0, first) + number;
}

bool HasExtension(std::string_view name) {
  return name.size() >= 4 && name[name.size() - 4] == '.';
}

bool HeldByAnotherChannel(const RunNaming& naming, const std::string& saved) {
  for (const std::string& other : naming.held)
    if (!other.empty() && ToNativePath(SavedRunPath(naming.data_file_path, other)) == saved)
      return true;
  return false;
}

}  // namespace

std::string RunFilePath(std::string_view data_file_path, std::string_view name) {
  return JoinPath(data_file_path, name);
}

std::string SavedRunPath(std::string_view data_file_path, std::string_view name) {
  std::string path = RunFilePath(data_file_path, name);
  if (!HasExtension(path)) path += ".CHR";
  return path;
}

bool RunFileExists(const RunNaming& naming, std::string_view name) {
  if (name.empty()) return false;
  const std::string path = RunFilePath(naming.data_file_path, name);
  const auto exists = [&naming](const std::string& p) {
    const std::string native = ToNativePath(p);
    return naming.exists ? naming.exists(native) : FileExists(native);
  };
  // A name without an extension is saved with ".CHR" added, so that file
  // is the one an overwrite would hit.
  const std::string saved = SavedRunPath(naming.data_file_path, name);
  return exists(path) || exists(saved) || HeldByAnotherChannel(naming, ToNativePath(saved));
}

std::string NextIncrementName(const RunNaming& naming, std::string_view path) {
  SplitName parts = Split(path);
  std::string candidate;
  // Bounded: a directory full of every counted name stops at the last one
  // tried instead of looping for ever.
  for (int attempt = 0; attempt < 100000; ++attempt) {
    parts.name = CountUp(parts.name);
    candidate = parts.dir + parts.name + parts.extension;
    if (!naming.overwrite_protect || !RunFileExists(naming, candidate)) break;
  }
  return candidate;
}

std::string ListedFileName(std::string_view list, int run_counter) {
  if (list.empty()) return {};
  size_t n = 1;
  for (char c : list)
    if (c == '|') ++n;
  const size_t wanted = n == 1 ? 0 : static_cast<size_t>(run_counter < 0 ? 0 : run_counter) % n;
  size_t start = 0;
  for (size_t i = 0; i < wanted; ++i) start = list.find('|', start) + 1;
  const size_t end = list.find('|', start);
  return std::string(list.substr(start, end == std::string_view::npos ? list.npos : end - start));
}

void TakeListedFileName(Channel& channel, int run_counter) {
  if (!channel.postrun_use_filename_list || channel.postrun_filename_list.empty()) return;
  channel.data_file = ListedFileName(channel.postrun_filename_list, run_counter);
}

std::string NameWithoutExtension(std::string_view name) {
  const size_t from = name.size() > 4 ? name.size() - 4 : 0;
  const size_t dot = name.find('.', from);
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

bool WriteLastFiles(const ChannelTable& channels, const std::string& path) {
  std::string text;
  for (int k = 0; k < kChannelCount; ++k)
    text += NameWithoutExtension(channels[k].data_file.str()) + "\n";
  OutputFile file;
  return file.Open(ToNativePath(path), OutputFile::Mode::Replace, true) && file.Write(text) &&
         file.Commit();
}

}  // namespace corv
