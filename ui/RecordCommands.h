#pragma once
// The main window's commands that open a channel's record dialogs: the
// program, events, integration and post-run dialogs of the current channel
// (the items the chromatogram view's menu offers for the channel under the
// pointer).

#include <Qt>

namespace corv {
class Station;
}

namespace corv::ui {

class MainWindow;

namespace cmd {
inline constexpr int kEditProgram = 5005;
inline constexpr int kEditEvents = 5006;
inline constexpr int kEditComponents = 5007;
inline constexpr int kEditIntegration = 5008;
inline constexpr int kEditPostrun = 5009;
}  // namespace cmd

// Carries out command `id` when it is one of these; false otherwise.
bool RunRecordCommand(MainWindow& window, Station& station, int id,
                      Qt::KeyboardModifiers modifiers);

}  // namespace corv::ui
