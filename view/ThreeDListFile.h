#pragma once
// The 3D display's list file (kind "3D": one data file name per body line)
// and its autosave, and adding chromatogram files to the list through
// channel 6.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Host.h"
#include "view/ThreeD.h"

namespace corv::view {

inline constexpr std::string_view kThreeDListType = "3D";

// What adding files needs from the program: loading a chromatogram file
// into channel 6 (`ascii` for names holding ".ASC") and releasing channel
// 6's samples and integration results afterwards.
struct ThreeDFileHooks {
  std::function<bool(const std::string& path, bool ascii)> load_channel6;
  std::function<void()> release_channel6;
};

// Loads each file into channel 6 and adds the ones that loaded; a file that
// does not load is skipped. Channel 6 is released at the end. The count added.
int AddThreeDFiles(const std::vector<std::string>& paths, ThreeDList& list,
                   ThreeDSettings& settings, const ChannelTable& channels,
                   const ThreeDFileHooks& hooks);

// The name a list line holds: up to 99 printable characters, stopping at a
// comma or a control character. Empty when the line yields nothing.
std::string ScanThreeDListLine(std::string_view line);

// Writes each entry's data file as stored, one per line (CR CR LF on disk).
// False after the file error notice.
bool SaveThreeDList(const std::string& path, const ThreeDList& list, Host& host);

// The names of a list file, or nothing (after the notice) when it cannot be
// opened or is of another kind.
std::optional<std::vector<std::string>> ReadThreeDListNames(const std::string& path, Host& host);

// Empties the list and adds every file the list file names (a relative
// name from the list file's folder when it is there, else under
// `working_dir`). False when the list file could not be read; the
// list is then left as it was.
bool LoadThreeDList(const std::string& path, const std::string& working_dir, ThreeDList& list,
                    ThreeDSettings& settings, const ChannelTable& channels,
                    const ThreeDFileHooks& hooks, Host& host);

// "Autosave1.3D", "Autosave2.3D", ...: the first that does not exist in
// `working_dir` (returned with the folder).
std::string AutosaveName(const std::string& working_dir);

// With an autosave count N > 0 and at least N entries: saves the list under
// the next autosave name and clears it. True when it saved.
bool AutosaveThreeD(ThreeDList& list, const ThreeDSettings& settings,
                    const std::string& working_dir, Host& host);

}  // namespace corv::view
