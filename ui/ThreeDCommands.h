#pragma once
// The 3D display's command (1310, View "&3D display...", key 3, ticked
// while the window is open), the program's one list of run snapshots, and
// the ways runs reach it: the view's "Add to 3D display" and the post-run
// step.

#include <Qt>

class QWidget;

namespace corv {
class Station;
}
namespace corv::view {
class ThreeDList;
}

namespace corv::ui {

class MainWindow;
class ThreeDDialog;

inline constexpr int kThreeDCommand = 1310;

// The desktop program hands its list here; null goes back to a list of
// this module's own (tests without a program).
void UseThreeDList(view::ThreeDList* list);
view::ThreeDList& ProgramThreeDList();

// Carries out `id` when it is the 3D command; false for any other.
bool RunThreeDCommand(MainWindow& window, Station& station, int id,
                      Qt::KeyboardModifiers modifiers);

// Opens the window, or closes it when it is open (the list is kept).
void ToggleThreeD(QWidget* owner, Station& station);

// The window while it is open, else null.
ThreeDDialog* OpenThreeDWindow();

// Adds a snapshot of `channel` and rebuilds the open window; with
// `autosave` and the window open, the list is then saved and cleared once
// it holds the autosave count.
void AddToThreeD(Station& station, int channel, bool autosave);

// The post-run step's hook.
void WireThreeD(Station& station);

}  // namespace corv::ui
