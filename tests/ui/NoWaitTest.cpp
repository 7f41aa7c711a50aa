// Nothing on the acquisition tick or in post-run waits for a person: a
// component alarm's notice stays open while the demo run goes on, the
// window flashes red, and post-run writes its files before anyone presses
// OK. The real simulator acquires; the notices are the program's own.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "automation/PipeClient.h"
#include "automation/PipeProtocol.h"
#include "core/ComponentEntry.h"
#include "station/InstallationLock.h"
#include "station/Station.h"
#include "tests/acquisition/FakeDriver.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiFixture.h"
#include "ui/ChromatogramViewWidget.h"
#include "ui/Commands.h"
#include "ui/CountdownNotice.h"
#include "ui/DesktopProgram.h"
#include "ui/DialogRegistry.h"
#include "ui/MainWindow.h"
#include "ui/QtHost.h"

namespace corv::ui {
namespace {

namespace fs = std::filesystem;

// A copy of the demo with the simulator loaded from the build, channel 1
// alone.
struct DemoDesktop {
  DemoDesktop() {
    fs::copy(fs::path(CORV_SOURCE_DIR) / "demo", dir.path(), fs::copy_options::recursive);
    std::string ini = corv::test::ReadFileBytes(dir.File("MELDRIX.INI"));
    ini = corv::test::ReplaceAll(ini, "DLLName=libsimulator.so", "DLLName=" CORV_SIMULATOR_PATH);
    corv::test::WriteFileBytes(dir.File("MELDRIX.INI"), ini);
    std::string con = corv::test::ReadFileBytes(dir.File("DEFAULT.CON"));
    con = corv::test::ReplaceAll(con, "<CHANNEL 2 ACTIVE>=1", "<CHANNEL 2 ACTIVE>=0");
    corv::test::WriteFileBytes(dir.File("DEFAULT.CON"), con);
    ::setenv("CORV_SIMULATOR_SETTINGS", dir.File("simulator.ini").c_str(), 1);
    // The method names its files relative to the installation, as when the
    // program is started there.
    fs::current_path(dir.path());
    DesktopOptions options;
    options.words = {dir.File("DEFAULT.CON")};
    options.program_dir = dir.path();
    options.settings_path = dir.File("MELDRIX.INI");
    program = std::make_unique<DesktopProgram>(host, clock, options);
    program->seams().create_pipes = [this] { program->station().pipes().Open(dir.File("run")); };
  }
  ~DemoDesktop() {
    if (program && program->window()) program->window()->hide();
    ::unsetenv("CORV_SIMULATOR_SETTINGS");
    fs::current_path(cwd);
  }

  std::vector<CountdownNotice*> Notices() {
    std::vector<CountdownNotice*> shown;
    for (QWidget* w : host.open_notices())
      if (auto* n = dynamic_cast<CountdownNotice*>(w)) shown.push_back(n);
    return shown;
  }

  fs::path cwd = fs::current_path();
  corv::test::TempDir dir;
  QtHost host;
  SteadyClock clock;
  std::unique_ptr<DesktopProgram> program;
};

// Were a box to hold the tick, this closes it after a while, so that the
// test fails instead of hanging for the notice's fifteen minutes.
class ModalBoxCloser {
 public:
  explicit ModalBoxCloser(int every_ms) {
    QObject::connect(&timer_, &QTimer::timeout, [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal()) w->close();
    });
    timer_.start(every_ms);
  }

 private:
  QTimer timer_;
};

TEST(NoWaitTest, AlarmNoticeLeavesTheRunAcquiringAndPostrunWriting) {
  DemoDesktop d;
  ASSERT_TRUE(d.program->Start());
  Station& s = d.program->station();
  Channel& c = s.channels()[0];
  ASSERT_GE(c.components.size(), 2u);
  // One alarm during the run, one only in post-run's check; both sound,
  // and both limits are broken by any signal.
  int k = 0;
  for (ComponentEntry& row : c.components) {
    if (k == 2) break;
    row.signal_alarm = 1;
    row.signal_low = -1e9;
    row.signal_high = -1e9;
    row.window_start = 0;
    row.window_end = 100;
    row.alarm_sound = 1;
    row.check_during_run = k++ == 0 ? 1 : 0;
  }
  c.run_length = 100;  // six seconds

  MainWindow& w = *d.program->window();
  w.RunCommand(cmd::kRunStatus1, Qt::NoModifier);
  ASSERT_TRUE(c.running);
  ModalBoxCloser closer(4000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !d.Notices().empty(); }, 5000));
  const int64_t samples_at_notice = c.sample_count;

  // The notice stays up; the flash paints the window red meanwhile.
  bool painted_red = false;
  (void)QTest::qWaitFor(
      [&] {
        if (s.alarm_flash().red()) {
          const QImage shot = w.view()->grab().toImage();
          painted_red = shot.pixelColor(shot.width() - 3, shot.height() - 3) == QColor(255, 0, 0);
        }
        return painted_red;
      },
      3000);
  EXPECT_TRUE(painted_red);
  QTest::qWait(1500);
  EXPECT_EQ(d.Notices().size(), 1u);
  EXPECT_GT(c.sample_count, samples_at_notice + 5);  // 10 Hz: acquisition went on

  // The run ends; post-run's own alarm adds a notice, and the data file is
  // written while both are still open.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !c.running; }, 10000))
      << c.sample_count << " samples of " << c.run_length << " mmin at " << c.rate_hz << " Hz";
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(d.dir.File("DEMO1.CHR")); }, 3000));
  EXPECT_TRUE(fs::exists(d.dir.File("DEMO1.RES")));
  EXPECT_EQ(d.Notices().size(), 2u);
  EXPECT_TRUE(s.alarm_flash().on());

  // OK on both ends the flash.
  for (CountdownNotice* n : d.Notices()) n->accept();
  QApplication::processEvents();
  EXPECT_FALSE(s.alarm_flash().on());
  EXPECT_TRUE(d.Notices().empty());
}

// Warnings and questions raised inside the tick are shown without holding
// it and answered as unattended; the same warning again does not stack a
// second box, and a flood of different ones keeps only the newest few.
TEST(NoWaitTest, BoxesRaisedWhereNoOneMayBeWaitedFor) {
  QWidget window;
  QtHost host;
  host.set_window(&window);
  ModalBoxCloser closer(2000);
  {
    Host::NoWaitScope no_wait(host);
    EXPECT_FALSE(host.may_wait());
    EXPECT_EQ(host.Ask(Question{"Overwrite?", {}, Buttons::YesNo, Answer::No}), Answer::Yes);
    EXPECT_EQ(host.Ask(Question{"Go on?", {}, Buttons::OkCancel, Answer::Cancel}), Answer::Ok);
    host.Warn("Group is already running");
    host.Warn("Group is already running");
    host.Notice("File X.CON not found", 30);
    host.Notice("File X.CON not found", 30);
    EXPECT_EQ(host.open_notices().size(), 2u);
    for (int k = 0; k < 50; ++k) host.Notice("File " + std::to_string(k) + " not found", 30);
    EXPECT_EQ(host.open_notices().size(), QtHost::kMaxOpenNotices);
  }
  EXPECT_TRUE(host.may_wait());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // A dialog asked for there is refused rather than run modally.
  RegistryOptions().waiting_forbidden = [&host] { return host.in_no_wait_scope(); };
  {
    Host::NoWaitScope no_wait(host);
    QDialog dialog(&window);
    // Were it opened, this would answer it.
    QPointer<QDialog> shown(&dialog);
    QTimer::singleShot(0, [shown] {
      if (shown != nullptr) shown->accept();
    });
    EXPECT_EQ(ExecDialog(&dialog, "ANY"), QDialog::Rejected);
  }
  QApplication::processEvents();
  RegistryOptions().waiting_forbidden = nullptr;
  for (QWidget* n : host.open_notices()) n->close();
  QApplication::processEvents();
}

std::vector<uint8_t> Frame(uint8_t code, std::vector<uint8_t> payload) {
  return EncodePipeFrame(code, payload);
}

std::vector<uint8_t> PathPayload(const std::string& path) {
  std::vector<uint8_t> units;
  for (char ch : path) units.insert(units.end(), {static_cast<uint8_t>(ch), 0});
  units.insert(units.end(), {0, 0});
  return units;
}

// The samples channel 1 has for a reader, or -1 without an answer.
int Available(PipeClient& client) {
  const std::vector<uint8_t> reply = client.Ask(Frame(pipe_code::kIsDataAvailable, {1}), 3000);
  return reply.size() < kPipeHeaderSize + 2 ? -1 : reply[3] | (reply[4] << 8);
}

// Requests that fail inside the tick, from another program through the
// FIFOs: a start of a group already running warns, a load of a missing
// method shows the file notice. Neither may hold the tick: the replies come
// at once and the run goes on acquiring.
TEST(NoWaitTest, FailingRemoteRequestsLeaveTheRunGoing) {
  corv::test::TempDir dir;
  fs::copy(fs::path(CORV_SOURCE_DIR) / "demo", dir.path(), fs::copy_options::recursive);
  corv::test::WriteFileBytes(
      dir.File("MELDRIX.INI"),
      corv::test::ReadFileBytes(dir.File("MELDRIX.INI")) + "\n[RunStatus]\nGroup0=1\n");
  const pid_t pid =
      corv::test::SpawnProgram({CORV_DESKTOP_PATH, "--dir", dir.path()},
                               {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + dir.path(),
                                "CORV_SIMULATOR_SETTINGS=" + dir.File("simulator.ini")});
  ASSERT_GT(pid, 0);
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reaper{pid};

  PipeClient client;
  bool connected = false;
  for (int i = 0; i < 100 && !(connected = client.Connect(dir.File("corvantile"))); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(connected);
  int before = -1;
  for (int i = 0; i < 50 && before <= 0; ++i) {
    before = Available(client);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_GT(before, 0);  // the resumed run acquires

  // "Group is already running".
  EXPECT_FALSE(client.Ask(Frame(pipe_code::kSetRunning, {1, 1}), 3000).empty());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const int after_start = Available(client);
  EXPECT_GT(after_start, before + 5);

  // The missing method's notice: the documented 0 at once.
  const std::vector<uint8_t> loaded =
      client.Ask(Frame(pipe_code::kLoadControlFile, PathPayload(dir.File("MISSING.CON"))), 3000);
  ASSERT_EQ(loaded.size(), kPipeHeaderSize + 1);
  EXPECT_EQ(loaded[3], 0);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_GT(Available(client), after_start + 5);
}

// The acquisition failure's notice leaves the ticks going while the
// driver's retry waits for its countdown; OK pressed on it later still
// gives up, stopping the run, as OK pressed at once always did.
TEST(NoWaitTest, AcquisitionFailureNoticeAnsweredLater) {
  test::DesktopFixture f;
  f.host.intercept_notice = nullptr;
  ASSERT_TRUE(f.program->Start());
  Station& s = f.program->station();
  f.program->window()->RunCommand(cmd::kRunStatus1, Qt::NoModifier);
  ASSERT_TRUE(s.channels()[0].running);
  corv::test::FakeState().read_result = 0;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !f.host.open_notices().empty(); }, 3000));
  EXPECT_TRUE(s.channels()[0].running);  // waiting for the retry
  QTest::qWait(1300);
  ASSERT_EQ(f.host.open_notices().size(), 1u);
  auto* notice = dynamic_cast<CountdownNotice*>(f.host.open_notices()[0]);
  ASSERT_NE(notice, nullptr);
  EXPECT_LT(notice->remaining(), 15);  // counting down, not held
  notice->accept();
  QApplication::processEvents();
  EXPECT_FALSE(s.channels()[0].running);
  corv::test::FakeState().read_result = 1;
}

// Another program's load waits for the user's dialog to close: the dialog
// edits records that the load would replace.
TEST(NoWaitTest, RemoteLoadIsRefusedWhileADialogIsOpen) {
  test::DesktopFixture f;
  ASSERT_TRUE(f.program->Start());
  RemoteControl& remote = f.program->station().remote();
  const std::string method = f.dir.File("DEFAULT.CON");
  bool loaded_during = true;
  QDialog dialog(f.program->window());
  QTimer::singleShot(0, [&] {
    loaded_during = remote.LoadControlFile(method);
    dialog.accept();
  });
  dialog.exec();
  EXPECT_FALSE(loaded_during);
  EXPECT_TRUE(remote.LoadControlFile(method));
}

// Unattended, a refusal at start-up ends the program instead of leaving
// its warning open for ever.
TEST(NoWaitTest, UnattendedProgramOnALockedInstallationEnds) {
  corv::test::TempDir dir;
  fs::copy(fs::path(CORV_SOURCE_DIR) / "demo", dir.path(), fs::copy_options::recursive);
  corv::test::WriteFileBytes(dir.File("Q.QUE"), "<TYPE>=AUTOSAMPLER\r\nDEFAULT.CON,A.CHR\r\r\n");
  InstallationLock lock;
  std::string why;
  ASSERT_TRUE(lock.Acquire(dir.path(), why)) << why;
  int status = -1;
  const std::string output = corv::test::ProgramOutput(
      "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + dir.path() + " timeout 20 " +
          CORV_DESKTOP_PATH " --dir " + dir.path() + " -aQ.QUE 2>&1",
      status);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 1) << output;  // not 124, the timeout's
  EXPECT_FALSE(fs::exists(dir.File("A.CHR")));
}

}  // namespace
}  // namespace corv::ui
