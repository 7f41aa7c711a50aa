#pragma once
// The frame: menus, accelerators and tool bars built from the command
// table, the channel panels in the centre, the debug trace drawn over them,
// the title, the frame's timers and leaving the program.

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QTimer;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace corv {
class ChannelTable;
class Station;
}  // namespace corv

namespace corv::ui {

class AboutBox;
class ChromatogramViewWidget;
class ManualIntegrationMode;
class ManualToolWindow;
class QtHost;
class TraceOverlay;

// The title: "Corvantile - <TITLE>" when the method has a title, else by
// channel 1's port ("USB(%d)" above 9, "COM%d" from 1 to 9), else
// "Corvantile"; " - <user>" while user logins are in force.
std::string FrameTitle(const std::string& window_title, int port_number,
                       const std::string& logged_in_user);

// The picture a run-status button shows: 0 no channel of the group is
// acquiring, 1 acquiring but none running, 2 running.
int RunStatusOf(const ChannelTable& channels, int group);

class MainWindow : public QMainWindow {
 public:
  static constexpr int kHousekeepingMs = 20000;  // timer 76

  MainWindow(Station& station, QtHost& host, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Carries out command `id`; `modifiers` are the keys held (Ctrl on a
  // run-status button stops with post-run; Shift on zero).
  void RunCommand(int id, Qt::KeyboardModifiers modifiers);

  // Starts the acquisition tick, the output tick and the housekeeping timer.
  void StartTicks();
  void StopTicks();
  // Timer 75: saves the active channels every `minutes` (0 stops it).
  void SetAutosaveMinutes(double minutes);
  bool autosave_running() const;

  void UpdateTitle();
  void LayOutView();
  void RefreshStatus();
  void Redraw(int channel);
  // The acquisition tick's drawing: the new samples of each trace.
  void ExtendTraces();
  ChromatogramViewWidget* view() const { return view_; }
  void DebugTrace(const std::string& line);
  void ShowSplash();
  // The menu titles, menu-item texts, prompts and tool-bar titles again from
  // the numbered texts: the tooltip file read after they were built may
  // replace any of them.
  void ApplyTexts();

  bool tooltips_enabled() const { return tooltips_enabled_; }
  void SetTooltipsEnabled(bool on);

  // Every command before it runs (tests see which key reached which command).
  std::function<void(int id)> command_observer;
  // The user whose name the title carries while logins are in force.
  std::function<std::string()> logged_in_user;
  // Reads the tooltip file (when the About box opens).
  std::function<void()> read_tooltip_file;
  // The exit question was answered: false keeps the program running.
  std::function<void()> on_exit_confirmed;

  // Manual integration: the mode the view, the tool bar and the tool window
  // share, and the tool window while it exists.
  ManualIntegrationMode& manual_mode() { return *manual_; }
  QPointer<ManualToolWindow>& manual_window() { return manual_window_; }

  QAction* action(int id) const;
  QToolButton* run_status_button(int group) const;
  QToolBar* tool_bar(int title_number) const;
  const std::vector<std::string>& trace_lines() const;
  int timer_period(int which) const;  // 0 tick, 1 output, 2 housekeeping

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolBars();
  void BuildTimers();
  QAction* MakeAction(int id);
  void SetCommandTexts(QAction* a, int id);
  void OnTick();
  void OnOutputTick();
  void Autosave();
  bool ConfirmExit();
  int ChannelUnderPointer() const;

  // The commands, each reached through RunCommand.
  void SaveAcquiringChannels();
  void SaveAll(const std::string& folder);
  void OpenControlFile(const std::string& path);
  void SaveControlFileCommand();
  void EditColors();
  void ReintegrateAll();
  void RefreshAll();
  void ShowOnlyChannel(int channel);
  void ToggleDisplay(int channel);
  void PressRunStatus(int group, bool with_postrun);
  void ToggleDebugMode();

  Station& station_;
  QtHost& host_;
  std::map<int, QAction*> actions_;
  std::array<QToolButton*, 4> run_status_{};
  std::map<int, QToolBar*> tool_bars_;
  // Each menu with the number of its title.
  std::vector<std::pair<QMenu*, int>> menu_titles_;
  ChromatogramViewWidget* view_ = nullptr;
  QWidget* centre_ = nullptr;
  QVBoxLayout* panel_layout_ = nullptr;
  TraceOverlay* overlay_ = nullptr;
  QTimer* tick_ = nullptr;
  QTimer* output_tick_ = nullptr;
  QTimer* housekeeping_ = nullptr;
  QTimer* autosave_ = nullptr;
  QPointer<AboutBox> about_;
  std::unique_ptr<ManualIntegrationMode> manual_;
  QPointer<ManualToolWindow> manual_window_;
  bool tooltips_enabled_ = true;
  bool exit_confirmed_ = false;
};

}  // namespace corv::ui
