#pragma once
// A method that arrives through the site's DOWNLOAD folder comes from
// outside the instrument: unless the installation allows it, the reloaded
// method starts no program (DOS COMMAND events, component alarm commands,
// post-run commands).

#include "method/SettingsKeys.h"

namespace corv {

class ChannelTable;
class Host;

// [FTP] AllowDownloadedCommands=1 keeps the commands of downloaded methods.
inline constexpr IntSetting kFtpAllowDownloadedCommands{"FTP", "AllowDownloadedCommands", 0};

// Removes every command of the six channels and traces each one dropped.
// Returns how many were dropped.
int DropDownloadedCommands(ChannelTable& channels, Host& host);

}  // namespace corv
