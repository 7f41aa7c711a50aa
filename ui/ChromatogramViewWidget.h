#pragma once
// The chromatogram view in the main window's centre: it paints the view
// into an image (so that exclusive-or drags and the growing traces draw
// cheaply onto what is there) and shows that image, carries the scroll bars
// and the margin buttons, and turns mouse events and the right-click menu
// into the view's operations.

#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "ui/ManualIntegrationMode.h"
#include "view/ChromatogramView.h"

class QMenu;
class QScrollBar;
class QToolButton;

namespace corv {
class Station;
}

namespace corv::ui {

class QtHost;

class ChromatogramViewWidget : public QWidget {
 public:
  ChromatogramViewWidget(Station& station, QtHost& host, QWidget* parent = nullptr);
  ~ChromatogramViewWidget() override;

  view::ChromatogramView& view() { return *view_; }
  const QImage& image() const { return image_; }

  // Lays the panels out for the present display flags, then repaints.
  void Relayout();
  // Full repaint into the image.
  void Repaint();
  // The acquisition tick: the new part of each trace, then the readouts.
  void ExtendTraces();
  void UpdateReadouts();

  void ShowOnlyChannel(int channel);
  void ToggleDisplay(int channel);
  void Unzoom();
  // The channel under the mouse pointer, else the current channel.
  int ChannelUnderPointer() const;

  // Pictures of a channel's plot area.
  bool CopyPicture(int channel);
  // Without a path the save dialog asks for one.
  bool SavePicture(int channel, std::string path);
  // Command 9200: four copies of the channel's chromatogram file as its
  // previous runs.
  bool LoadPreviousRuns(int channel);

  // The right-click menu for a target, and what each of its items does.
  std::unique_ptr<QMenu> PopupMenu(const view::PopupTarget& target);
  void RunPopupItem(int item, const view::PopupTarget& target);
  void OpenOverlayDialog(int channel);

  // Manual integration: while its tool is chosen, a left press in a plot
  // area belongs to the tool.
  void SetManualMode(ManualIntegrationMode* mode);
  // The line drawn while draw or reverse is dragged.
  const RubberLine& rubber_line() const { return rubber_; }

  QToolButton* margin_button(int id) const;
  QScrollBar* scroll_bar(int id) const;
  // The peak information box while it shows (hidden otherwise).
  QWidget* info_box_cover() const { return info_cover_; }

  // The dialogs other parts of the program bring (component details, add
  // many, calibration, header format, channel details, programs, events,
  // integration, components, post-run, 3D, results): `item` is the menu
  // item, `component` the row of the channel's table or -1. True when
  // something changed: the channel is then quantitated and redrawn.
  std::function<bool(int item, int channel, int component)> open_dialog;
  // The sample under the pointer when the right-click menu was opened (the
  // add-many dialog starts there).
  int64_t popup_sample() const { return popup_sample_; }
  // Whether `open_dialog` serves an item; unset: every item it is set for.
  std::function<bool(int item)> dialog_available;
  // The margin buttons' tooltips appear only while tooltips are on.
  std::function<bool()> tooltips_enabled;
  // The display flags changed (zoom, unzoom, channel selection).
  std::function<void()> display_changed;
  // Replaces the save dialog of a picture (tests); empty: cancelled.
  std::function<std::string()> ask_picture_path;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PlaceControls();
  void SetKeyHeld(int key, bool held);
  void SyncScrollBars();
  void OnScrollAction(view::ScrollBarId bar, int action);
  void OnButton(view::MarginButton button, int channel);
  void AfterChange(int channel);
  bool DialogAvailable(int item) const;
  bool OpenDialog(int item, int channel, const ComponentEntry* component);
  int ComponentIndex(int channel, const ComponentEntry* component) const;
  void SetShape(int x, int y);
  void ShowPopupAt(const QPoint& global, const view::PopupTarget& target);
  void SyncInfoBox();

  Station& station_;
  QtHost& host_;
  std::unique_ptr<view::ChromatogramView> view_;
  bool d_held_ = false;
  bool a_held_ = false;
  QImage image_;
  std::array<QToolButton*, kChannelCount> zero_{}, zero100_{}, zoom_in_{}, zoom_out_{};
  QScrollBar* left_ = nullptr;
  QScrollBar* middle_ = nullptr;
  QScrollBar* right_ = nullptr;
  // The peak information box stands on the scroll bars' row: while it shows,
  // this child shows its part of the picture above them.
  QWidget* info_cover_ = nullptr;
  bool syncing_ = false;
  bool menu_open_ = false;
  int64_t popup_sample_ = 0;
  ManualIntegrationMode* manual_ = nullptr;
  RubberLine rubber_;
};

}  // namespace corv::ui
