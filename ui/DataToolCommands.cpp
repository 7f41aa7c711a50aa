/*
 * Maps a command number to its data tool dialog; true means only that the number was recognised,
 * whatever came of the dialog, and false tells the caller that nothing was run.
 */
#include "ui/DataToolCommands.h"

#include "ui/AddSubtractDialog.h"
#include "ui/DeconvolutionDialog.h"
#include "ui/MainWindow.h"
#include "ui/SmoothDialog.h"

namespace corv::ui {

bool RunDataToolCommand(MainWindow& window, Station& station, int id,
                        Qt::KeyboardModifiers /*modifiers*/) {
  switch (id) {
    case cmd::kAddSubtract:
      RunAddSubtractDialog(&window, station);
      return true;
    case cmd::kSmoothing:
      RunSmoothDialog(&window, station);
      return true;
    case cmd::kDeconvolution:
      OpenDeconvolution(&window, station);
      return true;
    default:
      return false;
  }
}

}  // namespace corv::ui
