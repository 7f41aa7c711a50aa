#pragma once
// The run commands the main window binds to its keys and menus.

#include "acquisition/AcquisitionContext.h"

namespace corv {

namespace command {
inline constexpr int kNew = 1100;     // clear group 0
inline constexpr int kAltNew = 1109;  // clear group 1
inline constexpr int kClearGroup2 = 1110;
inline constexpr int kClearGroup3 = 1111;
inline constexpr int kRunGroup0 = 1400;           // Space
inline constexpr int kStopGroup0 = 1401;          // End
inline constexpr int kStopPostrunGroup0 = 1402;   // Ctrl+End
inline constexpr int kRunGroup1 = 1403;           // +
inline constexpr int kStopGroup1 = 1404;          // -
inline constexpr int kStopPostrunGroup1 = 1405;   // /
inline constexpr int kRunGroup2 = 1413;           // [
inline constexpr int kStopGroup2 = 1414;          // ]
inline constexpr int kStopPostrunGroup2 = 1415;   // Ctrl+]
inline constexpr int kRunGroup3 = 1423;           // {
inline constexpr int kStopGroup3 = 1424;          // }
inline constexpr int kStopPostrunGroup3 = 1425;   // Ctrl+}
inline constexpr int kPostrunAllChannels = 1426;  // Ctrl+Alt+P
inline constexpr int kReinitialize = 1490;
}  // namespace command

// Carries out run command `command`. Run on group 0 is refused while the
// autosampler queue is active; a stop without post-run re-integrates the
// group's channels so that the data stays integrated. False for a command
// that is not a run command.
bool RunCommand(AcquisitionContext& ctx, int command);

}  // namespace corv
