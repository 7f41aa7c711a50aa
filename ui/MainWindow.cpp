/*
 * Builds the program's frame from the command table and routes what the user does there to the
 * rest of the program. BuildMenus makes an action for each command and keeps it in actions_; the
 * tool bars and the status refresh work from that map, so the menus must be built first. A
 * triggered action ends in RunCommand, which carries the command out itself or offers it to other
 * modules. Timers drive the station, the title and the autosave from the same channel table that
 * the commands change, and RefreshStatus brings the buttons back in line with that table.
 */
#include "ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <chrono>
#include <thread>

#include "acquisition/AcquisitionTimers.h"
#include "acquisition/RunCommands.h"
#include "acquisition/RunControl.h"
#include "acquisition/Zeroing.h"
#include "core/Messages.h"
#include "integration/ManualHistory.h"
#include "integration/PeakResults.h"
#include "method/ChromatogramCommands.h"
#include "method/SaveAll.h"
#include "method/SettingsKeys.h"
#include "postrun/ResultsFile.h"
#include "quant/ComponentFile.h"
#include "station/Station.h"
#include "ui/AboutBox.h"
#include "ui/AutosamplerCommands.h"
#include "ui/ChromatogramViewWidget.h"
#include "ui/ColorsDialog.h"
#include "ui/Commands.h"
#include "ui/ComponentDialogs.h"
#include "ui/DataToolCommands.h"
#include "ui/DialogRegistry.h"
#include "ui/FileDialogs.h"
#include "ui/FtpDesktop.h"
#include "ui/Icons.h"
#include "ui/ManualIntegrationMode.h"
#include "ui/ManualToolWindow.h"
#include "ui/PrintDialogs.h"
#include "ui/Printing.h"
#include "ui/QtHost.h"
#include "ui/RecordCommands.h"
#include "ui/ResultsCommands.h"
#include "ui/SettingsCommands.h"
#include "ui/SignatureCommands.h"
#include "ui/ThreeDCommands.h"
#include "ui/TooltipTable.h"
#include "ui/UiTexts.h"
#include "ui/ViewDialogs.h"

namespace corv::ui {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
QString T(int number) {
  return Q(LookupString("", static_cast<unsigned>(number)));
}

// Runs a function on one kind of event of the watched object.
class EventHook : public QObject {
 public:
  // The parent owns the hook, so one made with new is deleted together with the object passed as
  // parent.
  EventHook(QObject* parent, QEvent::Type type, std::function<bool(QEvent*)> fn)
      : QObject(parent), type_(type), fn_(std::move(fn)) {}
  // When fn_ returns true the event stops here and the watched object never sees it; false passes
  // it on. Events of other types pass without fn_ being called.
  bool eventFilter(QObject*, QEvent* event) override {
    return event->type() == type_ && fn_(event);
  }

 private:
  QEvent::Type type_;
  std::function<bool(QEvent*)> fn_;
};

}  // namespace

// The debug trace over the client area: each line one row lower than the
// last, back to the top when the next would pass the bottom.
class TraceOverlay : public QWidget {
 public:
  explicit TraceOverlay(QWidget* parent) : QWidget(parent) {
    // The overlay covers the whole centre, so without this it would take the clicks meant for the
    // view below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Leaves the area between the lines unpainted, so the panels stay visible through it.
    setAttribute(Qt::WA_NoSystemBackground);
  }
  void Add(const std::string& line) {
    history_.push_back(line);
    if (history_.size() > 1000) history_.erase(history_.begin());
    // At least one row is assumed, even while the widget is lower than a line of text. With a
    // height of 100 and a font height of 16 there are 6 rows, so next_row_ runs from 0 to 5 and
    // the seventh line overwrites row 0.
    const int rows = std::max(1, height() / fontMetrics().height());
    if (next_row_ >= rows) next_row_ = 0;
    rows_[next_row_++] = line;
    update();
  }
  // Empties the screen and starts again at the top row; the history stays, so trace_lines still
  // returns the earlier lines.
  void Clear() {
    rows_.clear();
    next_row_ = 0;
    update();
  }
  const std::vector<std::string>& history() const { return history_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (rows_.empty()) return;
    QPainter p(this);
    const int h = fontMetrics().height();
    // A line's position follows from its row number alone: row 3 with a font height of 16 is drawn
    // at y = 48. Each line gets its own filled strip so that it stays readable over the traces.
    for (const auto& [row, text] : rows_) {
      const QRect r(4, row * h, width() - 8, h);
      p.fillRect(r.adjusted(-2, 0, 2, 0), QColor(255, 255, 225));
      p.setPen(Qt::black);
      p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, Q(text));
    }
  }

 private:
  std::map<int, std::string> rows_;
  int next_row_ = 0;
  std::vector<std::string> history_;
};

// The method's title wins over the port, and a port of 0 or less adds nothing. With no title, port
// 9 gives "Corvantile - COM9", and port 12 with the user "guest" gives "Corvantile - USB(12) -
// guest".
std::string FrameTitle(const std::string& window_title, int port_number,
                       const std::string& logged_in_user) {
  std::string title = "Corvantile";
  if (!window_title.empty())
    title += " - " + window_title;
  else if (port_number > 9)
    title += " - USB(" + std::to_string(port_number) + ")";
  else if (port_number > 0)
    title += " - COM" + std::to_string(port_number);
  if (!logged_in_user.empty()) title += " - " + logged_in_user;
  return title;
}

// One running channel decides the result, so the search ends there; an acquiring one is only
// noted, since a later channel of the group may still be running. A channel marked running but not
// acquiring is passed over and does not count.
int RunStatusOf(const ChannelTable& channels, int group) {
  bool acquiring = false;
  for (int k = 0; k < kChannelCount; ++k) {
    const Channel& c = channels[k];
    if (c.group != group || !c.acquiring) continue;
    if (c.running) return 2;
    acquiring = true;
  }
  return acquiring ? 1 : 0;
}

MainWindow::MainWindow(Station& station, QtHost& host, QWidget* parent)
    : QMainWindow(parent),
      station_(station),
      host_(host),
      manual_(std::make_unique<ManualIntegrationMode>()) {
  setWindowIcon(ProgramIcon());
  centre_ = new QWidget(this);
  panel_layout_ = new QVBoxLayout(centre_);
  panel_layout_->setContentsMargins(0, 0, 0, 0);
  panel_layout_->setSpacing(2);
  setCentralWidget(centre_);
  view_ = new ChromatogramViewWidget(station_, host_, centre_);
  view_->tooltips_enabled = [this] { return tooltips_enabled_; };
  view_->display_changed = [this] { RefreshStatus(); };
  view_->open_dialog = [this](int item, int channel, int component) {
    return OpenViewDialog(this, station_, item, channel, component, view_->popup_sample());
  };
  view_->dialog_available = [](int item) { return ViewDialogAvailable(item); };
  // The view gets a plain pointer; the window keeps ownership through manual_, which is why the
  // mode is created in the initialiser list, before the view.
  view_->SetManualMode(manual_.get());
  panel_layout_->addWidget(view_);
  overlay_ = new TraceOverlay(centre_);
  // The overlay is in no layout, so it has to be fitted to the centre by hand whenever the centre
  // changes size. Returning false lets the centre handle the resize as well.
  centre_->installEventFilter(new EventHook(this, QEvent::Resize, [this](QEvent*) {
    overlay_->setGeometry(centre_->rect());
    return false;
  }));
  // The order matters: BuildToolBars takes its actions from the map that BuildMenus fills, and the
  // LayOutView call at the end refreshes those same actions.
  BuildMenus();
  BuildToolBars();
  // The callback covers later changes of the mode; the direct call after it sets the controls for
  // the state the mode starts in.
  manual_->changed = [this] { SyncManualControls(*this); };
  SyncManualControls(*this);
  BuildTimers();
  statusBar();
  setAcceptDrops(true);
  resize(1000, 700);
  UpdateTitle();
  LayOutView();
}

MainWindow::~MainWindow() {
  // The timers are child objects and are deleted after this class's members, so the ticks are
  // stopped before the members go.
  StopTicks();
}

// Makes the action of one command from its table entry and registers it in actions_. An id without
// an entry still gets an action that reaches RunCommand, but with no text, prompt or keys.
QAction* MainWindow::MakeAction(int id) {
  const CommandSpec* spec = FindCommand(id);
  auto* a = new QAction(this);
  if (spec != nullptr && !spec->menu_text.empty()) a->setText(T(text::kMenuItemBase + id));
  // Tool-bar buttons without a prompt of their own (the manual integration
  // tools) use their command's numbered text.
  if (spec != nullptr && (!spec->prompt.empty() || spec->tool_bar != ToolBar::None) &&
      !T(id).isEmpty()) {
    const QString prompt = T(id);
    // A prompt holds a long text, a line break and a short name. For "Save the data\nSave" the
    // status bar shows "Save the data", and "Save" becomes the action's text if the menu gave it
    // none.
    a->setStatusTip(prompt.section('\n', 0, 0));
    if (a->text().isEmpty()) a->setText(prompt.section('\n', 1));
    a->setToolTip(prompt);
  }
  if (spec != nullptr && !spec->keys.empty()) {
    // One command may have several keys, separated by '|': "Ctrl+S|F2" gives two shortcuts for the
    // same action. The length is passed along, so the text need not end in a null character.
    QList<QKeySequence> keys;
    for (const QString& k :
         QString::fromUtf8(spec->keys.data(), static_cast<int>(spec->keys.size())).split('|'))
      keys << QKeySequence(k);
    a->setShortcuts(keys);
  }
  // Menu items, buttons and keys share this one path. The modifier keys are read at the moment of
  // triggering, because the signal does not carry them.
  connect(a, &QAction::triggered, this,
          [this, id] { RunCommand(id, QApplication::keyboardModifiers()); });
  addAction(a);  // keys work even for commands without a menu item
  actions_[id] = a;
  return a;
}

void MainWindow::BuildMenus() {
  QMenuBar* bar = menuBar();
  std::map<Menu, QMenu*> menus;
  menus[Menu::File] = bar->addMenu(T(text::kMenuFile));
  menus[Menu::Edit] = bar->addMenu(T(text::kMenuEdit));
  menus[Menu::View] = bar->addMenu(T(text::kMenuView));
  menus[Menu::Acquisition] = bar->addMenu(T(text::kMenuAcquisition));
  menus[Menu::Help] = bar->addMenu(T(text::kMenuHelp));
  // Items land in their menus in table order, so the table also fixes the order on screen. The
  // action is made before the menu is looked at, since commands without a menu still need their
  // keys and perhaps a button.
  for (const CommandSpec& c : CommandTable()) {
    QAction* a = MakeAction(c.id);
    if (c.menu == Menu::None) continue;
    if (menus.count(c.menu) == 0) {
      // Submenus appear where their first item stands.
      const bool alt_new = c.menu == Menu::AltNew;
      const bool print = c.menu == Menu::PrintChannel;
      const bool signatures = c.menu == Menu::Signatures;
      const bool ftp = c.menu == Menu::Ftp;
      // A submenu is created when its first command comes up; later commands find it in the map.
      // Four kinds hang under File and the rest under Acquisition.
      QMenu* parent = menus[alt_new || print || signatures || ftp ? Menu::File : Menu::Acquisition];
      // The last case counts on the title numbers running in the same order as the Menu values:
      // Timebase2 itself takes kMenuTimebase2, and the value after it takes the next number.
      const int title = alt_new      ? text::kMenuAltNew
                        : print      ? ptext::kMenuPrintChannel
                        : signatures ? SignatureMenuTitle()
                        : ftp        ? FtpMenuTitle()
                                     : text::kMenuTimebase2 +
                                    (static_cast<int>(c.menu) - static_cast<int>(Menu::Timebase2));
      menus[c.menu] = parent->addMenu(T(title));
    }
    QMenu* menu = menus[c.menu];
    if (c.separator_before) menu->addSeparator();
    menu->addAction(a);
  }
  // An action has to be checkable before it can show a tick; the current state is set later.
  for (int id : {cmd::kShowTooltips, cmd::kManualIntegration, cmd::kValleysOnly})
    actions_[id]->setCheckable(true);
}

void MainWindow::BuildToolBars() {
  // Creates a bar, adds it to the window and files it under the number of its title, the key that
  // tool_bar() looks up. The object name is what Qt uses to tell the bars apart when a window
  // state is saved or restored.
  const auto make = [this](int title, const char* name, Qt::ToolBarArea area) {
    auto* bar = new QToolBar(T(title), this);
    bar->setObjectName(name);
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    bar->setIconSize(QSize(24, 24));
    addToolBar(area, bar);
    tool_bars_[title] = bar;
    return bar;
  };
  QToolBar* main = make(text::kToolBarMain, "Main", Qt::TopToolBarArea);
  QToolBar* acquisition = make(text::kToolBarAcquisition, "Acquisition", Qt::TopToolBarArea);
  QToolBar* display = make(text::kToolBarChannelDisplay, "ChannelDisplay", Qt::TopToolBarArea);
  QToolBar* manual =
      make(text::kToolBarManualIntegration, "ManualIntegration", Qt::LeftToolBarArea);
  manual->setIconSize(QSize(24, 23));
  manual->hide();  // shown while manual integration is on
  for (const CommandSpec& c : CommandTable()) {
    QAction* a = actions_[c.id];
    switch (c.tool_bar) {
      case ToolBar::Main:
        a->setIcon(CommandIcon(c.id));
        main->addAction(a);
        break;
      case ToolBar::ChannelDisplay:
        a->setIcon(CommandIcon(c.id));
        // The channel buttons stay pressed while their channel is displayed; unzoom is a one-time
        // act and has no state to show.
        a->setCheckable(c.id != cmd::kUnzoom);
        display->addAction(a);
        break;
      case ToolBar::Acquisition: {
        // The group comes from the distance to kRunStatus1, so the commands on this bar must have
        // ids from there up to three higher; run_status_ has four places.
        const int group = c.id - cmd::kRunStatus1;
        a->setCheckable(true);
        a->setIcon(RunStatusIcon(group, 0));
        acquisition->addAction(a);
        // Qt creates the button itself when the action is added to the bar, so it can be asked for
        // only after addAction.
        run_status_[static_cast<size_t>(group)] =
            qobject_cast<QToolButton*>(acquisition->widgetForAction(a));
        break;
      }
      case ToolBar::ManualIntegration:
        a->setIcon(CommandIcon(c.id));
        a->setCheckable(c.id != cmd::kManualUndoAll);
        if (c.separator_before) manual->addSeparator();
        manual->addAction(a);
        break;
      case ToolBar::None:
        break;
    }
  }
  // Tool-bar tooltips only while tooltips are on: the command's prompt whole,
  // at most half the screen wide, for 10 s and 20 ms a character of its
  // short name. The buttons get the help events, not the bars.
  for (QToolBar* bar : {main, acquisition, display, manual}) {
    for (QAction* a : bar->actions()) {
      QWidget* button = bar->widgetForAction(a);
      if (button == nullptr) continue;
      // The hook belongs to the button and goes with it. It returns true even when it shows
      // nothing, because otherwise Qt would put up its own tooltip while tooltips are switched
      // off.
      button->installEventFilter(
          new EventHook(button, QEvent::ToolTip, [this, a, button](QEvent* e) {
            if (!tooltips_enabled_ || a->toolTip().isEmpty()) return true;
            const QString tip = a->toolTip();
            const QScreen* screen = button->screen();
            const int half = screen != nullptr ? screen->geometry().width() / 2 : 0;
            // A short name of 12 characters keeps the tooltip up for 10000 + 240 = 10240 ms.
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(),
                               WrappedTooltip(tip, QToolTip::font(), half), button, {},
                               10000 + 20 * static_cast<int>(tip.section('\n', 1).size()));
            return true;
          }));
    }
  }
}

// Creates and connects the timers without starting them: StartTicks starts three,
// SetAutosaveMinutes the fourth.
void MainWindow::BuildTimers() {
  tick_ = new QTimer(this);
  output_tick_ = new QTimer(this);
  housekeeping_ = new QTimer(this);
  autosave_ = new QTimer(this);
  tick_->setTimerType(Qt::PreciseTimer);
  output_tick_->setTimerType(Qt::PreciseTimer);
  connect(tick_, &QTimer::timeout, this, [this] { OnTick(); });
  connect(output_tick_, &QTimer::timeout, this, [this] { OnOutputTick(); });
  // Timer 76: the title, and the WITS keep-alive.
  connect(housekeeping_, &QTimer::timeout, this, [this] {
    // The scope object lives until the handler returns, so it covers the whole of the timer's
    // work; the autosave handler does the same.
    Host::NoWaitScope no_wait(host_);
    UpdateTitle();
    station_.wits().SendWitsFixedRecord();
  });
  connect(autosave_, &QTimer::timeout, this, [this] {
    Host::NoWaitScope no_wait(host_);
    Autosave();
  });
}

// The two polling periods are worked out at the time of the call. Starting a running timer
// restarts it, so calling this again takes over changed periods.
void MainWindow::StartTicks() {
  AcquisitionContext& acquisition = station_.acquisition();
  tick_->start(PollingPeriodMs(acquisition, settings::kPollingAcquisition));
  output_tick_->start(PollingPeriodMs(acquisition, settings::kPollingTemperature));
  housekeeping_->start(kHousekeepingMs);
}

// The autosave timer is not touched here; SetAutosaveMinutes alone controls it.
void MainWindow::StopTicks() {
  if (tick_ != nullptr) tick_->stop();
  if (output_tick_ != nullptr) output_tick_->stop();
  if (housekeeping_ != nullptr) housekeeping_->stop();
}

// Gives the period in milliseconds, or 0 for a timer that is not running. Any number other than 0
// and 1 means the housekeeping timer.
int MainWindow::timer_period(int which) const {
  const QTimer* t = which == 0 ? tick_ : which == 1 ? output_tick_ : housekeeping_;
  return t->isActive() ? t->interval() : 0;
}

// The old timer is stopped first, so zero or a negative number simply leaves it off. Fractions
// count: 2.5 minutes become 150000 ms.
void MainWindow::SetAutosaveMinutes(double minutes) {
  autosave_->stop();
  if (minutes > 0) autosave_->start(static_cast<int>(minutes * 60000.0));
}

bool MainWindow::autosave_running() const {
  return autosave_->isActive();
}

void MainWindow::OnTick() {
  UpdateTitle();
  station_.Tick();
  // Comes after the station's tick, so that a run started or ended by the tick shows on the
  // buttons at once.
  RefreshStatus();
}

void MainWindow::OnOutputTick() {
  UpdateTitle();
  station_.OutputTick();
}

// Every active channel is saved as the Save command saves it, with its
// results file; the current channel comes back afterwards.
void MainWindow::Autosave() {
  UpdateTitle();
  ChannelTable& channels = station_.channels();
  const int current = channels.current_channel;
  ChromatogramCommandContext ctx{
      station_.chromatograms(), station_.method().overall,
      [this](const ChromatogramDialogRequest& r) { return AskChromatogramFile(r, host_); }};
  for (int k = 0; k < kChannelCount; ++k) {
    if (!channels[k].active) continue;
    // The save command is given no channel of its own; the loop points current_channel at the one
    // to be saved. The false argument asks for Save rather than Save As.
    channels.current_channel = k;
    SaveChromatogramCommand(ctx, false);
    WriteResultsFile(station_.results(), k, ResultsFileName(station_.results(), k));
  }
  channels.current_channel = current;
}

void MainWindow::UpdateTitle() {
  const std::string user = logged_in_user ? logged_in_user() : std::string();
  const QString title = Q(FrameTitle(station_.method().overall.window_title.str(),
                                     station_.channels()[0].port_number, user));
  // This runs on each tick, so the title is set only when it has really changed.
  if (title != windowTitle()) setWindowTitle(title);
}

void MainWindow::LayOutView() {
  ChannelTable& channels = station_.channels();
  // At least one channel has to be on display; if the flags are all off, the first channel is
  // switched on before the panels are laid out.
  bool any = false;
  for (const Channel& c : channels) any = any || c.display;
  if (!any) channels[0].display = 1;
  view_->Relayout();
  // Puts the overlay back above the other widgets of the centre, so the trace is not hidden behind
  // a panel.
  overlay_->raise();
  RefreshStatus();
}

// Derives the look of the buttons from the channel table and tooltips_enabled_. It needs the
// actions from BuildMenus, since it uses the map's entries without a null test.
void MainWindow::RefreshStatus() {
  const ChannelTable& channels = station_.channels();
  for (int g = 0; g < kGroupCount; ++g) {
    QAction* a = actions_[cmd::kRunStatus1 + g];
    const int state = RunStatusOf(channels, g);
    // The state last shown is kept as a property of the action, so the icon is not drawn again on
    // every tick. An unset property reads as 0, which is also a real state; the isValid test makes
    // the first call store its value even then.
    if (a->property("state").toInt() != state || !a->property("state").isValid()) {
      a->setIcon(RunStatusIcon(g, state));
      a->setProperty("state", state);
    }
    a->setChecked(state == 2);
  }
  for (int k = 0; k < kChannelCount; ++k)
    actions_[cmd::kDisplayChannel1 + k]->setChecked(channels[k].display != 0);
  actions_[cmd::kShowTooltips]->setChecked(tooltips_enabled_);
}

// The channel number is not used: the whole view is repainted, whichever channel is given.
void MainWindow::Redraw(int) {
  view_->Repaint();
}

void MainWindow::ExtendTraces() {
  view_->ExtendTraces();
}

void MainWindow::DebugTrace(const std::string& line) {
  overlay_->Add(line);
}

const std::vector<std::string>& MainWindow::trace_lines() const {
  return overlay_->history();
}

void MainWindow::SetTooltipsEnabled(bool on) {
  tooltips_enabled_ = on;
  RefreshStatus();
}

void MainWindow::ShowSplash() {
  if (read_tooltip_file) read_tooltip_file();
  about_ = new AboutBox(this);
  // The guarded pointer turns null when the box is deleted, whether here or later, so RunCommand
  // can test about_ before closing it.
  if (!about_->ShowAsSplash()) delete about_;
}

// Uses find rather than the index operator, which would add a null entry for an unknown id.
QAction* MainWindow::action(int id) const {
  const auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

// The group indexes the array directly and must be 0 to 3.
QToolButton* MainWindow::run_status_button(int group) const {
  return run_status_[static_cast<size_t>(group)];
}

QToolBar* MainWindow::tool_bar(int title_number) const {
  const auto it = tool_bars_.find(title_number);
  return it == tool_bars_.end() ? nullptr : it->second;
}

int MainWindow::ChannelUnderPointer() const {
  return view_->ChannelUnderPointer();
}

// Commands are tried in stages: first the blocks of consecutive ids, where the offset gives the
// relay, channel or group, then the window's own commands, then the other modules, and last the
// acquisition commands. The observer is called before any of this, so it also sees ids that
// nothing handles.
void MainWindow::RunCommand(int id, Qt::KeyboardModifiers modifiers) {
  if (command_observer) command_observer(id);
  // The About box closes on any command.
  if (about_ != nullptr && id != cmd::kAbout) about_->accept();
  ChannelTable& channels = station_.channels();
  AcquisitionContext& acquisition = station_.acquisition();
  ChromatogramCommandContext chromatograms{
      station_.chromatograms(), station_.method().overall,
      [this](const ChromatogramDialogRequest& r) { return AskChromatogramFile(r, host_); }};
  if (id >= cmd::kRelayA && id < cmd::kRelayA + kRelayCount) {
    const int relay = id - cmd::kRelayA;
    // A relay is toggled: its present state is read from the first channel, and a 0 there switches
    // it on.
    acquisition.relays.SetRelay(relay, channels[0].relays[static_cast<size_t>(relay)] == 0);
    acquisition.relays.RefreshRelayWindow();
    return;
  }
  if (id >= cmd::kShowChannel1 && id < cmd::kShowChannel1 + kChannelCount)
    return ShowOnlyChannel(id - cmd::kShowChannel1);
  if (id >= cmd::kDisplayChannel1 && id < cmd::kDisplayChannel1 + kChannelCount)
    return ToggleDisplay(id - cmd::kDisplayChannel1);
  if (id >= cmd::kRunStatus1 && id < cmd::kRunStatus1 + kGroupCount)
    return PressRunStatus(id - cmd::kRunStatus1, modifiers.testFlag(Qt::ControlModifier));
  switch (id) {
    case cmd::kOpen:
      OpenChromatogramCommand(chromatograms);
      return;
    case cmd::kSave:
      // Plain Save covers every acquiring channel, whereas Save As works on the current channel
      // alone.
      SaveAcquiringChannels();
      return;
    case cmd::kSaveAs:
      SaveChromatogramCommand(chromatograms, true);
      return;
    case cmd::kSaveAll:
      SaveAll({});
      return;
    case cmd::kSendAllTo:
      // An empty folder means that none was chosen, and it must not go on to SaveAll, where an
      // empty folder stands for the ordinary Save All.
      if (const std::string folder = AskFolder(host_); !folder.empty()) SaveAll(folder);
      return;
    case cmd::kOpenControlFile:
      if (const std::string path =
              AskControlFile(false, station_.method().overall.data_file_path.str(), host_);
          !path.empty())
        OpenControlFile(path);
      return;
    case cmd::kSaveControlFile:
      SaveControlFileCommand();
      return;
    case cmd::kExit:
      close();
      return;
    case cmd::kColors:
      EditColors();
      return;
    case cmd::kReintegrate:
      ReintegrateAll();
      return;
    case cmd::kRefresh:
      RefreshAll();
      return;
    case cmd::kAbout: {
      if (read_tooltip_file) read_tooltip_file();
      AboutBox box(this);
      ExecDialog(&box, "About");
      return;
    }
    case cmd::kShowTooltips:
      SetTooltipsEnabled(!tooltips_enabled_);
      // The choice is written to the settings as "1" or "0" right after it takes effect.
      station_.settings().Write(settings::kDisplayTooltips, tooltips_enabled_ ? "1" : "0");
      return;
    case cmd::kZero:
      ZeroCommand(channels[ChannelUnderPointer()], modifiers.testFlag(Qt::ShiftModifier));
      return;
    case cmd::kUnzoom:
      view_->Unzoom();
      return;
    case cmd::kPreviousRuns:
      view_->LoadPreviousRuns(ChannelUnderPointer());
      return;
    case cmd::kSoftwareLoopback:
      acquisition.software_loopback = !acquisition.software_loopback;
      return;
    case cmd::kDebugMode:
      ToggleDebugMode();
      return;
    case cmd::kShowIniFile:
      host_.Trace(Message(text::kUsingIniFile, {station_.settings().path()}));
      return;
    default:
      // Each of these returns true when the id was its own, which ends the search; a command
      // claimed by two of them would go to the earlier one.
      if (RunRecordCommand(*this, station_, id, modifiers)) return;
      if (RunSettingsCommand(*this, station_, id, modifiers)) return;
      if (RunAutosamplerCommand(*this, station_, id)) return;
      if (RunResultsCommand(*this, station_, id, modifiers)) return;
      if (RunPrintCommand(*this, station_, id, modifiers)) return;
      if (RunDataToolCommand(*this, station_, id, modifiers)) return;
      if (RunManualCommand(*this, station_, id)) return;
      if (RunSignatureCommand(*this, station_, id, modifiers)) return;
      if (RunThreeDCommand(*this, station_, id, modifiers)) return;
      if (RunFtpCommand(this, station_, id)) return;
      break;
  }
  // New, Alt New, run control, post-run of all channels, Re-initialize.
  if (corv::RunCommand(acquisition, id)) {
    // Re-initialize also lays the panels out again, which makes sure that at least one channel is
    // displayed; for the other commands a repaint and a status refresh are enough.
    if (id == cmd::kReinitialize) LayOutView();
    Redraw(-1);
    RefreshStatus();
  }
}

// Unlike Autosave, this goes by the acquiring flag rather than the active one and writes no
// results files. current_channel selects the channel for each save and is put back at the end.
void MainWindow::SaveAcquiringChannels() {
  ChannelTable& channels = station_.channels();
  const int current = channels.current_channel;
  ChromatogramCommandContext ctx{
      station_.chromatograms(), station_.method().overall,
      [this](const ChromatogramDialogRequest& r) { return AskChromatogramFile(r, host_); }};
  for (int k = 0; k < kChannelCount; ++k) {
    if (!channels[k].acquiring) continue;
    channels.current_channel = k;
    SaveChromatogramCommand(ctx, false);
  }
  channels.current_channel = current;
}

// Supplies the general save routine with what it needs from the user interface: a writer for
// component files and a way to pause. The pause sleeps on the calling thread, so the window
// handles no events meanwhile, and the wait cursor shows that it is busy.
void MainWindow::SaveAll(const std::string& folder) {
  SaveAllContext ctx{station_.chromatograms(), station_.method_context(),
                     [this](const Channel& c, const std::string& path) {
                       return WriteComponentFile(path, c, false, host_,
                                                 &station_.calibration_hooks());
                     },
                     [](int ms) {
                       if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                     }};
  QApplication::setOverrideCursor(Qt::WaitCursor);
  corv::SaveAll(ctx, folder);
  // Override cursors form a stack in Qt, so each set needs exactly one restore.
  QApplication::restoreOverrideCursor();
}

void MainWindow::OpenControlFile(const std::string& path) {
  LoadControlFileByRequest(station_.method_context(), path);
  // The loaded method may bring another window title, and the layout and title are renewed here
  // rather than at the next timer tick.
  LayOutView();
  UpdateTitle();
}

void MainWindow::SaveControlFileCommand() {
  const std::string path =
      AskControlFile(true, station_.method().overall.data_file_path.str(), host_);
  if (path.empty()) return;
  // The method remembers whether the relay window was open.
  station_.method().overall.relays_window_open = OpenRelayWindow() != nullptr ? 1 : 0;
  SaveControlFileAsked(station_.method_context(), path);
}

void MainWindow::EditColors() {
  ColorsDialog dialog(ColorsForDialog(station_.method().overall), this);
  if (!dialog.Edit()) return;
  // The colours reach the method only after Edit has returned true, so a cancelled dialog changes
  // nothing there.
  ApplyDialogColors(station_.method().overall, dialog.colors());
  Redraw(-1);
}

// Every channel whose manual edits may go (asked only where there are
// some) is integrated again, as the tool window's undo-all button does.
void MainWindow::ReintegrateAll() {
  UndoAllManual(station_.channels(), station_.integration(), AskOverwriteManual(host_));
  Redraw(-1);
}

void MainWindow::RefreshAll() {
  // Goes through all channels, whether displayed, active or neither, and repaints once at the end
  // instead of after each one.
  for (int k = 0; k < kChannelCount; ++k)
    BuildPeakResults(station_.channels(), k, station_.integration());
  Redraw(-1);
}

void MainWindow::ShowOnlyChannel(int channel) {
  view_->ShowOnlyChannel(channel);
  RefreshStatus();
}

void MainWindow::ToggleDisplay(int channel) {
  // Qt flips a checkable button by itself when it is pressed; the refresh that follows sets it to
  // what the channel's display flag really says.
  view_->ToggleDisplay(channel);
  RefreshStatus();
}

// The state is read afresh from the channels, not from the picture on the button. With one channel
// of the group acquiring and none running, a press starts the group; once it runs, the next press
// stops it. with_postrun matters only for stopping.
void MainWindow::PressRunStatus(int group, bool with_postrun) {
  AcquisitionContext& acquisition = station_.acquisition();
  const int state = RunStatusOf(station_.channels(), group);
  if (state == 2)
    StopGroup(acquisition, group, with_postrun);
  else if (state == 1)
    StartGroup(acquisition, group, true);
  Redraw(-1);
  // Needed even in state 0, where nothing is started or stopped: the press has toggled the button,
  // and this releases it again.
  RefreshStatus();
}

void MainWindow::ToggleDebugMode() {
  host_.set_debug_mode(!host_.debug_mode());
  // The overlay is emptied before the message is sent, so that the message is not wiped with the
  // old lines.
  overlay_->Clear();
  Redraw(-1);
  host_.Trace(LookupString(text::kDebugMode));
}

// Returns whether the program may close. An unattended host is not asked, since nobody would be
// there to answer. Yes saves everything first, No leaves without saving, and any other answer,
// such as Cancel, keeps the program open.
bool MainWindow::ConfirmExit() {
  if (host_.unattended()) return true;
  Question q;
  q.text = LookupString(text::kSaveAllBeforeExit);
  q.title = LookupString(text::kProgramName);
  q.buttons = Buttons::YesNoCancel;
  q.default_answer = Answer::No;
  switch (host_.Ask(q)) {
    case Answer::Yes:
      SaveAll({});
      return true;
    case Answer::No:
      return true;
    default:
      return false;
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Once confirmed, the exit is not asked about again if a second close event arrives.
  if (!exit_confirmed_ && !ConfirmExit()) {
    event->ignore();
    return;
  }
  exit_confirmed_ = true;
  // The ticks stop before the callback runs, so no acquisition tick can come in while it does its
  // work.
  StopTicks();
  if (on_exit_confirmed) on_exit_confirmed();
  event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Qt delivers a drop only if the drag was accepted on entry. Any URL is accepted here; dropEvent
  // sorts out which of them are local files.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// A file dropped on the window opens as a document, that is as the method.
// Only local files: the name is opened as a file, nothing is run.
void MainWindow::dropEvent(QDropEvent* event) {
  for (const QUrl& url : event->mimeData()->urls()) {
    if (!url.isLocalFile()) continue;
    event->acceptProposedAction();
    OpenControlFile(url.toLocalFile().toStdString());
    // Only one method can be open, so the first local file ends the loop: of a web link and two
    // files dropped together, the first file is opened and the second is left alone.
    return;
  }
}

}  // namespace corv::ui
