#pragma once
// The data tools' commands: Subtract/add channels (1206) and Smoothing
// (1207) in the Edit menu, and the deconvolution window (9901, Ctrl+Alt+1).

#include <Qt>

namespace corv {
class Station;
}

namespace corv::ui {

class MainWindow;

namespace cmd {
inline constexpr int kAddSubtract = 1206;
inline constexpr int kSmoothing = 1207;
inline constexpr int kDeconvolution = 9901;
}  // namespace cmd

// Carries out `id` when it is one of these; false for any other.
bool RunDataToolCommand(MainWindow& window, Station& station, int id,
                        Qt::KeyboardModifiers modifiers);

}  // namespace corv::ui
