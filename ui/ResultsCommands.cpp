/*
 * Keeps a single results window and connects it to the menu command and the station's refresh
 * requests. ToggleResults opens or closes it; the refresh and marker functions do nothing while
 * the shared pointer is null. Closing runs through on_closed, which clears the pointer, schedules
 * deletion and unticks the menu item.
 */
#include "ui/ResultsCommands.h"

#include <QAction>
#include <QPointer>

#include "station/Station.h"
#include "ui/DialogRegistry.h"
#include "ui/MainWindow.h"
#include "ui/ResultsWindow.h"

namespace corv::ui {

namespace {

// A QPointer, so it also becomes null when the main window deletes the window as its child.
QPointer<ResultsWindow>& WindowPointer() {
  static QPointer<ResultsWindow> window;
  return window;
}

QAction* MenuItem(QWidget* owner) {
  auto* main = owner != nullptr ? dynamic_cast<MainWindow*>(owner->window()) : nullptr;
  QAction* item = main != nullptr ? main->action(kResultsCommand) : nullptr;
  if (item != nullptr) item->setCheckable(true);
  return item;
}

// Post-run processing and the datalogger save refresh the window while it
// is open; set on every opening, as the station may be a new one.
void WireRefreshes(Station& station) {
  // The hooks look the window up at each call instead of capturing it, so they may outlast it.
  station.postrun().hooks.results_window_open = [] { return WindowPointer() != nullptr; };
  station.postrun().hooks.refresh_results_window = [] { RefreshResults(); };
  station.acquisition().hooks.refresh_results_window = [] { RefreshResults(); };
}

}  // namespace

ResultsWindow* OpenResultsWindow() {
  return WindowPointer();
}

void ToggleResults(QWidget* owner, Station& station) {
  QPointer<ResultsWindow>& open = WindowPointer();
  QAction* item = MenuItem(owner);
  QWidget* main = owner != nullptr ? owner->window() : nullptr;
  if (open != nullptr) {
    open->CloseWindow();
    return;
  }
  WireRefreshes(station);
  open = new ResultsWindow(station, main);
  QPointer<QAction> tick = item;
  QPointer<QWidget> back = main;
  open->on_closed = [tick, back] {
    ResultsWindow* window = WindowPointer();
    WindowPointer() = nullptr;
    // Deleted later, because this callback runs inside the window's own CloseWindow. The pointer
    // is already clear, so a refresh in between finds no window.
    if (window != nullptr) window->deleteLater();
    if (tick != nullptr) tick->setChecked(false);
    if (back != nullptr) back->activateWindow();
  };
  if (!RegisterDialog(open, "Results")) {
    // Not shown yet and not inside a call of its own, so it can go at once.
    delete open.data();
    open = nullptr;
    return;
  }
  open->show();
  if (item != nullptr) item->setChecked(true);
}

void RefreshResults() {
  if (ResultsWindow* window = WindowPointer()) window->Refresh();
}

void UpdateDdeMarker(bool any_advise) {
  if (ResultsWindow* window = WindowPointer()) window->UpdateDdeMarker(any_advise);
}

bool RunResultsCommand(MainWindow& window, Station& station, int id, Qt::KeyboardModifiers) {
  if (id != kResultsCommand) return false;
  ToggleResults(&window, station);
  return true;
}

}  // namespace corv::ui
