/*
 * Stores a list of 3D runs as a tagged text file of data file names and rebuilds the list from
 * such a file. Saving writes one name per line; loading reads the names, resolves them to paths
 * and passes them to AddThreeDFiles, which loads the runs one by one through the caller's hooks.
 * The samples themselves are not in the list file, so the runs must still exist when it is loaded.
 */
#include "view/ThreeDListFile.h"

#include <sys/stat.h>

#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "core/TaggedFile.h"

namespace corv::view {

namespace {

constexpr size_t kListLineBytes = 254;
constexpr size_t kListNameMax = 99;

bool NamesAsciiFile(std::string_view name) {
  return name.find(".ASC") != std::string_view::npos;
}

// lstat does not follow links, so a dangling link also counts as existing and AutosaveName passes
// over its name.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(ToNativePath(path).c_str(), &st) == 0;
}

}  // namespace

int AddThreeDFiles(const std::vector<std::string>& paths, ThreeDList& list,
                   ThreeDSettings& settings, const ChannelTable& channels,
                   const ThreeDFileHooks& hooks) {
  int added = 0;
  for (const std::string& path : paths) {
    // The last channel serves as a scratch slot: the hook fills it, the snapshot copies it, and
    // the next file replaces it. A file that fails to load is skipped and not counted.
    if (!hooks.load_channel6 || !hooks.load_channel6(path, NamesAsciiFile(path))) continue;
    AddThreeDEntry(list, channels[kChannelCount - 1], settings);
    ++added;
  }
  if (hooks.release_channel6) hooks.release_channel6();
  return added;
}

std::string ScanThreeDListLine(std::string_view line) {
  // Printable ASCII but the comma. Bytes of UTF-8 sequences are taken too,
  // so that a name in another script is not cut at its first letter.
  std::string name;
  for (char ch : line) {
    const auto c = static_cast<unsigned char>(ch);
    // The scan stops at the first such byte instead of skipping it: "run1.dat,5" gives "run1.dat".
    // A leftover CR ends the name too.
    if (c < 0x20 || c == ',' || c == 0x7F || name.size() >= kListNameMax) break;
    name.push_back(ch);
  }
  return name;
}

bool SaveThreeDList(const std::string& path, const ThreeDList& list, Host& host) {
  OutputFile file;
  if (!file.Open(ToNativePath(path), "wt")) {
    ReportWriteError(host, file.error(), path);
    return false;
  }
  TaggedWriter writer(file, path, false, host);
  bool ok = writer.WriteType(kThreeDListType);
  for (size_t i = 0; ok && i < list.size(); ++i) {
    // Text mode turns the LF into CR LF: the line ends CR CR LF on disk.
    std::string line = list[i].data_file;
    // A line break inside a name would split it into two entries on reading.
    const size_t cut = line.find_first_of("\r\n");
    if (cut != std::string::npos) line.resize(cut);
    ok = writer.WriteBody(line + "\r\n");
  }
  return ok && writer.Commit();
}

std::optional<std::vector<std::string>> ReadThreeDListNames(const std::string& path, Host& host) {
  InputFile file;
  if (!file.Open(ToNativePath(path), true)) {
    ReportOpenError(host, file.error(), path,
                    Message(msg::kFileNotFound, {std::string_view(path)}));
    return std::nullopt;
  }
  TaggedList tags;
  if (ReadTaggedHeader(file, path, kThreeDListType, false, tags, host) != kTaggedRead)
    return std::nullopt;
  tags.Clear();
  std::vector<std::string> names;
  std::string line;
  while (file.ReadLine(line, kListLineBytes)) {
    if (line.empty() || static_cast<unsigned char>(line[0]) < 0x20) break;
    std::string name = ScanThreeDListLine(line);
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

bool LoadThreeDList(const std::string& path, const std::string& working_dir, ThreeDList& list,
                    ThreeDSettings& settings, const ChannelTable& channels,
                    const ThreeDFileHooks& hooks, Host& host) {
  const auto names = ReadThreeDListNames(path, host);
  if (!names) return false;
  // The list is cleared after the names were read, so a file that cannot be read leaves the
  // current list as it was.
  list.Clear();
  std::vector<std::string> paths;
  paths.reserve(names->size());
  // Runs are stored by name alone: a list saved beside its runs loads from
  // there wherever the working directory is.
  const std::string list_dir = FolderPart(path);
  for (const std::string& name : *names) {
    const std::string beside = JoinPath(list_dir, name);
    paths.push_back(FileExists(ToNativePath(beside)) ? beside : JoinPath(working_dir, name));
  }
  AddThreeDFiles(paths, list, settings, channels, hooks);
  return true;
}

std::string AutosaveName(const std::string& working_dir) {
  // The first free number is taken, so a gap left by a deleted file is filled again.
  for (int i = 1;; ++i) {
    const std::string name = JoinPath(working_dir, "Autosave" + std::to_string(i) + ".3D");
    if (!Exists(name)) return name;
  }
}

bool AutosaveThreeD(ThreeDList& list, const ThreeDSettings& settings,
                    const std::string& working_dir, Host& host) {
  // Zero or less turns autosaving off, and testing that first keeps a negative number from
  // becoming a huge size_t.
  if (settings.autosave <= 0 || list.size() < static_cast<size_t>(settings.autosave)) return false;
  // The list is cleared only once it is safely on disk.
  if (!SaveThreeDList(AutosaveName(working_dir), list, host)) return false;
  list.Clear();
  return true;
}

}  // namespace corv::view
