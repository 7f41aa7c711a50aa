#pragma once
// The floating "Manual integration" window: the thirteen tool buttons in
// one of four arrangements, under a caption strip of its own (double click
// changes the arrangement, a drag moves the window, the close box ends
// manual integration). Window managers keep double clicks on their own
// captions to themselves, so the window draws its caption itself.
//
// Also the main window's manual integration commands: the switch, valleys
// only, the tools and undo/redo of the last edit.

#include <QWidget>
#include <array>
#include <functional>

#include <Qt>

class QLabel;
class QGridLayout;
class QToolButton;

namespace corv {
class Station;
}

namespace corv::ui {

class MainWindow;
class ManualIntegrationMode;

class ManualToolWindow : public QWidget {
 public:
  static constexpr int kToolCount = 13;
  static constexpr int kCell = 40;  // each button's square
  static constexpr int kArrangements = 4;

  ManualToolWindow(ManualIntegrationMode& mode, QWidget* parent = nullptr);

  // 0 one column, 1 two columns, 2 seven columns, 3 one row.
  int arrangement() const { return arrangement_; }
  void SetArrangement(int arrangement);
  void NextArrangement();

  // Checks the chosen tool's button and no other.
  void Sync();

  QToolButton* button(int position) const { return buttons_[static_cast<size_t>(position)]; }
  QWidget* caption() const { return caption_; }
  QToolButton* close_box() const { return close_; }

  // A button was pressed: command 6000 + its position.
  std::function<void(int command)> run_command;
  // Tooltips show only while they are on.
  std::function<bool()> tooltips_enabled;
  // The close box: manual integration ends.
  std::function<void()> closed;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Arrange();
  void ElideTitle();

  ManualIntegrationMode& mode_;
  std::array<QToolButton*, kToolCount> buttons_{};
  QWidget* caption_ = nullptr;
  QLabel* title_ = nullptr;
  QToolButton* close_ = nullptr;
  QWidget* grid_host_ = nullptr;
  QGridLayout* grid_ = nullptr;
  int arrangement_ = 0;
  bool dragging_ = false;
  QPoint drag_offset_;
};

// Carries out the manual integration commands (1204, 1205, 6000-6012, 1900,
// 1901); false for any other command.
bool RunManualCommand(MainWindow& window, Station& station, int id);

// Brings the menu ticks, the tool bar and the tool window in line with the
// mode.
void SyncManualControls(MainWindow& window);

}  // namespace corv::ui
