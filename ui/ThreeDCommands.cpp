/*
 * Keeps at most one 3D window open and feeds run snapshots to the list behind it. A guarded static
 * pointer says whether the window exists: the toggle, the add path and the close callback go by
 * it. Snapshots collect in the list even while no window is open.
 */
#include "ui/ThreeDCommands.h"

#include <QAction>
#include <QPointer>

#include "postrun/Postrun.h"
#include "station/Station.h"
#include "ui/DialogRegistry.h"
#include "ui/MainWindow.h"
#include "ui/ThreeDDialog.h"
#include "view/ThreeDListFile.h"

namespace corv::ui {

namespace {

QPointer<ThreeDDialog>& WindowPointer() {
  static QPointer<ThreeDDialog> window;
  return window;
}

view::ThreeDList*& ListPointer() {
  static view::ThreeDList* list = nullptr;
  return list;
}

QAction* MenuItem(QWidget* owner) {
  auto* main = owner != nullptr ? dynamic_cast<MainWindow*>(owner->window()) : nullptr;
  QAction* item = main != nullptr ? main->action(kThreeDCommand) : nullptr;
  if (item != nullptr) item->setCheckable(true);
  return item;
}

}  // namespace

void UseThreeDList(view::ThreeDList* list) {
  ListPointer() = list;
}

// The dialog keeps the reference it was built with, so a list handed over while the window is open
// takes effect there at the next opening.
view::ThreeDList& ProgramThreeDList() {
  static view::ThreeDList own;
  return ListPointer() != nullptr ? *ListPointer() : own;
}

ThreeDDialog* OpenThreeDWindow() {
  return WindowPointer();
}

void ToggleThreeD(QWidget* owner, Station& station) {
  QPointer<ThreeDDialog>& open = WindowPointer();
  if (open != nullptr) {
    open->CloseWindow();
    return;
  }
  QAction* item = MenuItem(owner);
  QWidget* main = owner != nullptr ? owner->window() : nullptr;
  open = new ThreeDDialog(station, ProgramThreeDList(), main);
  QPointer<QAction> tick = item;
  QPointer<QWidget> back = main;
  // CloseWindow is still running when this is called, hence deleteLater. The pointer is cleared
  // first, so the next toggle opens a fresh window.
  open->on_closed = [tick, back] {
    ThreeDDialog* window = WindowPointer();
    WindowPointer() = nullptr;
    if (window != nullptr) window->deleteLater();
    if (tick != nullptr) tick->setChecked(false);
    if (back != nullptr) back->activateWindow();
  };
  // A refused dialog was never shown, so it is deleted at once and on_closed does not run.
  if (!RegisterDialog(open, "ThreeD")) {
    delete open.data();
    open = nullptr;
    return;
  }
  open->show();
  if (item != nullptr) item->setChecked(true);
}

void AddToThreeD(Station& station, int channel, bool autosave) {
  if (channel < 0 || channel >= kChannelCount) return;
  view::ThreeDList& list = ProgramThreeDList();
  ThreeDSettings& settings = station.method().overall.three_d;
  view::AddThreeDEntry(list, station.channels()[channel], settings);
  ThreeDDialog* window = OpenThreeDWindow();
  if (window == nullptr) return;
  // Autosave may empty the list, so it comes before the rebuild.
  if (autosave) view::AutosaveThreeD(list, settings, station.program_dir(), station.host());
  window->Rebuild();
}

void WireThreeD(Station& station) {
  station.postrun().hooks.add_to_3d = [&station](int channel) {
    AddToThreeD(station, channel, true);
  };
}

bool RunThreeDCommand(MainWindow& window, Station& station, int id, Qt::KeyboardModifiers) {
  if (id != kThreeDCommand) return false;
  ToggleThreeD(&window, station);
  return true;
}

}  // namespace corv::ui
