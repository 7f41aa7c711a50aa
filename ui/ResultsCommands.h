#pragma once
// The results window's command (1300, View "&Results...", ticked while the
// window is open) and the refresh that post-run processing, the datalogger
// save and other parts ask for.

#include <Qt>

class QWidget;

namespace corv {
class Station;
}

namespace corv::ui {

class MainWindow;
class ResultsWindow;

inline constexpr int kResultsCommand = 1300;

// Carries out `id` when it is the results command; false for any other.
bool RunResultsCommand(MainWindow& window, Station& station, int id,
                       Qt::KeyboardModifiers modifiers);

// Opens the window on the print channel, or closes it when it is open (the
// keyboard focus then goes back to the main window). `owner` is the main
// window or one of its children.
void ToggleResults(QWidget* owner, Station& station);

// While the window is open: the print channel quantitated again, the table
// refilled, its DDE data and the marker updated. Nothing otherwise.
void RefreshResults();

// The Update button's "/DDE" marker, while the window is open: the DDE
// server calls this when an advise loop starts or ends.
void UpdateDdeMarker(bool any_advise);

// The window while it is open, else null.
ResultsWindow* OpenResultsWindow();

}  // namespace corv::ui
