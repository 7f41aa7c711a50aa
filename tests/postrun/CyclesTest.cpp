// Automatic restarts after post-run, on the fake clock with the real
// simulator driver.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acquisition/RunCommands.h"
#include "postrun/Postrun.h"
#include "tests/acquisition/SimulatorFixture.h"

namespace corv::test {
namespace {

using ::testing::ElementsAre;

// Couples the simulator's acquisition loop to the post-run code, so that a finished run can start
// the next one. The members are built in declaration order, and postrun comes last because it
// takes the other three.
class CyclesTest : public SimulatorFixture {
 protected:
  CyclesTest()
      : chromatograms{channels, host, ChromatogramOptions{}, ChromatogramHooks{}},
        results{channels, method, host, MeasureContext{}},
        postrun(channels, method, host, chromatograms, results) {
    postrun.last_files_path = dir.File("LASTFILE.KVO");
    method.overall.data_file_path = dir.path();
    method.overall.postrun_overwrite_protect = 0;
    InstallPostrunHooks(ctx, postrun);
    // Each run start records the name it was given.
    ctx.hooks.reset_alarms = [](int) {};
    WriteSimulatorSettings(Flat(0, 1000));
    SetUpChannels({0}, 10, 100);  // runs of 6 s
  }

  // Whole tick messages (the restart check runs there, after the tick).
  void TicksFor(int64_t ms) {
    // Advances in whole 250 ms ticks, rounding up: 6'500 gives 26 ticks.
    for (int64_t done = 0; done < ms; done += 250) {
      clock.Advance(250);
      HandleTickMessage(ctx);
    }
  }

  // Starts by hand, then lets the clock run; returns each run's data file.
  std::vector<std::string> RunsFor(int64_t ms) {
    std::vector<std::string> names;
    Initialize();
    EXPECT_TRUE(StartGroup(ctx, 0, true));
    names.push_back(channels[0].data_file.str());
    // Starts as true because the first run's name is already stored. A later name is added only
    // when a tick finds the channel running after one that found it idle.
    bool was_running = true;
    for (int64_t done = 0; done < ms; done += 250) {
      TicksFor(250);
      if (channels[0].running && !was_running) names.push_back(channels[0].data_file.str());
      was_running = channels[0].running;
    }
    return names;
  }

  ControlFile method;
  ChromatogramContext chromatograms;
  ResultsContext results;
  PostrunContext postrun;
};

TEST_F(CyclesTest, RepeatThreeGivesThreeRunsInAll) {
  Channel& c = channels[0];
  c.postrun_cycle = 1;
  c.postrun_cycle_time = 50;  // 3 s after the scheduled end
  c.postrun_repeat = 3;
  c.data_file = "R.CHR";
  c.postrun_autoincrement = 1;
  // A run of 6 s plus 3 s of waiting makes about 9 s per cycle, so 60 s has room for more than
  // three. The repeat count is what ends the series, and it includes the run started by hand.
  EXPECT_THAT(RunsFor(60'000), ElementsAre("R01.CHR", "R02.CHR", "R03.CHR"));
  EXPECT_EQ(c.postrun_remaining, 0);
  EXPECT_EQ(c.postrun_cycle_reference, 0);
}

TEST_F(CyclesTest, RestartWaitsForTheCycleTimeAfterTheScheduledEnd) {
  Channel& c = channels[0];
  c.postrun_cycle = 1;
  c.postrun_cycle_time = 100;  // 6 s
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  const int64_t start = c.run_start_clock;
  TicksFor(6'500);
  ASSERT_FALSE(c.running);
  // The reference is the scheduled end, 6 s after the start, not the moment the stop was noticed.
  // With 6 s of cycle time the restart is due near 12 s: still idle at 11.5 s, running by 13 s.
  EXPECT_EQ(c.postrun_cycle_reference, start + MilliMinutesToTicks(100));
  TicksFor(5'000);
  EXPECT_FALSE(c.running);
  TicksFor(1'500);
  EXPECT_TRUE(c.running);
  EXPECT_EQ(ctx.cycle_count[0], 1);
}

TEST_F(CyclesTest, RestartWaitsWhileThePrinterIsBusy) {
  Channel& c = channels[0];
  c.postrun_cycle = 1;
  c.postrun_cycle_time = 50;
  bool printing = true;
  ctx.hooks.printer_busy = [&] { return printing; };
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  // The restart was due at about 9 s, so at 12 s only the printer is holding it back. It is
  // postponed, not dropped, and follows soon after the printer is free.
  TicksFor(12'000);
  EXPECT_FALSE(c.running);
  printing = false;
  TicksFor(500);
  EXPECT_TRUE(c.running);
}

TEST_F(CyclesTest, FileNameListGoesRoundWithRestarts) {
  Channel& c = channels[0];
  c.postrun_cycle = 1;
  c.postrun_cycle_time = 20;
  c.postrun_repeat = 0;  // no limit
  c.postrun_use_filename_list = 1;
  c.postrun_filename_list = "FIRST.CHR|SECOND.CHR|THIRD.CHR";
  // 20 thousandths of a minute are 1.2 s, so a cycle takes about 7.2 s and the fourth start falls
  // near 22 s. That start shows the list wrapping to its first name.
  const std::vector<std::string> names = RunsFor(30'000);
  ASSERT_GE(names.size(), 4u);
  EXPECT_THAT(std::vector<std::string>(names.begin(), names.begin() + 4),
              ElementsAre("FIRST.CHR", "SECOND.CHR", "THIRD.CHR", "FIRST.CHR"));
}

TEST_F(CyclesTest, NoRestartWhileAnyChannelIsInItsPostrun) {
  Channel& c = channels[0];
  c.postrun_cycle = 1;
  c.postrun_cycle_time = 10;
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  // At 6.5 s the run is over but the restart, due at 6.6 s, has not happened yet. This leaves a
  // moment to mark channel index 4 busy, which must hold back index 0.
  TicksFor(6'500);
  ASSERT_FALSE(c.running);
  channels[4].postrun_busy = 1;
  TicksFor(5'000);
  EXPECT_FALSE(c.running);
  channels[4].postrun_busy = 0;
  TicksFor(250);
  EXPECT_TRUE(c.running);
}

TEST_F(CyclesTest, PostrunCommandRunsEveryChannelOnce) {
  std::vector<int> seen;
  postrun.hooks.send_wits = [&](int k) { seen.push_back(k); };
  // The fixture set up only channel index 0, yet the command visits all six in order.
  EXPECT_TRUE(RunCommand(ctx, command::kPostrunAllChannels));
  EXPECT_THAT(seen, ElementsAre(0, 1, 2, 3, 4, 5));
}

}  // namespace
}  // namespace corv::test
