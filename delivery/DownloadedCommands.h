#pragma once
// A method that arrives through the site's DOWNLOAD folder comes from
// outside the instrument: unless the installation allows it, the reloaded
// method starts no program (DOS COMMAND events, component alarm commands,
// post-run commands).

#include <array>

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

}  // namespace corv
