/*
 * Runs the commands for the channel settings, the overall settings and the relay window. Before a
 * settings dialog opens, the callbacks it needs are put into the shared SettingsOptions, bound to
 * the current window and station. The relay window is modeless and is toggled instead, with one
 * guarded pointer telling whether it is open.
 */
#include "ui/SettingsCommands.h"

#include <QAction>
#include <QPointer>

#include "station/Station.h"
#include "ui/ChannelsDialog.h"
#include "ui/ComponentDialogs.h"
#include "ui/EmailSettingsDialog.h"
#include "ui/MainWindow.h"
#include "ui/OverallDialog.h"
#include "ui/RecordDialogs.h"
#include "ui/RelayWindow.h"
#include "ui/SettingsDialogSupport.h"

namespace corv::ui {

namespace {

// QPointer becomes null by itself when the window is deleted, so testing it is enough to know
// whether one exists.
QPointer<RelayWindow>& RelayWindowPointer() {
  static QPointer<RelayWindow> window;
  return window;
}

void ToggleRelayWindow(MainWindow& window, Station& station) {
  QPointer<RelayWindow>& open = RelayWindowPointer();
  QAction* item = window.action(kRelayWindowCommand);
  if (item != nullptr) item->setCheckable(true);
  if (open != nullptr) {
    // Closing a visible dialog sends finished, so the handler below runs first and asks for a
    // later deletion. The delete that follows destroys the window at once, and Qt then drops the
    // pending request.
    open->close();
    delete open;
    station.relays().refresh_window = nullptr;
    if (item != nullptr) item->setChecked(false);
    return;
  }
  open = new RelayWindow(station, &window);
  // Looks the pointer up on each call instead of holding the window, so a late refresh finds null.
  station.relays().refresh_window = [] {
    if (RelayWindowPointer() != nullptr) RelayWindowPointer()->Refresh();
  };
  // However it closes (close box, Escape, the command), the window goes, so
  // that the next command opens a new one.
  RelayWindow* opened = open;
  // With `window` as context, the connection ends when the main window is destroyed.
  QObject::connect(open, &QDialog::finished, &window, [item, opened, &station] {
    if (item != nullptr) item->setChecked(false);
    station.relays().refresh_window = nullptr;
    opened->deleteLater();
  });
  open->show();
  if (item != nullptr) item->setChecked(true);
}

// The periodic save period lives with the main window's timer; the dialog
// reads and sets it through the options.
void WireAutosave(MainWindow& window) {
  // Static, so the period outlasts the dialog and is shown again next time; it starts at 0 with
  // the program.
  static double minutes = 0;
  SettingsDialogOptions& options = SettingsOptions();
  // Set on every use: the window of an earlier use may be gone.
  options.autosave_minutes = [] { return minutes; };
  options.set_autosave_minutes = [&window](double m) {
    minutes = m;
    window.SetAutosaveMinutes(m);
  };
}

// The Channels dialog's buttons for the channel's record dialogs.
void WireRecordDoors(MainWindow& window, Station& station) {
  // Returns what the chosen dialog returns, and false for an unknown number.
  SettingsOptions().open_record_dialog = [&window, &station](int which, int channel) {
    switch (which) {
      case kTemperatureDialog:
        return EditProgram(&window, station, channel);
      case kEventsDialog:
        return EditEvents(&window, station, channel);
      case kIntegrationDialog:
        return EditIntegration(&window, station, channel);
      case kPostrunDialog:
        return EditPostrun(&window, station, channel);
      case kComponentsDialog:
        return EditComponents(&window, station, channel);
      case kCommentsDialog:
        return EditComments(&window, station, channel);
      default:
        return false;
    }
  };
}

}  // namespace

RelayWindow* OpenRelayWindow() {
  return RelayWindowPointer();
}

// True means that the number was one of these commands, even if the user cancelled the dialog.
bool RunSettingsCommand(MainWindow& window, Station& station, int id,
                        Qt::KeyboardModifiers modifiers) {
  switch (id) {
    case kChannelsCommand:
      WireRecordDoors(window, station);
      if (ShowChannelsDialog(&window, station, modifiers.testFlag(Qt::ControlModifier)))
        window.LayOutView();
      return true;
    case kOverallCommand:
      WireAutosave(window);
      SettingsOptions().open_email_dialog = [&window, &station] {
        return ShowEmailSettings(&window, station);
      };
      // The main window is redrawn and its title renewed only when the dialog reports true.
      if (ShowOverallDialog(&window, station)) {
        window.Redraw(-1);
        window.UpdateTitle();
      }
      return true;
    case kRelayWindowCommand:
      ToggleRelayWindow(window, station);
      return true;
    default:
      return false;
  }
}

}  // namespace corv::ui
