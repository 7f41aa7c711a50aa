// The main window on the offscreen platform: keys reach their commands, the
// exit question, run-status buttons, start-up, the port number dialog and
// the access check of dialog registration.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "core/Messages.h"
#include "integration/Reintegrate.h"
#include "method/SettingsKeys.h"
#include "quant/ComponentFile.h"
#include "tests/ui/UiFixture.h"
#include "ui/ColorsDialog.h"
#include "ui/Commands.h"
#include "ui/DialogRegistry.h"
#include "ui/PortNumberDialog.h"
#include "ui/ProgressNotice.h"
#include "ui/QtHost.h"
#include "ui/TooltipTable.h"
#include "ui/UiTexts.h"

namespace corv::ui {
namespace {

using test::DesktopFixture;

// Starts the program and hands back its window, active and ready for key presses. It uses EXPECT
// because a fatal ASSERT works only in functions that return void. The reference belongs to the
// program, so it is good only while the fixture lives.
MainWindow& Started(DesktopFixture& f) {
  EXPECT_TRUE(f.program->Start());
  MainWindow* w = f.program->window();
  w->activateWindow();
  QApplication::setActiveWindow(w);
  EXPECT_TRUE(QTest::qWaitForWindowActive(w));
  return *w;
}

TEST(MainWindowTest, EveryKeyReachesItsCommand) {
  DesktopFixture f;
  f.answer = Answer::Cancel;  // Q asks to exit; stay
  MainWindow& w = Started(f);
  std::vector<int> seen;
  // The observer gets the id of each command that runs, which lets one loop check the whole table
  // without looking at what the commands do.
  w.command_observer = [&seen](int id) { seen.push_back(id); };

  for (const CommandSpec& c : CommandTable()) {
    if (c.keys.empty()) continue;
    // Several keys for one command are joined by '|', and each is tried by itself.
    for (const QString& k :
         QString::fromUtf8(c.keys.data(), static_cast<int>(c.keys.size())).split('|')) {
      // Clearing before each key makes the comparison strict: a key that runs no command, two
      // commands or the same one twice fails.
      seen.clear();
      // A key may have opened a window of its own (the deconvolution window).
      QApplication::setActiveWindow(&w);
      QTest::keySequence(&w, QKeySequence(k));
      // Handles events the command has posted before the result is compared.
      QApplication::processEvents();
      EXPECT_EQ(seen, std::vector<int>{c.id}) << k.toStdString();
    }
  }
  // The exit key was among those pressed; the window is still here because the question was
  // answered with Cancel.
  EXPECT_TRUE(w.isVisible());
}

TEST(MainWindowTest, SpaceStartsTimebaseOneAndEndStopsIt) {
  DesktopFixture f;
  MainWindow& w = Started(f);
  Station& s = f.program->station();
  QTest::keyClick(&w, Qt::Key_Space);
  EXPECT_TRUE(s.channels()[0].running);
  EXPECT_FALSE(s.channels()[1].running);  // timebase 3
  // The status index counts timebases from 0. Timebase 1 reads 2 while it runs and 1 once stopped;
  // timebase 2, which neither of the two channels belongs to, reads 0 below.
  EXPECT_EQ(RunStatusOf(s.channels(), 0), 2);
  EXPECT_TRUE(w.action(cmd::kRunStatus1)->isChecked());
  QTest::keyClick(&w, Qt::Key_End);
  EXPECT_FALSE(s.channels()[0].running);
  EXPECT_EQ(RunStatusOf(s.channels(), 0), 1);
  EXPECT_EQ(RunStatusOf(s.channels(), 1), 0);
  // The run-status button of timebase 3 starts and stops its group.
  w.RunCommand(cmd::kRunStatus1 + 2, Qt::NoModifier);
  EXPECT_TRUE(s.channels()[1].running);
  // The same command id both starts and stops: without a modifier it starts the group, with Ctrl
  // it stops it. The ids follow each other, so kRunStatus1 + 2 is timebase 3.
  w.RunCommand(cmd::kRunStatus1 + 2, Qt::ControlModifier);
  EXPECT_FALSE(s.channels()[1].running);
}

TEST(MainWindowTest, ExitQuestion) {
  // The first two fields are the situation, the last two the expected outcome. Only Cancel keeps
  // the window open, and an unattended program closes without asking, even though the prepared
  // answer there is Cancel.
  struct Case {
    bool unattended;
    Answer answer;
    bool asked;
    bool closed;
  } cases[] = {
      {false, Answer::No, true, true},
      {false, Answer::Cancel, true, false},
      {false, Answer::Yes, true, true},
      {true, Answer::Cancel, false, true},
  };
  for (const Case& c : cases) {
    // A new program for each case, so that neither a closed window nor a recorded question carries
    // over.
    DesktopFixture f;
    f.answer = c.answer;
    MainWindow& w = Started(f);
    // Set after the start and before close(), since it is the closing that is under test.
    f.host.set_unattended(c.unattended);
    w.close();
    EXPECT_EQ(w.isVisible(), !c.closed);
    // An ASSERT, because questions[0] is read next and must exist.
    ASSERT_EQ(f.questions.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(f.questions[0].text, "Save All before exiting?");
      EXPECT_EQ(f.questions[0].title, "Corvantile");
      EXPECT_EQ(f.questions[0].buttons, Buttons::YesNoCancel);
      EXPECT_EQ(f.questions[0].default_answer, Answer::No);
    }
  }
}

TEST(MainWindowTest, StartsWithTheDefaultPeriodsAndWritesRunStatusOnExit) {
  // Group0=1 marks the first group as running when the program last stopped, which makes the start
  // resume it.
  DesktopFixture f({}, "[RunStatus]\r\nGroup0=1\r\n");
  MainWindow& w = Started(f);
  // The INI text above sets no timer periods, so these are the built-in values.
  EXPECT_EQ(w.timer_period(0), 250);
  EXPECT_EQ(w.timer_period(1), 600);
  EXPECT_EQ(w.timer_period(2), MainWindow::kHousekeepingMs);
  EXPECT_EQ(w.windowTitle().toStdString(), "Corvantile - COM3");
  Station& s = f.program->station();
  EXPECT_TRUE(s.channels()[0].running);  // resumed
  f.program->Exit();
  EXPECT_FALSE(s.channels()[0].running);
  // The 1 read at the start has been replaced by 0, so a stop through Exit is not taken for an
  // interrupted run later.
  EXPECT_EQ(s.settings().Read(settings::kRunStatusGroup[0]), 0);
  // The window is still read after Exit, so Exit may stop its timers but must not destroy it.
  EXPECT_EQ(w.timer_period(0), 0);
}

// Open control file ends as every method load does: the run on screen is
// integrated again under the new method, its peak named by the new table.
TEST(MainWindowTest, OpeningAControlFileIntegratesTheRunAgain) {
  DesktopFixture f;
  MainWindow& w = Started(f);
  // The window from 900 to 1100 has to take in the peak that StorePeakAtOneMinute stores; a peak
  // outside it would stay unnamed and the count at the end would be 0.
  ComponentEntry ethane;
  ethane.number = 1;
  ethane.name = "Ethane";
  ethane.window_start = 900;
  ethane.window_end = 1100;
  // The control file names this component file by its full path, so both must exist before the
  // command runs.
  corv::test::WriteFileBytes(f.dir.File("M.CPT"),
                             "<TYPE>=COMPONENT\r\n" + FormatComponentLine(ethane));
  corv::test::WriteFileBytes(f.dir.File("M.CON"),
                             "<TYPE>=CONTROL\r\n<CHANNEL 1 RATE>=1Hz\r\n<CHANNEL 1 "
                             "INTEGRATE>=1\r\n<CHANNEL 1 DISPLAY>=1\r\n<CHANNEL 1 COMP FILE>=" +
                                 f.dir.File("M.CPT") + "\r\n");
  Station& station = f.program->station();
  test::StorePeakAtOneMinute(station);
  Channel& c = station.channels()[0];
  // Integrated under the method before, which names no component.
  Reintegrate(station.channels(), 0, station.integration());
  // Makes sure there is a peak before the load; otherwise the final count could fail for lack of
  // data.
  ASSERT_FALSE(c.peak_results.empty());
  const std::string path = f.dir.File("M.CON");
  // Queued before the command, because the file dialog is modal and RunCommand does not return
  // until it closes. The timer fires inside the dialog's own event loop. An ASSERT in here leaves
  // only the lambda.
  QTimer::singleShot(0, [path] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    d->selectFile(QString::fromStdString(path));
    // accept is protected in QFileDialog and public in QDialog, so the call goes through the base
    // class; being virtual, it still runs the file dialog's version.
    static_cast<QDialog*>(d)->accept();
  });
  w.RunCommand(cmd::kOpenControlFile, {});
  EXPECT_EQ(station.method().current_control_file, path);
  ASSERT_EQ(c.components.size(), 1u);
  int named = 0;
  // A record names its component by a pointer into the channel's own list. Comparing addresses
  // proves that the peak is tied to the newly loaded table and not to an older entry of the same
  // name.
  for (const PeakRecord& r : c.peak_results) named += r.component == &c.components.front();
  EXPECT_EQ(named, 1);
}

TEST(MainWindowTest, DebugModeAndIniFileCommands) {
  DesktopFixture f;
  MainWindow& w = Started(f);
  w.RunCommand(cmd::kShowIniFile, Qt::NoModifier);
  EXPECT_TRUE(w.trace_lines().empty());  // nothing while debug mode is off
  QTest::keySequence(&w, QKeySequence("Ctrl+Alt+D"));
  QTest::keySequence(&w, QKeySequence("Ctrl+Alt+4"));
  // Two lines and not three: the command given while debug mode was off was dropped, not held
  // back. Switching the mode on writes a line of its own.
  ASSERT_EQ(w.trace_lines().size(), 2u);
  EXPECT_EQ(w.trace_lines()[0], "Debug mode");
  EXPECT_EQ(w.trace_lines()[1], "Using INI file: " + f.dir.File("MELDRIX.INI"));
}

TEST(MainWindowTest, QueueFormRunsUnattendedAndRemembersTheQueue) {
  // The queue name follows the switch letter directly, without a space.
  DesktopFixture f({"-aAUTO.QUE"});
  // DEFAULT.CON in the current directory: the fixture's own.
  const auto cwd = std::filesystem::current_path();
  // The current directory belongs to the whole process, so it is changed only around the start and
  // put back at once.
  std::filesystem::current_path(f.dir.path());
  MainWindow& w = Started(f);
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(f.host.unattended());
  EXPECT_EQ(f.program->pending_queue(), "AUTO.QUE");
  // An active channel shows that DEFAULT.CON was found and loaded.
  EXPECT_TRUE(f.program->station().channels()[0].active);
  w.close();
  EXPECT_TRUE(f.questions.empty());
  EXPECT_FALSE(w.isVisible());
}

TEST(MainWindowTest, DesktopSwitchInCapitals) {
  corv::test::TempDir home;
  std::filesystem::create_directories(home.File("Desktop"));
  // Copied into a string, because the pointer from getenv may no longer be valid once HOME is set
  // again.
  const std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", home.File("config").c_str(), 1);
  // The host and the program are built only after the environment points into the temporary
  // folder, so the real desktop is left alone.
  QtHost host;
  SteadyClock clock;
  DesktopOptions options;
  options.words = {"/DESKTOPINI"};
  options.program_dir = home.File("bin");
  DesktopProgram program(host, clock, options);
  // The switch in capitals moves the settings to the Desktop folder instead of the program folder,
  // and is not mistaken for a control file name.
  EXPECT_EQ(program.settings_path(), home.File("Desktop") + "/MELDRIX.INI");
  EXPECT_EQ(program.command_line().control_file, "DEFAULT.CON");
  ::setenv("HOME", old_home.c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
}

// Tool-bar tooltips show the command's prompt, and nothing while tooltips are off.
TEST(MainWindowTest, ToolBarTooltipsFollowTheSwitch) {
  DesktopFixture f;
  MainWindow& w = Started(f);
  w.show();
  // The tool bar makes a button for each of its actions; this gives the one for New, or null if
  // the action is not on the bar.
  QWidget* button = w.tool_bar(text::kToolBarMain)->widgetForAction(w.action(cmd::kNew));
  ASSERT_NE(button, nullptr);
  // Hides any tooltip still showing, so that an old one cannot pass for an answer, then sends the
  // event a resting pointer would cause. sendEvent returns after it has been handled, so the text
  // can be read at once.
  const auto ask = [&] {
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(button, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  w.SetTooltipsEnabled(false);
  EXPECT_TRUE(ask().isEmpty());
  w.SetTooltipsEnabled(true);
  EXPECT_FALSE(ask().isEmpty());
  QToolTip::hideText();
}

// The tooltip file, read once the window stands (the splash reads it),
// words the menus and the tool-bar tooltips as it words everything else.
TEST(MainWindowTest, MenuTextsAndToolBarTooltipsComeFromTheTooltipFile) {
  corv::test::TempDir files;
  // Three kinds of text in one file: 21101 words a menu entry, 19001 a menu title and 1100 the
  // prompt of New. The file holds a backslash and an n, not a line break; the status tip takes
  // only what stands before them.
  corv::test::WriteFileBytes(files.File("tips.ini"),
                             "21101=&Open a run...\n19001=&Runs\n"
                             "1100=Begin a fresh run\\nFresh\n");
  DesktopFixture f({}, "[Display]\r\nTooltipFile=" + files.File("tips.ini") + "\r\n");
  MainWindow& w = Started(f);
  w.show();
  EXPECT_EQ(w.action(cmd::kOpen)->text().toStdString(), "&Open a run...");
  EXPECT_EQ(w.menuBar()->actions().front()->text().toStdString(), "&Runs");
  QWidget* button = w.tool_bar(text::kToolBarMain)->widgetForAction(w.action(cmd::kNew));
  ASSERT_NE(button, nullptr);
  w.SetTooltipsEnabled(true);
  QToolTip::hideText();
  QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(button, &help);
  ASSERT_TRUE(QToolTip::isVisible());
  EXPECT_TRUE(QToolTip::text().contains("Begin a fresh run")) << QToolTip::text().toStdString();
  EXPECT_EQ(w.action(cmd::kNew)->statusTip().toStdString(), "Begin a fresh run");
  QToolTip::hideText();
  // The texts are shared by the whole process, and later tests would see these words if they
  // stayed.
  Tooltips().Clear();
  ClearStringOverrides();
}

TEST(MainWindowTest, PortNumberDialogOutcomes) {
  struct Case {
    const char* button;  // nullptr: Escape
    PortAnswer answer;
  } cases[] = {{"button1", PortAnswer::Continue},
               {"button1002", PortAnswer::Later},
               {"button1003", PortAnswer::NeverAsk},
               {nullptr, PortAnswer::Escape}};
  for (const Case& c : cases) {
    PortNumberDialog dialog;
    // Ask() blocks until the dialog closes, so the answer is queued first. The button is found by
    // its name, and a null name stands for the Escape key.
    QTimer::singleShot(0, &dialog, [&] {
      dialog.number_field()->setText("12");
      if (c.button != nullptr)
        dialog.findChild<QPushButton*>(c.button)->click();
      else
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    const PortNumberReply reply = dialog.Ask();
    EXPECT_EQ(reply.answer, c.answer);
    // The typed number comes back with each of the four answers, Escape included.
    EXPECT_EQ(reply.number, 12);
  }
}

// FTP and database work shows one line on top of the main window, with the
// wait cursor, until an empty text closes it.
TEST(MainWindowTest, ProgressNoticeShowsItsLineWithTheWaitCursor) {
  QtHost host;
  QWidget main;
  main.resize(400, 300);
  main.show();
  host.set_window(&main);
  host.ShowProgress("Making FTP connection...");
  ProgressNotice* notice = host.progress_notice();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->text().toStdString(), "Making FTP connection...");
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // The notice counts as a dialog of the program and is listed under the key "Notify" while it
  // shows.
  bool registered = false;
  for (const auto& [dialog, key] : RegisteredDialogs()) registered = registered || key == "Notify";
  EXPECT_TRUE(registered);

  host.ShowProgress("Sending RUN1.CHR...");
  // A second text changes the line in the notice already open instead of making another.
  EXPECT_EQ(host.progress_notice(), notice);
  EXPECT_EQ(notice->text().toStdString(), "Sending RUN1.CHR...");
  host.ShowProgress("");
  EXPECT_EQ(host.progress_notice(), nullptr);
  // Qt keeps override cursors on a stack. Two texts and one closing must leave it empty, so the
  // second text may not leave a wait cursor behind.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(MainWindowTest, AccessCheckRefusesTheDialog) {
  std::vector<std::string> shown;
  // These hooks are shared by all dialogs. show_denied refers to a local vector, so both are reset
  // before the test ends.
  RegistryOptions().allowed = [](std::string_view key) { return key != "Colors"; };
  RegistryOptions().show_denied = [&shown](const std::string& t) { shown.push_back(t); };
  ColorsDialog denied(DisplayColors{});
  // No timer is set to close this dialog, so Edit has to return without opening it.
  EXPECT_FALSE(denied.Edit());
  EXPECT_EQ(shown, std::vector<std::string>{"Access denied"});
  // The tooltip file may word the refusal.
  std::istringstream in("354=Ask your supervisor\n");
  Tooltips().Read(in);
  EXPECT_FALSE(denied.Edit());
  EXPECT_EQ(shown.back(), "Ask your supervisor");
  Tooltips().Clear();
  ClearStringOverrides();
  // Another dialog opens and is registered under its key.
  PortNumberDialog allowed;
  // The key is looked for from inside the modal loop, while the dialog is open, and the click then
  // lets Ask() return.
  QTimer::singleShot(0, &allowed, [&] {
    bool found = false;
    for (const auto& [dialog, key] : RegisteredDialogs()) found = found || key == "PortNumber";
    EXPECT_TRUE(found);
    allowed.findChild<QPushButton*>("button1002")->click();
  });
  EXPECT_EQ(allowed.Ask().answer, PortAnswer::Later);
  RegistryOptions() = {};
}

TEST(ColorsTest, RetentionColourIsKeptCombinedWithTheGraphColour) {
  OverallSettings o;
  o.graph_color = {255, 255, 255};
  // Combined by exclusive or, part by part: 0 with 255 gives 255 and 255 with 255 gives 0, so
  // {0,255,255} over white shows as {255,0,0}.
  o.retention_color = {0, 255, 255};  // held: shows red over white
  DisplayColors d = ColorsForDialog(o);
  EXPECT_EQ(d.colors[8], (Rgb{255, 0, 0}));
  d.colors[2] = {0, 0, 0};    // a black graph
  d.colors[8] = {0, 0, 255};  // blue windows
  // Both colours change together, so the retention colour has to be combined with the new graph
  // colour. Over black, blue is kept as {0,0,255}; with the old white it would become {255,255,0}.
  ApplyDialogColors(o, d);
  EXPECT_EQ(o.graph_color, (Rgb{0, 0, 0}));
  EXPECT_EQ(o.retention_color, (Rgb{0, 0, 255}));
  EXPECT_EQ(ColorsForDialog(o).colors[8], (Rgb{0, 0, 255}));
}

}  // namespace
}  // namespace corv::ui
