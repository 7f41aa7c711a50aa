// The program's start-up order around a Station, with a driver made of
// plain functions: the seams are called in order, a failing driver is
// retried after its notice, and the port number question's four answers.

#include "station/Startup.h"

#include <gtest/gtest.h>

#include "acquisition/RunClock.h"
#include "core/Messages.h"
#include "method/SettingsKeys.h"
#include "platform/Clock.h"
#include "platform/HeadlessHost.h"
#include "station/Station.h"
#include "tests/acquisition/FakeDriver.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

// Port 0 leaves channel 1 without a port, which makes start-up ask the port number question; a
// nonzero port such as 3 skips it.
std::string ControlFile(int port) {
  return "<TYPE>=CONTROL\r\n<CHANNEL 1 ACTIVE>=1\r\n<CHANNEL 1 RATE>=10Hz\r\n"
         "<CHANNEL 1 TIME>=100\r\n<CHANNEL 1 PORT>=" +
         std::to_string(port) + "\r\n";
}

// Holds what a Station is given by reference or pointer (host, clock, loader), so these outlive
// the station that each test creates as a local. The clock starts at 1000 and moves when a test
// advances it, which makes the retry timing exact.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake driver's state outlives a single test, so recorded calls and a forced init_result
    // would leak into the next one without this reset.
    test::FakeState() = {};
    test::WriteFileBytes(dir.File("MELDRIX.INI"), "[Driver]\r\nDLLName=fake.so\r\n");
  }
  // Tests that need other settings or a control file write them to the directory before calling
  // this.
  std::unique_ptr<Station> MakeStation() {
    return std::make_unique<Station>(host, clock,
                                     StationOptions{.settings_path = dir.File("MELDRIX.INI"),
                                                    .program_dir = dir.path(),
                                                    .loader = &loader});
  }
  // Seams that record their names in order.
  StartupSeams RecordingSeams(std::vector<std::string>& steps) {
    // The recording lambdas keep a reference to steps, so the vector must outlive the returned
    // seams.
    StartupSeams s;
    const auto note = [&steps](const char* name) {
      return [&steps, name] { steps.push_back(name); };
    };
    // The comma expression records the step and then yields true; a false result would end the
    // start-up here.
    s.login = [&steps] { return steps.push_back("login"), true; };
    s.create_frame = note("frame");
    // Later leaves the port at 0, so recording the question does not alter the channel.
    s.ask_port_number = [&steps] {
      steps.push_back("port");
      return PortNumberReply{PortAnswer::Later, 0};
    };
    s.frame_ready = note("frame ready");
    s.open_relay_window = note("relay window");
    s.start_autosave_timer = note("autosave");
    s.set_tooltips = [&steps](bool on) { steps.push_back(on ? "tooltips on" : "tooltips off"); };
    s.start_ftp_timers = note("ftp");
    s.create_pipes = note("pipes");
    s.open_autosampler_port = note("autosampler port");
    s.show_banner = note("banner");
    s.start_queue = [&steps](const std::string& q) { steps.push_back("queue " + q); };
    return s;
  }

  test::TempDir dir;
  HeadlessHost host;
  FakeClock clock{1000};
  test::FakeLoader loader;
};

// The list is compared whole, so a missing, extra or moved step fails. "relay window" is recorded
// by its seam but absent from the expected list: this start-up must not open that window.
TEST_F(StartupTest, StepsRunInOrderAndTheQueueFormRunsUnattended) {
  test::WriteFileBytes(dir.File("DEFAULT.CON"), ControlFile(0));
  auto station = MakeStation();
  std::vector<std::string> steps;
  StartupSeams seams = RecordingSeams(steps);
  const auto line = ReadStartupCommandLine({"-aAUTO.QUE"});
  // The parsed text and queue file are kept, but the control file path is replaced by the one in
  // the temporary directory.
  ASSERT_TRUE(RunStartup(
      *station, StartupCommandLine{line.text, line.queue_file, dir.File("DEFAULT.CON")}, seams));
  EXPECT_EQ(steps, (std::vector<std::string>{"login", "frame", "port", "frame ready", "autosave",
                                             "tooltips on", "ftp", "pipes", "autosampler port",
                                             "banner", "queue AUTO.QUE"}));
  EXPECT_TRUE(host.unattended());
  // The control file was loaded before the port question and the driver
  // started after it.
  EXPECT_TRUE(station->channels()[0].acquiring);
  ASSERT_FALSE(test::FakeState().calls.empty());
  // Searching backwards from position 0 can match only at the start, so this is a prefix test: the
  // first driver call has to be init_device, whatever arguments follow the name.
  EXPECT_EQ(test::FakeState().calls[0].rfind("init_device", 0), 0u);
}

TEST_F(StartupTest, FailedLoginEndsBeforeTheFrame) {
  auto station = MakeStation();
  std::vector<std::string> steps;
  StartupSeams seams = RecordingSeams(steps);
  // The replacement records nothing, so an empty list below means that no later seam ran either.
  seams.login = [] { return false; };
  EXPECT_FALSE(RunStartup(*station, ReadStartupCommandLine({}), seams));
  EXPECT_TRUE(steps.empty());
  EXPECT_TRUE(test::FakeState().calls.empty());
}

TEST_F(StartupTest, FailingDriverShowsItsNoticeAndRecoversOnTheTick) {
  test::WriteFileBytes(dir.File("DEFAULT.CON"), ControlFile(3));
  // Writing truncates the file SetUp made, so the driver line is repeated here. Group0=1 marks the
  // first group as running when the program last stopped.
  test::WriteFileBytes(dir.File("MELDRIX.INI"),
                       "[Driver]\r\nDLLName=fake.so\r\n[RunStatus]\r\nGroup0=1\r\n");
  // Makes the fake driver's initialisation fail until the test sets it back to 1.
  test::FakeState().init_result = 0;
  auto station = MakeStation();
  std::vector<std::string> steps;
  StartupSeams seams = RecordingSeams(steps);
  ASSERT_TRUE(RunStartup(*station, StartupCommandLine{"", "", dir.File("DEFAULT.CON")}, seams));
  // No port question: channel 1 has a port.
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "port"), 0);
  const auto notices = host.CallsOf(HostCallKind::Notice);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, Message(msg::kAcquisitionNotFunctioning));
  EXPECT_EQ(notices[0].number, 15);
  EXPECT_FALSE(station->channels()[0].acquiring);
  // The run that was in progress cannot resume without acquisition.
  EXPECT_FALSE(station->channels()[0].running);

  // The interface comes back; the tick retries once the countdown is over.
  test::FakeState().init_result = 1;
  // The first tick comes 5000 after start-up, while the countdown still runs, so the driver stays
  // off although it would now succeed. The second comes at 16000, after the countdown has ended.
  clock.Advance(5000);
  station->Tick();
  EXPECT_FALSE(station->channels()[0].acquiring);
  clock.Advance(11000);
  station->Tick();
  EXPECT_TRUE(station->channels()[0].acquiring);
}

// Uses the same control file and run status as the failing driver test, but with a working driver,
// so the run resumes. Shutting down then clears the stored status, and the next start finds no run
// to resume.
TEST_F(StartupTest, ResumesTheGroupThatWasRunning) {
  test::WriteFileBytes(dir.File("DEFAULT.CON"), ControlFile(3));
  test::WriteFileBytes(dir.File("MELDRIX.INI"),
                       "[Driver]\r\nDLLName=fake.so\r\n[RunStatus]\r\nGroup0=1\r\n");
  auto station = MakeStation();
  // Seams left at their defaults must not stop the start-up.
  StartupSeams seams;
  ASSERT_TRUE(RunStartup(*station, StartupCommandLine{"", "", dir.File("DEFAULT.CON")}, seams));
  EXPECT_TRUE(station->channels()[0].running);
  station->ShutDown();
  EXPECT_EQ(station->settings().Read(settings::kRunStatusGroup[0]), 0);
}

// Continue takes the number and saves it, Escape takes it for this session without saving, Later
// drops it, and NeverAsk saves a marker value in its place. The number taken also selects the
// board model: 12 gives 5, 6001 gives 3.
TEST_F(StartupTest, PortNumberAnswers) {
  struct Case {
    PortAnswer answer;
    int number;
    int expected_port;
    int expected_model;  // -1: unchanged
    bool saved;
  } cases[] = {
      {PortAnswer::Continue, 12, 12, 5, true},
      {PortAnswer::Continue, 6001, 6001, 3, true},
      {PortAnswer::Escape, 12, 12, 5, false},
      {PortAnswer::Later, 12, 0, -1, false},
      {PortAnswer::NeverAsk, 12, kPortNumberNeverAsk, -1, true},
  };
  for (const Case& c : cases) {
    // Rewritten for each case, because a port saved by the previous one would suppress the
    // question.
    test::WriteFileBytes(dir.File("DEFAULT.CON"), ControlFile(0));
    auto station = MakeStation();
    StartupSeams seams;
    seams.ask_port_number = [&c] { return PortNumberReply{c.answer, c.number}; };
    ASSERT_TRUE(RunStartup(*station, StartupCommandLine{"", "", dir.File("DEFAULT.CON")}, seams));
    EXPECT_EQ(station->channels()[0].port_number, c.expected_port);
    if (c.expected_model >= 0) {
      EXPECT_EQ(station->method().overall.board_model, c.expected_model);
    }
    const std::string file = test::ReadFileBytes(dir.File("DEFAULT.CON"));
    // The file starts with port 0, so in the Later case a search for port 0 would succeed without
    // any save; the test against 0 rules that out. After Escape the file still holds 0, and the
    // search for 12 fails.
    const bool saved =
        file.find("<CHANNEL 1 PORT>=" + std::to_string(c.expected_port)) != std::string::npos &&
        c.expected_port != 0;
    EXPECT_EQ(saved, c.saved) << static_cast<int>(c.answer);
  }
}

}  // namespace
}  // namespace corv
