/*
 * Maps a command number to the matching record dialog and opens it for the current channel. True
 * means only that the command was one of these, not that the user changed anything; on false the
 * caller can try other handlers.
 */
#include "ui/RecordCommands.h"

#include "station/Station.h"
#include "ui/ComponentDialogs.h"
#include "ui/MainWindow.h"
#include "ui/RecordDialogs.h"

namespace corv::ui {

bool RunRecordCommand(MainWindow& window, Station& station, int id,
                      Qt::KeyboardModifiers /*modifiers*/) {
  const int channel = station.channels().current_channel;
  switch (id) {
    case cmd::kEditProgram:
      EditProgram(&window, station, channel);
      return true;
    case cmd::kEditEvents:
      EditEvents(&window, station, channel);
      return true;
    case cmd::kEditComponents:
      EditComponents(&window, station, channel);
      return true;
    case cmd::kEditIntegration:
      EditIntegration(&window, station, channel);
      return true;
    case cmd::kEditPostrun:
      EditPostrun(&window, station, channel);
      return true;
    default:
      return false;
  }
}

}  // namespace corv::ui
