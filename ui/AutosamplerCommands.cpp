#include "ui/AutosamplerCommands.h"

#include <QAction>
#include <QPointer>

#include "station/Station.h"
#include "ui/AutosamplerWindow.h"
#include "ui/DialogRegistry.h"
#include "ui/MainWindow.h"

namespace corv::ui {

namespace {

QPointer<AutosamplerWindow>& WindowPointer() {
  static QPointer<AutosamplerWindow> window;
  return window;
}

// Null when the user may not open the window (the refusal was shown): every
// way in (menu, key, tool bar, -a, remote control) comes through here.
AutosamplerWindow* Open(MainWindow& window, Station& station) {
  QPointer<AutosamplerWindow>& open = WindowPointer();
  if (open != nullptr) return open;
  if (!DialogAllowed(kAutosamplerWindowKey, &window)) return nullptr;
  // The window may outlive the menu item while the main window goes.
  QPointer<QAction> item = window.action(kAutosamplerCommand);
  if (item != nullptr) item->setCheckable(true);
  open = new AutosamplerWindow(station, &window);
  open->setAttribute(Qt::WA_DeleteOnClose, true);
  QObject::connect(open, &QDialog::finished, &window, [item] {
    if (item != nullptr) item->setChecked(false);
  });
  open->show();
  if (item != nullptr) item->setChecked(true);
  return open;
}

}  // namespace

bool RunAutosamplerCommand(MainWindow& window, Station& station, int id) {
  if (id != kAutosamplerCommand) return false;
  if (QPointer<AutosamplerWindow>& open = WindowPointer(); open != nullptr) {
    open->close();
    return true;
  }
  Open(window, station);
  return true;
}

bool StartQueueInWindow(MainWindow& window, Station& station, const std::string& queue_file) {
  AutosamplerWindow* w = Open(window, station);
  if (w == nullptr) return false;
  const bool started = station.queue().BeginFromCommandLine(queue_file, w->LoadFile(queue_file));
  w->ReadControlsFromQueue();
  w->Refresh();
  return started;
}

}  // namespace corv::ui
