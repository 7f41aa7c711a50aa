#pragma once
// A method that arrives through the site's DOWNLOAD folder comes from
// outside the instrument: unless the installation allows it, no file that
// came down starts a program (DOS COMMAND events, component alarm commands,
// post-run commands), whenever it is loaded; and it writes nowhere outside
// the installation.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "method/SettingsKeys.h"

namespace corv {

class ChannelTable;
class Host;

// [FTP] AllowDownloadedCommands=1 keeps the commands of downloaded methods.
inline constexpr IntSetting kFtpAllowDownloadedCommands{"FTP", "AllowDownloadedCommands", 0};

// What was dropped, channel by channel: the files that hold it must lose
// it too.
struct DroppedCommands {
  int count = 0;
  std::array<bool, 6> postrun{};  // the control file's post-run command
  std::array<bool, 6> events{};   // DOS COMMAND events of the event file
  std::array<bool, 6> alarms{};   // alarm commands of the component file
};

// Removes every command of the six channels and traces each one dropped.
DroppedCommands DropDownloadedCommands(ChannelTable& channels, Host& host);
// What a method file from the site may hold before it takes the place of a
// local one.
struct DownloadRules {
  // [FTP] AllowDownloadedCommands=1: the file keeps its commands.
  bool allow_commands = false;
  // The folders its control file may name files in: the installation's and
  // those the local method already uses. Relative names stay under them as
  // long as they do not climb out with "..".
  std::vector<std::string> folders;
};

// Prepares the file that came down to `path` (it will be installed as
// `name`): a control file naming a file outside `rules.folders` (data
// folder, data file, results log, fixed results file, file-name list, per-
// channel files, FTP receive folder) or a name with control characters is
// refused: false, with `why` naming the key and value. Unless allowed, its
// commands are then dropped on disk: a control file's post-run commands
// (the rest of the file byte for byte), an event file's DOS COMMAND rows, a
// component file's alarm commands; each traced. False as well when the file
// could not be rewritten.
bool VetDownloadedMethodFile(const std::string& path, std::string_view name,
                             const DownloadRules& rules, Host& host, std::string& why);

}  // namespace corv
