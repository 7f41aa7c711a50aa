// The autosampler queue on a whole station: the fake clock, the real
// simulator driver, control files and chromatograms in a fresh folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "acquisition/AcquisitionEngine.h"
#include "automation/AutosamplerQueue.h"
#include "automation/QueueFile.h"
#include "automation/QueuePrint.h"
#include "core/FileIO.h"
#include "core/TimeBase.h"
#include "platform/Clock.h"
#include "platform/HeadlessHost.h"
#include "station/Station.h"
#include "station/StationReport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempDir.h"
#include "view/RecordingPrintDevice.h"

namespace corv {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The simulator's readings follow the fake clock.
int64_t FakeNow(void* clock) {
  return static_cast<FakeClock*>(clock)->NowMs();
}

class AutosamplerQueueTest : public ::testing::Test {
 protected:
  using SetTimeSource = void (*)(int64_t (*)(void*), void*);

  AutosamplerQueueTest() {
    test::WriteFileBytes(dir.File("simulator.ini"),
                         "[Simulator]\nRemoteStartFile=" + dir.File("remote.start") +
                             "\n[Channel1]\nBaseline=1000\nDrift=0\nNoise=0\n"
                             "Peaks=0.01:50000:0.002\n");
    setenv("CORV_SIMULATOR_SETTINGS", dir.File("simulator.ini").c_str(), 1);
    handle_ = dlopen(CORV_SIMULATOR_PATH, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle_, nullptr);
    if (handle_ != nullptr)
      if (auto set =
              reinterpret_cast<SetTimeSource>(dlsym(handle_, "corv_simulator_set_time_source")))
        set(&FakeNow, &clock);
    station.settings().WriteString("Driver", "DLLName", CORV_SIMULATOR_PATH);
    station.on_close_program = [this] { ++program_ends; };
    // The method loaded before the queue: its data file name is never used.
    Con("BASE.CON", "BASE.CHR");
    station.LoadMethod(dir.File("BASE.CON"), true);
  }

  ~AutosamplerQueueTest() override {
    station.ShutDown();
    if (handle_ != nullptr) {
      if (auto set =
              reinterpret_cast<SetTimeSource>(dlsym(handle_, "corv_simulator_set_time_source")))
        set(nullptr, nullptr);
      dlclose(handle_);
    }
    unsetenv("CORV_SIMULATOR_SETTINGS");
  }

  // A control file for channel 1 at 10 Hz with runs of `time` milli-minutes
  // that saves its data and results.
  void Con(const std::string& name, const std::string& data_file, int time = 20) {
    test::WriteFileBytes(dir.File(name),
                         "<TYPE>=CONTROL\n<DATA FILE PATH>=" + dir.path() +
                             "\n<CHANNEL 1 ACTIVE>=1\n<CHANNEL 1 RATE>=10Hz\n<CHANNEL 1 TIME>=" +
                             std::to_string(time) +
                             "\n<CHANNEL 1 PORT>=9999\n<CHANNEL 1 FILE>=" + data_file +
                             "\n<CHANNEL 1 POSTRUN SAVE DATA>=1\n"
                             "<CHANNEL 1 POSTRUN SAVE RESULTS>=1\n");
  }

  void Row(const std::string& control, const std::string& data) {
    QueueEntry e;
    if (!control.empty()) e.control_file = dir.File(control);
    e.data_file = data;
    queue().entries.push_back(e);
  }

  // Six rows R1.CON .. R6.CON saving R1.CHR .. R6.CHR.
  void SixRows() {
    for (int r = 1; r <= 6; ++r) {
      const std::string n = "R" + std::to_string(r);
      Con(n + ".CON", n + ".CHR");
      Row(n + ".CON", n + ".CHR");
    }
  }

  AutosamplerQueue& queue() { return station.queue(); }

  // Rows A and B acquired and saved (A.CHR, B.CHR), their results files
  // removed; the queue keeps the two rows, idle, with a delay of 10.
  void AcquireAB() {
    Con("A.CON", "A.CHR");
    Con("B.CON", "B.CHR");
    Row("A.CON", "A.CHR");
    Row("B.CON", "B.CHR");
    queue().settings.delay = 10;
    ASSERT_TRUE(Begin());
    TicksFor(10'000);
    ASSERT_TRUE(Saved("A.CHR") && Saved("B.CHR"));
    ASSERT_EQ(queue().state(), kQueueIdle);
    std::filesystem::remove(dir.File("A.RES"));
    std::filesystem::remove(dir.File("B.RES"));
    started.clear();
  }

  // Whole tick messages; each run start adds channel 1's data file.
  void TicksFor(int64_t ms) {
    for (int64_t done = 0; done < ms; done += 250) {
      clock.Advance(250);
      station.Tick();
      const bool running = station.channels()[0].running != 0;
      if (running && !was_running_) started.push_back(station.channels()[0].data_file.str());
      was_running_ = running;
    }
  }

  bool Begin() {
    const bool ok = queue().Begin();
    was_running_ = station.channels()[0].running != 0;
    if (was_running_) started.push_back(station.channels()[0].data_file.str());
    return ok;
  }

  bool Saved(const std::string& name) const { return FileExists(dir.File(name)); }

  int MessagesContaining(const std::string& text) const {
    int n = 0;
    for (const std::string& m : host.Messages()) n += m.find(text) != std::string::npos;
    return n;
  }

  test::TempDir dir;
  FakeClock clock{1'000'000};
  HeadlessHost host;
  Station station{
      host, clock,
      StationOptions{.settings_path = dir.File("MELDRIX.INI"), .program_dir = dir.path()}};
  std::vector<std::string> started;
  int program_ends = 0;

 private:
  void* handle_ = nullptr;
  bool was_running_ = false;
};

// Rows 3 and 4 of six, row 4 without a method: it runs with row 3's under
// its own name; one pass, then the unattended program ends.
TEST_F(AutosamplerQueueTest, FirstAndLastRowsWithAStarRow) {
  SixRows();
  queue().entries[3].control_file = "";
  queue().entries[3].data_file = "STAR.CHR";
  queue().settings.first_row = 3;
  queue().settings.last_row = 4;
  queue().settings.delay = 20;
  host.set_unattended(true);
  ASSERT_TRUE(Begin());
  TicksFor(20'000);
  EXPECT_THAT(started, ElementsAre("R3.CHR", "STAR.CHR"));
  EXPECT_TRUE(Saved("R3.CHR"));
  EXPECT_TRUE(Saved("STAR.CHR"));
  for (const char* other : {"R1.CHR", "R2.CHR", "R4.CHR", "R5.CHR", "R6.CHR", "BASE.CHR"})
    EXPECT_FALSE(Saved(other)) << other;
  EXPECT_EQ(station.method().current_control_file, dir.File("R3.CON"));
  EXPECT_EQ(queue().state(), kQueueIdle);
  EXPECT_EQ(queue().passes_done(), 1);
  EXPECT_EQ(program_ends, 1);
}

// Restart with a repeat count runs that many passes; 0 never stops.
TEST_F(AutosamplerQueueTest, RestartRepeatsPasses) {
  struct Case {
    int repeat;
    int passes;
    bool still_running;
  };
  for (const Case c : {Case{2, 2, false}, Case{0, 5, true}}) {
    SCOPED_TRACE(c.repeat);
    queue().entries.clear();
    started.clear();
    Con("A.CON", "A.CHR");
    Con("B.CON", "B.CHR");
    Row("A.CON", "A.CHR");
    Row("B.CON", "B.CHR");
    queue().settings.restart = true;
    queue().settings.repeat = c.repeat;
    queue().settings.delay = 10;
    ASSERT_TRUE(Begin());
    // A run and its wait take under two seconds: at least ten runs fit.
    TicksFor(25'000);
    if (c.still_running) {
      EXPECT_EQ(queue().state(), kQueueRunning);
      EXPECT_GE(queue().passes_done(), c.passes);
      queue().StopQueue();
    } else {
      EXPECT_EQ(queue().state(), kQueueIdle);
      EXPECT_EQ(queue().passes_done(), c.passes);
      // Overwrite protection (on by default) counts the second pass's names up.
      EXPECT_THAT(started, ElementsAre("A.CHR", "B.CHR", "A01.CHR", "B01.CHR"));
    }
  }
}

// Start turns a delay of 0 into 100 milli-minutes, counted from the
// scheduled end of the run.
TEST_F(AutosamplerQueueTest, DelayZeroBecomesOneHundred) {
  SixRows();
  queue().settings.delay = 0;
  ASSERT_TRUE(Begin());
  EXPECT_EQ(queue().settings.delay, kDefaultQueueDelay);
  const int64_t end = station.channels()[0].run_start_clock + MilliMinutesToTicks(20);
  TicksFor(1'500);
  ASSERT_FALSE(station.channels()[0].running);
  EXPECT_EQ(station.channels()[0].postrun_cycle_reference, end);
  TicksFor(5'500);  // 5.8 s after the end
  EXPECT_EQ(started.size(), 1u);
  TicksFor(500);
  EXPECT_THAT(started, ElementsAre("R1.CHR", "R2.CHR"));
  EXPECT_GT(ReadClock(station.acquisition()) - end, MilliMinutesToTicks(100));
}

// A run that ends before channel 1's own length (here channel 2 of the same
// group fills its buffer first, as a temperature program longer than the
// run does it in the demo) is followed after the delay, counted from when it
// stopped, not from the end channel 1 would have had.
TEST_F(AutosamplerQueueTest, DelayCountsFromTheEndOfARunCutShort) {
  for (const char* name : {"L1.CON", "L2.CON"}) {
    Con(name, std::string(name).substr(0, 2) + ".CHR", 1000);
    test::WriteFileBytes(dir.File(name), test::ReadFileBytes(dir.File(name)) +
                                             "<CHANNEL 2 ACTIVE>=1\n<CHANNEL 2 RATE>=10Hz\n"
                                             "<CHANNEL 2 TIME>=20\n<CHANNEL 2 PORT>=9999\n"
                                             "<CHANNEL 2 FILE>=TWO.CHR\n");
  }
  Row("L1.CON", "L1.CHR");
  Row("L2.CON", "L2.CHR");
  queue().settings.delay = 100;
  ASSERT_TRUE(Begin());
  TicksFor(1'500);
  const Channel& first = station.channels()[0];
  ASSERT_FALSE(first.running);
  const int64_t stopped = first.run_stop_clock;
  EXPECT_EQ(first.postrun_cycle_reference, stopped);
  TicksFor(6'500);  // 6 s after the stop and a tick more
  EXPECT_THAT(started, ElementsAre("L1.CHR", "L2.CHR"));
}

// Reprocessing with pause for review: each row's chromatogram is loaded and
// waits; its post-run actions run only on Continue.
TEST_F(AutosamplerQueueTest, ReprocessingPausesForReview) {
  AcquireAB();
  if (HasFatalFailure()) return;
  ASSERT_FALSE(station.postrun().outputs[0].results_path.empty());

  queue().settings.reprocess = true;
  queue().settings.pause_for_review = true;
  queue().Begin();
  Channel& first = station.channels()[0];
  EXPECT_TRUE(queue().paused());
  EXPECT_EQ(first.data_file.str(), "A.CHR");
  EXPECT_GT(first.sample_count, 0);
  TicksFor(5'000);
  EXPECT_TRUE(queue().paused());
  EXPECT_FALSE(Saved("A.RES"));
  queue().Continue();
  EXPECT_TRUE(Saved("A.RES"));
  EXPECT_FALSE(queue().paused());
  TicksFor(1'000);
  EXPECT_TRUE(queue().paused());
  EXPECT_EQ(first.data_file.str(), "B.CHR");
  EXPECT_FALSE(Saved("B.RES"));
  queue().Continue();
  EXPECT_TRUE(Saved("B.RES"));
  TicksFor(1'000);
  EXPECT_EQ(queue().state(), kQueueIdle);
  EXPECT_EQ(queue().passes_done(), 1);
  EXPECT_FALSE(first.acquiring && first.running);
}

// A row whose control file is missing is reported and runs with the method
// already loaded; the queue goes on.
TEST_F(AutosamplerQueueTest, MissingControlFileIsReportedPerRow) {
  Con("A.CON", "A.CHR");
  Con("C.CON", "C.CHR");
  Row("A.CON", "A.CHR");
  Row("GONE.CON", "G.CHR");
  Row("C.CON", "C.CHR");
  queue().settings.delay = 10;
  ASSERT_TRUE(Begin());
  TicksFor(15'000);
  EXPECT_THAT(started, ElementsAre("A.CHR", "G.CHR", "C.CHR"));
  EXPECT_TRUE(Saved("G.CHR"));
  EXPECT_EQ(MessagesContaining("GONE.CON"), 1);
  EXPECT_EQ(queue().passes_done(), 1);
}

// A row whose run cannot start ends the queue with a message, once.
TEST_F(AutosamplerQueueTest, FailedStartEndsTheQueue) {
  Con("A.CON", "A.CHR");
  Con("BAD.CON", "BAD.CHR", 0);
  Con("C.CON", "C.CHR");
  Row("A.CON", "A.CHR");
  Row("BAD.CON", "BAD.CHR");
  Row("C.CON", "C.CHR");
  queue().settings.delay = 10;
  queue().settings.restart = true;
  ASSERT_TRUE(Begin());
  TicksFor(20'000);
  EXPECT_THAT(started, ElementsAre("A.CHR"));
  EXPECT_EQ(queue().state(), kQueueIdle);
  EXPECT_EQ(MessagesContaining("no run length"), 1);
  EXPECT_EQ(MessagesContaining("row 2 did not start"), 1);
  EXPECT_FALSE(Saved("C.CHR"));
}

// With remote starts every row, the first included, waits for the
// instrument; the next row is loaded about five seconds after a run ends.
TEST_F(AutosamplerQueueTest, RemoteStartWaitsForEachRun) {
  Con("A.CON", "A.CHR");
  Con("B.CON", "B.CHR");
  Row("A.CON", "A.CHR");
  Row("B.CON", "B.CHR");
  queue().settings.wait_for_remote_start = true;
  ASSERT_TRUE(Begin());
  TicksFor(3'000);
  EXPECT_TRUE(started.empty());
  test::WriteFileBytes(dir.File("remote.start"), "0");
  TicksFor(500);
  EXPECT_THAT(started, ElementsAre("A.CHR"));
  TicksFor(10'000);
  EXPECT_EQ(queue().current_row(), 2);
  EXPECT_EQ(queue().wait_state(), 2);
  EXPECT_EQ(started.size(), 1u);
  test::WriteFileBytes(dir.File("remote.start"), "0");
  TicksFor(10'000);
  EXPECT_THAT(started, ElementsAre("A.CHR", "B.CHR"));
  EXPECT_EQ(queue().state(), kQueueIdle);
  EXPECT_EQ(queue().passes_done(), 1);
}

// Start and Stop refusals, and a stop during a run that keeps the run.
TEST_F(AutosamplerQueueTest, StartAndStopRefusalsAndStopDuringARun) {
  EXPECT_FALSE(queue().StopQueue());
  EXPECT_FALSE(queue().Begin());
  EXPECT_THAT(host.Messages(), ElementsAre("Autosampler queue is not active", "Queue is empty"));
  SixRows();
  ASSERT_TRUE(Begin());
  EXPECT_FALSE(queue().StartQueue());
  EXPECT_THAT(host.Messages().back(), HasSubstr("already running"));
  TicksFor(500);
  ASSERT_TRUE(queue().StopQueue());
  EXPECT_EQ(queue().state(), kQueueIdle);
  EXPECT_FALSE(station.channels()[0].running);
  EXPECT_TRUE(Saved("R1.CHR"));
  TicksFor(20'000);
  EXPECT_THAT(started, ElementsAre("R1.CHR"));
}

// Deleting rows while the queue runs: never the running row, and a row
// above it does not make the queue skip or repeat one.
TEST_F(AutosamplerQueueTest, DeletingRowsWhileRunning) {
  SixRows();
  queue().settings.first_row = 3;
  queue().settings.last_row = 0;
  queue().settings.delay = 10;
  ASSERT_TRUE(Begin());
  EXPECT_FALSE(queue().DeleteRow(3));
  EXPECT_TRUE(queue().DeleteRow(1));
  EXPECT_EQ(queue().current_row(), 2);
  TicksFor(2'500);  // the run, the wait and the next start
  EXPECT_THAT(started, ElementsAre("R3.CHR", "R4.CHR"));
}

// The command-line form: the queue file is read and started.
TEST_F(AutosamplerQueueTest, QueueFileStartsFromTheCommandLineForm) {
  Con("A.CON", "FROMCON.CHR");
  test::WriteFileBytes(dir.File("RUN.QUE"), "<TYPE>=AUTOSAMPLER\n<DELAY>=0\n" + dir.File("A.CON") +
                                                ",IGNORED.CHR\r\r\n");
  ASSERT_TRUE(station.StartQueueFile(dir.File("RUN.QUE")));
  EXPECT_EQ(queue().settings.delay, kDefaultQueueDelay);
  EXPECT_TRUE(station.channels()[0].running);
  EXPECT_EQ(station.channels()[0].data_file.str(), "FROMCON.CHR");
  EXPECT_FALSE(station.StartQueueFile(dir.File("NONE.QUE")));
}

// Reprocessing: a row whose chromatogram is unreadable or missing is
// reported and not processed (nothing written over or for it); the next
// row follows after the delay.
TEST_F(AutosamplerQueueTest, ReprocessingSkipsARowWhoseChromatogramDoesNotRead) {
  AcquireAB();
  test::WriteFileBytes(dir.File("BAD.CHR"), "not a chromatogram");
  queue().entries.clear();
  Row("A.CON", "A.CHR");
  Row("A.CON", "BAD.CHR");
  Row("A.CON", "GONE.CHR");
  Row("B.CON", "B.CHR");
  queue().settings.reprocess = true;
  ASSERT_TRUE(Begin());
  TicksFor(10'000);
  EXPECT_EQ(queue().state(), kQueueIdle);
  EXPECT_EQ(queue().passes_done(), 1);
  EXPECT_TRUE(Saved("A.RES"));
  EXPECT_TRUE(Saved("B.RES"));
  EXPECT_EQ(test::ReadFileBytes(dir.File("BAD.CHR")), "not a chromatogram");
  for (const char* none : {"BAD.RES", "GONE.CHR", "GONE.RES"}) EXPECT_FALSE(Saved(none)) << none;
  EXPECT_EQ(MessagesContaining("Row 2: chromatogram BAD.CHR could not be read"), 1);
  EXPECT_EQ(MessagesContaining("Row 3: chromatogram GONE.CHR could not be read"), 1);
  EXPECT_TRUE(started.empty());
}

// Reprocessing never waits for a remote start: one would acquire over the
// chromatogram being processed.
TEST_F(AutosamplerQueueTest, ReprocessingDoesNotWaitForRemoteStarts) {
  AcquireAB();
  queue().settings.reprocess = true;
  queue().settings.wait_for_remote_start = true;
  ASSERT_TRUE(Begin());
  TicksFor(1'000);
  EXPECT_EQ(queue().current_row(), 2);
  EXPECT_EQ(queue().wait_state(), 0);
  test::WriteFileBytes(dir.File("remote.start"), "0");
  TicksFor(250);
  EXPECT_EQ(queue().state(), kQueueRunning);
  EXPECT_TRUE(started.empty());
  EXPECT_FALSE(station.channels()[0].running);
}

// Rows inserted at or before the running row move it with them; rows just
// after it run next.
TEST_F(AutosamplerQueueTest, InsertingRowsWhileRunning) {
  SixRows();
  Con("X.CON", "X.CHR");
  QueueEntry x;
  x.control_file = dir.File("X.CON");
  x.data_file = "X.CHR";
  queue().settings.first_row = 3;
  queue().settings.delay = 10;
  ASSERT_TRUE(Begin());
  queue().InsertRows(0, {x, x});
  EXPECT_EQ(queue().current_row(), 5);
  queue().InsertRows(4, {x});
  EXPECT_EQ(queue().current_row(), 6);
  EXPECT_EQ(queue().entries[5].data_file.str(), "R3.CHR");
  x.data_file = "NEXT.CHR";
  queue().InsertRows(6, {x});
  EXPECT_EQ(queue().current_row(), 6);
  TicksFor(2'500);  // the run, the wait and the next start
  EXPECT_THAT(started, ElementsAre("R3.CHR", "NEXT.CHR"));
}

// A command-line start that runs nothing says why and ends the unattended
// program.
TEST_F(AutosamplerQueueTest, CommandLineStartThatRunsNothingEndsTheProgram) {
  Con("A.CON", "A.CHR");
  const std::string rows = dir.File("A.CON") + ",A.CHR\r\r\n" + dir.File("A.CON") + ",B.CHR\r\r\n";
  const struct {
    const char* file;
    std::string text;
    const char* message;
  } cases[] = {
      {"BEYOND.QUE", "<TYPE>=AUTOSAMPLER\n<FIRST>=3\n" + rows, "Start row 3 is not among the rows"},
      {"BELOW.QUE", "<TYPE>=AUTOSAMPLER\n<FIRST>=2\n<LAST>=1\n" + rows,
       "Start row 2 is not among the rows"},
      {"EMPTY.QUE", "<TYPE>=AUTOSAMPLER\n", "Queue is empty"},
      {"NONE.QUE", "", "not found"},
  };
  host.set_unattended(true);
  int ends = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    if (!c.text.empty()) test::WriteFileBytes(dir.File(c.file), c.text);
    EXPECT_FALSE(station.StartQueueFile(dir.File(c.file)));
    EXPECT_EQ(MessagesContaining(c.message), 1);
    EXPECT_EQ(program_ends, ++ends);
    EXPECT_EQ(queue().state(), kQueueIdle);
  }
  EXPECT_TRUE(started.empty());
}

// A queue file with a line that does not read runs the rows before it, then
// ends the unattended program as its last row would.
TEST_F(AutosamplerQueueTest, CommandLineStartRunsTheRowsBeforeAnUnreadableLine) {
  Con("A.CON", "A.CHR");
  Con("B.CON", "B.CHR");
  test::WriteFileBytes(dir.File("BAD.QUE"), "<TYPE>=AUTOSAMPLER\n<DELAY>=10\n" + dir.File("A.CON") +
                                                ",A.CHR\r\r\n" + dir.File("B.CON") +
                                                ",B.CHR\r\r\nBROKEN\r\r\n" + dir.File("A.CON") +
                                                ",C.CHR\r\r\n");
  host.set_unattended(true);
  ASSERT_TRUE(station.StartQueueFile(dir.File("BAD.QUE")));
  TicksFor(10'000);
  EXPECT_THAT(started, ElementsAre("A.CHR", "B.CHR"));
  EXPECT_EQ(MessagesContaining("Row 3 could not be read: [BROKEN]"), 1);
  EXPECT_EQ(queue().passes_done(), 1);
  EXPECT_EQ(program_ends, 1);
}

// A row whose data file names a file the installation uses (its settings
// file, its default method, the queue file itself, also through another
// spelling or a link) is refused before anything is acquired: the file
// keeps its bytes, the queue stops with a notice, and no row reports success.
TEST_F(AutosamplerQueueTest, ARowIsNeverSavedOverAnInstallationFile) {
  namespace fs = std::filesystem;
  test::WriteFileBytes(dir.File("DEFAULT.CON"), "<TYPE>=CONTROL\n");
  fs::create_symlink(dir.File("MELDRIX.INI"), dir.File("LINK.CHR"));
  fs::create_directory(dir.File("sub"));
  const struct {
    std::string data_file;
    std::string used;
  } cases[] = {
      {"MELDRIX.INI", dir.File("MELDRIX.INI")},
      {"sub/../DEFAULT.CON", dir.File("DEFAULT.CON")},
      {"NIGHT.QUE", dir.File("NIGHT.QUE")},
      {"LINK.CHR", dir.File("MELDRIX.INI")},
  };
  host.set_unattended(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data_file);
    // Without overwrite protection nothing else stands between the run and
    // the file.
    Con("P.CON", c.data_file);
    test::WriteFileBytes(dir.File("P.CON"), test::ReadFileBytes(dir.File("P.CON")) +
                                                "<POSTRUN OVERWRITE PROTECT>=0\n");
    test::WriteFileBytes(
        dir.File("NIGHT.QUE"),
        "<TYPE>=AUTOSAMPLER\n<DELAY>=10\n*,FIRST.CHR\r\r\n" + dir.File("P.CON") + ",X\r\r\n");
    // Each case is a start of its own, not the continuation of the last
    // one's stopped queue.
    fs::remove(dir.File("NIGHT.QUE.progress"));
    const std::string before = test::ReadFileBytes(c.used);
    const int ends = program_ends;
    started.clear();
    ASSERT_TRUE(station.StartQueueFile(dir.File("NIGHT.QUE")));
    TicksFor(5'000);
    EXPECT_THAT(started, ElementsAre("FIRST.CHR"));
    // The settings file takes the run status of the first row, nothing else.
    const std::string after = test::ReadFileBytes(c.used);
    EXPECT_EQ(after.substr(0, after.find('\n')), before.substr(0, before.find('\n')));
    EXPECT_FALSE(FileExists(dir.File("X.CHR")));
    EXPECT_EQ(MessagesContaining("Row 2: the data file " + c.data_file + " is " + c.used), 1);
    EXPECT_TRUE(queue().start_failed());
    EXPECT_EQ(queue().state(), kQueueIdle);
    EXPECT_EQ(program_ends, ends + 1);
  }
}

// Writes stop working after two rows (a file-size limit that really fails
// them, as a full disk does): the row whose run could not be saved stops the
// queue with a notice, no later row is started, and the results log names
// only the runs that are on disk.
TEST_F(AutosamplerQueueTest, ARunThatCannotBeSavedStopsTheQueue) {
  for (const char* name : {"A", "B", "C", "D"}) {
    Con(std::string(name) + ".CON", std::string(name) + ".CHR", 200);
    test::WriteFileBytes(dir.File(std::string(name) + ".CON"),
                         test::ReadFileBytes(dir.File(std::string(name) + ".CON")) +
                             "<CHANNEL 1 POSTRUN ADD RESULTS LOG>=1\n"
                             "<CHANNEL 1 POSTRUN LOG FILENAME>=RUNS.LOG\n");
    Row(std::string(name) + ".CON", std::string(name) + ".CHR");
  }
  queue().settings.delay = 10;
  ASSERT_TRUE(Begin());
  for (int i = 0; i < 200 && !Saved("B.CHR"); ++i) TicksFor(250);
  ASSERT_TRUE(Saved("B.CHR"));
  const size_t log_size = test::ReadFileBytes(dir.File("RUNS.LOG")).size();
  {
    // Files up to the settings file's size can still be written; no run can.
    test::FileSizeLimit limit(std::max<size_t>(log_size, 400) + 1);
    TicksFor(30'000);
  }
  EXPECT_THAT(started, ElementsAre("A.CHR", "B.CHR", "C.CHR"));
  EXPECT_FALSE(Saved("C.CHR"));
  EXPECT_EQ(queue().state(), kQueueIdle);
  EXPECT_TRUE(queue().start_failed());
  EXPECT_EQ(MessagesContaining("Row 3: the run could not be saved as C.CHR"), 1);
  const std::string log = test::ReadFileBytes(dir.File("RUNS.LOG"));
  EXPECT_EQ(log.find("C.CHR"), std::string::npos) << log;
}

// A queue file started from the command line beside the progress an earlier
// start left (written as a crash leaves it): the pass goes on at the row that
// was running, finished rows are not run again, a pass whose last row had
// finished counts as done, and the progress file goes once the queue ends.
TEST_F(AutosamplerQueueTest, ACommandLineStartGoesOnFromTheProgressLeftBeside) {
  const struct {
    const char* name;
    const char* settings;
    int passes;
    int row;
    const char* finished;
    std::vector<std::string> runs;
    int passes_done;
  } cases[] = {
      {"row 3 was running", "", 0, 3, "1,2", {"R3.CHR", "R4.CHR"}, 1},
      {"row 3 had finished", "", 0, 3, "1,2,3", {"R4.CHR"}, 1},
      {"second pass", "<RESTART>=1\n<REPEAT>=2\n", 1, 2, "1", {"R2.CHR", "R3.CHR", "R4.CHR"}, 2},
      {"last row finished, one pass left",
       "<RESTART>=1\n<REPEAT>=2\n",
       0,
       4,
       "1,2,3,4",
       {"R1.CHR", "R2.CHR", "R3.CHR", "R4.CHR"},
       2},
      {"last row finished, none left", "", 0, 4, "1,2,3,4", {}, 1},
  };
  std::string body;
  for (int r = 1; r <= 4; ++r) {
    const std::string n = "R" + std::to_string(r);
    Con(n + ".CON", n + ".CHR");
    body += dir.File(n + ".CON") + ",X\r\r\n";
  }
  host.set_unattended(true);
  const std::string progress = dir.File("NIGHT.QUE.progress");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFileBytes(dir.File("NIGHT.QUE"),
                         std::string("<TYPE>=AUTOSAMPLER\n<DELAY>=10\n") + c.settings + body);
    const QueueIdentity identity = QueueFileIdentity(dir.File("NIGHT.QUE"));
    test::WriteFileBytes(
        progress,
        "<TYPE>=AUTOSAMPLER PROGRESS\r\n<QUEUE SIZE>=" + std::to_string(identity.size) +
            "\r\n<QUEUE SHA256>=" + identity.sha256 + "\r\n<PASS>=" + std::to_string(c.passes) +
            "\r\n<ROW>=" + std::to_string(c.row) + "\r\n<FINISHED>=" + c.finished + "\r\n");
    for (int r = 1; r <= 4; ++r)
      for (const char* ending : {".CHR", ".RES"})
        std::filesystem::remove(dir.File("R" + std::to_string(r) + ending));
    started.clear();
    const int ends = program_ends;
    ASSERT_TRUE(station.StartQueueFile(dir.File("NIGHT.QUE")));
    if (!c.runs.empty()) {
      EXPECT_TRUE(queue().resumed());
      // Rows finish as they run: a crash now would go on after them.
      TicksFor(1'500);
      const std::string first = c.runs[0].substr(1, 1);
      const std::string kept = test::ReadFileBytes(progress);
      EXPECT_THAT(kept, HasSubstr("<ROW>=" + first + "\r\n<FINISHED>="));
      const std::string finished = kept.substr(kept.find("<FINISHED>="));
      EXPECT_EQ(finished.substr(finished.size() - 3), first + "\r\n") << kept;
    }
    TicksFor(20'000);
    EXPECT_EQ(started, c.runs);
    EXPECT_EQ(queue().state(), kQueueIdle);
    EXPECT_EQ(queue().passes_done(), c.passes_done);
    EXPECT_EQ(program_ends, ends + 1);
    EXPECT_FALSE(FileExists(progress));
  }
}

// Rows whose methods send INJECT to the autosampler on a real pseudo-terminal
// at the start of each run. The line goes away after row 1 (the adapter is
// pulled out): row 2's command cannot be sent, so its run is dropped, not
// acquired, saved or logged as row 2's sample, and the queue stops with a
// notice and a failed status; row 3 never starts.
TEST_F(AutosamplerQueueTest, ARowWhoseInjectCommandCannotBeSentIsNotAcquired) {
  test::PtyPair line;
  station.settings().WriteString("Serial", "COM5", line.path);
  test::WriteFileBytes(dir.File("INJECT.EVT"),
                       "<TYPE>=EVENT\nAUTOSAMPLER CONTROL \"INJECT\" AT 0\n");
  for (const char* name : {"A", "B", "C"}) {
    const std::string con = std::string(name) + ".CON";
    Con(con, std::string(name) + ".CHR");
    test::WriteFileBytes(dir.File(con), test::ReadFileBytes(dir.File(con)) +
                                            "<AUTOSAMPLER PORT>=5\n"
                                            "<CHANNEL 1 EVENT FILE>=INJECT.EVT\n"
                                            "<CHANNEL 1 POSTRUN ADD RESULTS LOG>=1\n"
                                            "<CHANNEL 1 POSTRUN LOG FILENAME>=RUNS.LOG\n");
    Row(con, std::string(name) + ".CHR");
  }
  queue().settings.delay = 10;
  host.set_unattended(true);
  ASSERT_TRUE(Begin());
  EXPECT_EQ(line.Read(), "INJECT\r\n");
  for (int i = 0; i < 200 && !Saved("A.RES"); ++i) TicksFor(250);
  ASSERT_TRUE(Saved("A.CHR"));
  ::close(line.master);  // the line is gone: writes and opens fail
  line.master = -1;
  TicksFor(30'000);

  // Row 2's run is dropped inside the tick that started it.
  EXPECT_THAT(started, ElementsAre("A.CHR"));
  for (const char* none : {"B.CHR", "B.RES", "C.CHR", "C.RES"}) EXPECT_FALSE(Saved(none)) << none;
  EXPECT_FALSE(station.channels()[0].running);
  EXPECT_EQ(queue().state(), kQueueIdle);
  EXPECT_TRUE(queue().start_failed());
  EXPECT_EQ(MessagesContaining("Row 2: the autosampler command could not be sent"), 1);
  EXPECT_EQ(program_ends, 1);
  const std::string log = test::ReadFileBytes(dir.File("RUNS.LOG"));
  EXPECT_NE(log.find("A.CHR"), std::string::npos) << log;
  EXPECT_EQ(log.find("B.CHR"), std::string::npos) << log;
}

// The printed queue: a title with the file's name and a line per row, new
// pages as the rows fill them.
TEST_F(AutosamplerQueueTest, PrintedQueueFillsPages) {
  for (int r = 1; r <= 150; ++r) Row(r == 2 ? "" : "M" + std::to_string(r) + ".CON", "D.CHR");
  view::DeviceCaps caps;
  caps.width = 2000;
  caps.height = 2810;
  caps.dpi_x = caps.dpi_y = 254;
  view::RecordingPrintDevice device(caps);
  PrintContext ctx = StationPrintContext(station);
  ASSERT_EQ(PrintQueue(ctx, device, queue(), dir.File("NIGHT.QUE")), PrintOutcome::Printed);
  const std::string all = [&] {
    std::string text;
    for (const std::string& op : device.ops) text += op + "\n";
    return text;
  }();
  EXPECT_THAT(all, HasSubstr("Autosampler queue: NIGHT.QUE"));
  EXPECT_THAT(all, HasSubstr(dir.File("M150.CON")));
  EXPECT_THAT(all, HasSubstr(" *\n"));
  EXPECT_GE(device.pages_started(), 2);
}

}  // namespace
}  // namespace corv
