#pragma once
// The dialogs the chromatogram view's right-click menu opens for a channel:
// one place that knows which menu item opens which dialog.

#include <cstdint>

class QWidget;

namespace corv {
class Station;
}

namespace corv::ui {

// Whether a dialog exists for menu item `item`.
bool ViewDialogAvailable(int item);

// Opens the dialog of menu item `item` for `channel` (`component` the row of
// its component table, or -1; `sample` where the menu was opened). True when
// something changed.
bool OpenViewDialog(QWidget* parent, Station& station, int item, int channel, int component,
                    int64_t sample = 0);

}  // namespace corv::ui
