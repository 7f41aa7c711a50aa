#pragma once
// The commands of the settings dialogs and the relay/pump window: Channels
// (1200, with Ctrl the property sheet), Overall (1201) and the relay/pump
// window (1301).

#include <Qt>

namespace corv {
class Station;
}

namespace corv::ui {

class MainWindow;
class RelayWindow;

inline constexpr int kChannelsCommand = 1200;
inline constexpr int kOverallCommand = 1201;
inline constexpr int kRelayWindowCommand = 1301;

// Carries out `id` when it is one of these; false for any other command.
bool RunSettingsCommand(MainWindow& window, Station& station, int id,
                        Qt::KeyboardModifiers modifiers);

// The relay/pump window while it is open.
RelayWindow* OpenRelayWindow();

}  // namespace corv::ui
