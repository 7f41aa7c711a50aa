#pragma once
// The 3D display (dialog key "ThreeD", modeless): the program's list of run
// snapshots with its buttons, the three scroll bars that choose the time
// window, and the OpenGL view of the stacked runs. Without OpenGL the
// dialog works all the same and the view's place says that 3D drawing is
// unavailable.

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "view/ThreeD.h"
#include "view/ThreeDListFile.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollBar;
class QStackedLayout;
class QTimer;

namespace corv {
class Station;
}

namespace corv::ui {

class ThreeDView;

class ThreeDDialog : public QDialog {
 public:
  ThreeDDialog(Station& station, view::ThreeDList& list, QWidget* parent = nullptr);
  ~ThreeDDialog() override;

  // Recomputes the graph, the axis ranges and the scene from the list and
  // the settings, and refreshes the list box, scroll bars and time texts.
  void Rebuild();
  // Closes the window: the y range goes back into the settings.
  void CloseWindow();
  // A new OpenGL view in place of the old one; list and settings stay.
  void RestartView();

  // The buttons' actions.
  void AddFiles();
  void DeleteEntry();
  void MoveUp();
  void MoveDown();
  void ClearList();
  void EditSettings();
  void LoadList();
  void SaveList();
  void CopyPicture();
  void PrintPicture();
  void ToggleAutoScale();
  void Zoom(bool zoom_in);
  void ToChannel1();
  // The menu of channel 1's components (null when channel 1 has none or
  // the list is empty); choosing item i calls WindowFromComponent(i).
  std::unique_ptr<QMenu> ComponentMenu();
  void WindowFromComponent(int index);

  // Off-screen pictures: the copy (2x, on white) and the print bitmap
  // ([Print] 3DResolutionFactor x the view, print camera). Null without
  // OpenGL.
  QImage CopyImage();
  QImage PrintImage();

  const view::AxisRanges& ranges() const { return ranges_; }
  const view::GraphData& graph() const { return graph_; }
  const view::SceneGeometry& scene() const { return scene_; }
  ThreeDView* gl_view() const { return view_; }
  QLabel* unavailable_label() const { return unavailable_; }
  QListWidget* list_box() const { return list_box_; }
  QScrollBar* scroll_bar(int id) const;
  QLabel* time_text(int id) const;  // 1018 start, 1019 end
  QCheckBox* auto_scale_box() const { return auto_scale_; }
  QTimer* stop_start_timer() const { return stop_start_; }

  // Seams for tests; unset: the real dialogs.
  std::function<std::vector<std::string>()> ask_chromatograms;
  std::function<std::string(bool save)> ask_list_file;
  std::function<bool(QDialog& settings)> exec_settings;
  // The window has closed (the toggle forgets it).
  std::function<void()> on_closed;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void BuildControls();
  void MakeView();
  void RefreshListBox();
  void RefreshBars();
  void OnScroll(view::ThreeDBar bar, int action);
  void RestartTimer();
  // Runs a file, colour or print dialog with the stop-start timer stopped.
  template <typename F>
  auto WithTimerStopped(F&& f);
  view::ThreeDFileHooks FileHooks();
  void AfterChannel6();
  std::string WorkingDir() const;
  void ShowComponentMenu(const QPoint& global);

  Station& station_;
  view::ThreeDList& list_;
  ThreeDSettings& settings_;
  view::AxisRanges ranges_;
  view::GraphData graph_;
  view::SceneGeometry scene_;
  ThreeDView* view_ = nullptr;
  QWidget* view_holder_ = nullptr;
  QStackedLayout* view_stack_ = nullptr;
  QLabel* unavailable_ = nullptr;
  QListWidget* list_box_ = nullptr;
  QScrollBar* bars_[3] = {};
  QLabel* start_text_ = nullptr;
  QLabel* end_text_ = nullptr;
  QCheckBox* auto_scale_ = nullptr;
  QTimer* stop_start_ = nullptr;
  bool refreshing_ = false;  // the list box is being refilled
  bool closed_ = false;
  bool dragging_ = false;
  QPoint drag_offset_;
};

}  // namespace corv::ui
