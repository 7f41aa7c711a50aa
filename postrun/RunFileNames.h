#pragma once
// How each run's data file gets its name: the next entry of a file-name
// list, counting up a number at the end of the name, and never overwriting
// an existing file when the method protects them.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Channel.h"

namespace corv {

// Where a run of a given name is saved, and whether that name is taken.
struct RunNaming {
  std::string data_file_path;  // the method's data directory; may be empty
  bool overwrite_protect = false;
  std::function<bool(const std::string& path)> exists;  // unset: FileExists
  // The data files of the other channels that are acquiring: their runs
  // will be saved under these names, so they are taken as if on disk.
  std::vector<std::string> held;
};

// Where post-run saving writes the run `name`: joined to the data directory,
// or, with that empty, the name itself, which the program resolves from the
// installation's folder (its working directory). Every existence test of a
// run's name goes through here, so it looks where the save writes.
std::string RunFilePath(std::string_view data_file_path, std::string_view name);

// The file the run `name` becomes: RunFilePath with ".CHR" added to a name
// without an extension.
std::string SavedRunPath(std::string_view data_file_path, std::string_view name);

// The number at the end of the name counted up: RUN -> RUN01, RUN09 ->
// RUN10, RUN99 -> RUN100, the extension kept. With overwrite protection this
// repeats until no file of that name exists. A name without a directory
// comes back without one.
std::string NextIncrementName(const RunNaming& naming, std::string_view path);

// Whether the name `name` is taken: its file exists where RunFilePath puts
// it (for a name without an extension, also the name with ".CHR", under
// which the run would be saved), or another channel holds it.
bool RunFileExists(const RunNaming& naming, std::string_view name);

// Entry `run_counter` mod n of a list of n names separated by '|' (the only
// entry when there is one); empty when the list is empty.
std::string ListedFileName(std::string_view list, int run_counter);

// The list entry for this run (copied into data_file), when the channel uses
// a list that is not empty.
void TakeListedFileName(Channel& channel, int run_counter);

// The data file name without its extension: a full stop within the last four
// characters and everything after it removed.
std::string NameWithoutExtension(std::string_view name);

// Rewrites the last-files file: six lines, each channel's data file without
// its extension. False when it could not be written.
bool WriteLastFiles(const ChannelTable& channels, const std::string& path);

}  // namespace corv
