#pragma once
// Where the settings file lives: beside the executable, or on the user's
// desktop when the program is started with the desktop switch.

#include <string>
#include <vector>

namespace corv {

// The directory that holds the running executable (from /proc/self/exe),
// without a trailing slash; empty when it cannot be told.
std::string ExecutableDirectory();

// The user's desktop folder: XDG_DESKTOP_DIR from user-dirs.dirs in
// $XDG_CONFIG_HOME (else ~/.config), else ~/Desktop. Only an existing
// directory counts; empty when there is none.
std::string DesktopDirectory();

// The settings file's full path: MELDRIX.INI in the desktop folder when one of
// `command_line_args` is "/desktopini" in any case and the desktop folder is
// known, else MELDRIX.INI in `program_dir`.
std::string ResolveSettingsPath(const std::vector<std::string>& command_line_args,
                                const std::string& program_dir);

}  // namespace corv
