// Runs driven by the fake clock through the real simulator library.

#include "acquisition/RunControl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "acquisition/RunCommands.h"
#include "core/Messages.h"
#include "core/TimeBase.h"
#include "tests/acquisition/SimulatorFixture.h"

namespace corv::test {
namespace {

using ::testing::HasSubstr;

class RunControlTest : public SimulatorFixture {
 protected:
  RunControlTest() {
    // Records the channels handed to post-run processing in order. Tests that need another
    // reaction replace this hook.
    ctx.hooks.run_postrun = [this](int k) { postrun.push_back(k); };
  }
  int RunStatus(int group) const {
    // Minus one means that the group's status was never written, which the refusal tests tell
    // apart from a written 0.
    return settings.ReadInt("RunStatus", "Group" + std::to_string(group), -1);
  }
  std::vector<int> postrun;
};

TEST_F(RunControlTest, RunEndsOnTheTickAfterItsBufferIsFull) {
  WriteSimulatorSettings(Flat(0, 5000));
  SetUpChannels({0}, 10, 100);  // 100 milli-minutes at 10 Hz: 60 samples
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  EXPECT_EQ(RunStatus(0), 1);
  EXPECT_EQ(channels[0].capacity, 60);
  // 6000 ms are 24 ticks of 250 ms. The last of them stores sample 60, and since the run-end step
  // comes before storing within a tick, only tick 25 sees the full buffer.
  RunFor(6000);
  // Full now, but the run ends at the next tick's run-end step.
  EXPECT_EQ(channels[0].sample_count, 60);
  RunFor(250);
  EXPECT_FALSE(channels[0].running);
  EXPECT_EQ(RunStatus(0), 0);
  EXPECT_EQ(Stored(0), std::vector<Sample>(60, 5000));
  // Post-run processing takes every channel of the group, also those that did not run.
  EXPECT_EQ(postrun, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_THAT(Log(), HasSubstr("set_run_status 1 0\n"));
  EXPECT_THAT(Log(), HasSubstr("set_run_status 0 0\n"));
  // Readings after the end are not stored.
  RunFor(1000);
  EXPECT_EQ(channels[0].sample_count, 60);
}

// The start must check every active channel before it changes anything. Channel 1 is good in all
// cases, so a check made channel by channel during the start would already have set it running.
TEST_F(RunControlTest, ChannelWithoutRunLengthRefusesTheStart) {
  struct Case {
    const char* name;
    int run_length_ch2;  // milli-minutes; channel 1 has a good one
    bool from_incremental_file;
  };
  const std::vector<Case> cases = {
      {"zero", 0, false},
      {"negative", -5000, false},
      {"shorter than one sample (0.06 s at 10 Hz)", 1, false},
      {"set by the incremental control file", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    channels.Reset();
    SetUpChannels({0, 1}, 10, 1000);
    EventEntry relay;
    relay.kind = kRelayOnA;
    // This event is due at time 0 and would switch relay A if the start got as far as executing
    // events.
    ASSERT_TRUE(InsertEvent(channels[0], relay));
    if (c.from_incremental_file) {
      settings.WriteString("Run", "IncrementalControlFilename", "NEXT.CON");
      // The length becomes bad only while the start is loading this file, so the check has to come
      // after the load.
      ctx.hooks.load_incremental_control_file = [&](const std::string&) {
        channels[1].run_length = c.run_length_ch2;
      };
    } else {
      channels[1].run_length = c.run_length_ch2;
    }
    Initialize();
    // Drops what initialising reported, so the comparison below sees only the messages of the
    // refused start.
    host.Clear();
    const std::string log_before = Log();
    EXPECT_FALSE(StartGroup(ctx, 0, true));
    // Messages count channels from 1, so channels[1] is named as channel 2.
    EXPECT_EQ(host.Messages(), (std::vector<std::string>{"Channel 2 has no run length"}));
    EXPECT_EQ(host.CallsOf(HostCallKind::Warn).size(), 1u);
    EXPECT_FALSE(channels[0].running);
    EXPECT_FALSE(channels[1].running);
    EXPECT_EQ(channels[0].relays[0], 0);  // no event ran
    EXPECT_EQ(RunStatus(0), -1);
    // The search begins where the log ended before the start, which leaves out anything
    // initialising told the driver.
    EXPECT_EQ(Log().find("set_run_status", log_before.size()), std::string::npos);
    // Nothing runs later either: no empty run reaches post-run.
    RunFor(500);
    EXPECT_TRUE(postrun.empty());
    settings.WriteString("Run", "IncrementalControlFilename", "");
    // The hook refers to this case's data, so it is removed together with its setting before
    // another case runs.
    ctx.hooks.load_incremental_control_file = nullptr;
  }
}

TEST_F(RunControlTest, StartRefusalsChangeNothing) {
  struct Case {
    const char* name;
    std::vector<int> group_of;  // group of channels 1..6
    std::vector<int> active;
    int start_group;
    bool already_running;
    int message;
  };
  const std::vector<Case> cases = {
      {"no channel assigned", {0, 0, 0, 0, 0, 0}, {0}, 2, false, msg::kNoChannelsInGroup},
      {"assigned but inactive", {0, 2, 2, 0, 0, 0}, {0}, 2, false, msg::kNoActiveChannelsInGroup},
      {"already running", {0, 0, 0, 0, 0, 0}, {0, 1}, 0, true, msg::kGroupAlreadyRunning},
      {"group out of range", {0, 0, 0, 0, 0, 0}, {0}, 7, false, msg::kNoChannelsInGroup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    channels.Reset();
    SetUpChannels(c.active, 10, 1000);
    for (int k = 0; k < kChannelCount; ++k) channels[k].group = c.group_of[static_cast<size_t>(k)];
    Initialize();
    // Leaves channels[0] running and channels[1] idle in the same group. One running channel is
    // enough to refuse the start, and the idle one must not be pulled in.
    if (c.already_running) {
      ASSERT_TRUE(StartGroup(ctx, 0, true));
      StopGroup(ctx, 0, false);
      // One channel of the group still runs (as after a failed start of the other).
      ASSERT_TRUE(StartGroup(ctx, 0, true));
      channels[1].running = 0;
    }
    // A marker that no start or stop would write: if it is still there afterwards, the refused
    // start did not touch the status.
    settings.WriteString("RunStatus", "Group" + std::to_string(c.start_group), "x");
    host.Clear();
    // Together with the check below this shows that the idle channel was not stamped with a new
    // start time.
    const int64_t start_clock = channels[1].run_start_clock;
    EXPECT_FALSE(StartGroup(ctx, c.start_group, true));
    EXPECT_EQ(host.Messages(), (std::vector<std::string>{LookupString(c.message)}));
    EXPECT_EQ(host.CallsOf(HostCallKind::Warn).size(), 1u);
    EXPECT_EQ(settings.ReadString("RunStatus", "Group" + std::to_string(c.start_group), "", 9),
              "x");
    EXPECT_EQ(channels[1].running, 0);
    EXPECT_EQ(channels[1].run_start_clock, start_clock);
    // Ends the run that the "already running" case leaves behind; in the other cases no channel
    // runs.
    StopGroup(ctx, 0, false);
  }
}

TEST_F(RunControlTest, StartExecutesTimeZeroEventsAndStampsTheRun) {
  SetUpChannels({0, 1}, 10, 1000);
  EventEntry relay_c;
  relay_c.kind = kRelayOnA + 2;
  ASSERT_TRUE(InsertEvent(channels[1], relay_c));
  EventEntry later;
  later.kind = kRelayOnA + 3;
  later.time = 50;
  ASSERT_TRUE(InsertEvent(channels[1], later));
  // A fixed date makes the stamp comparable. tm_year counts from 1900 and tm_mon from 0, so 124
  // and 1 must come out as 2024 and 2.
  ctx.hooks.local_time = [] {
    std::tm t{};
    t.tm_year = 124, t.tm_mon = 1, t.tm_mday = 29, t.tm_hour = 13, t.tm_min = 5, t.tm_sec = 7;
    return t;
  };
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  const Channel& ch = channels[1];
  // The clock does not move during the start, so both channels of the group carry exactly the same
  // start time.
  EXPECT_EQ(ch.run_start_clock, ReadClock(ctx));
  EXPECT_EQ(ch.run_start_clock, channels[0].run_start_clock);
  EXPECT_EQ((std::vector<int>{ch.run_year, ch.run_month, ch.run_day, ch.run_hour, ch.run_minute,
                              ch.run_second}),
            (std::vector<int>{2024, 2, 29, 13, 5, 7}));
  EXPECT_EQ(ch.sample_interval, 1);  // 1000 / 600, truncated
  // The event belongs to channels[1], yet the relay state is looked up in channels[0]. Relay state
  // is not kept separately with the channel whose event switched it.
  EXPECT_EQ(channels[0].relays[2], 1);
  EXPECT_EQ(channels[0].relays[3], 0);
  EXPECT_THAT(Log(), HasSubstr("switch_relay 2 1\n"));
  // The later event runs with the first reading stored after its time.
  RunFor(3500);
  EXPECT_EQ(channels[0].relays[3], 1);
}

// The last argument of StartGroup tells a new start from a repeat. A new start loads the repeat
// count of 3 and takes off this run, leaving 2; each repeat takes off one more and raises the
// cycle count, down to 0 at cycle 2.
TEST_F(RunControlTest, RepeatCountAndCycleCountFollowTheKindOfStart) {
  SetUpChannels({0}, 10, 1000);
  channels[0].postrun_repeat = 3;
  int queue_resets = 0;
  ctx.hooks.reset_queue = [&] { ++queue_resets; };
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  EXPECT_EQ(channels[0].postrun_remaining, 2);  // loaded from the repeat, less this run
  EXPECT_EQ(queue_resets, 1);
  StopGroup(ctx, 0, true);
  ASSERT_TRUE(StartGroup(ctx, 0, false));
  ASSERT_EQ(ctx.cycle_count[0], 1);
  EXPECT_EQ(channels[0].postrun_remaining, 1);
  StopGroup(ctx, 0, true);
  ASSERT_TRUE(StartGroup(ctx, 0, false));
  EXPECT_EQ(ctx.cycle_count[0], 2);
  EXPECT_EQ(channels[0].postrun_remaining, 0);
}

TEST_F(RunControlTest, StopResetsTheChannelAndEndsTheQueueWithoutPostrun) {
  SetUpChannels({0}, 10, 1000);
  std::vector<std::pair<int, int32_t>> outputs;
  int queue_ends = 0;
  ctx.hooks.send_output = [&](int k, int32_t t) { outputs.emplace_back(k, t); };
  ctx.hooks.end_queue_mode = [&] { ++queue_ends; };
  ctx.hooks.current_control_file = [] { return std::string("METHOD.CON"); };
  ctx.hooks.reset_relays_at_end = [] { return true; };
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  // These three are set away from their resting values, so the checks after the stop prove a reset
  // and not just an untouched default.
  channels[0].inverted = 1;
  channels[0].output_muted = 1;
  channels[0].relays[4] = 1;
  RunFor(1000);
  StopGroup(ctx, 0, false);
  const Channel& ch = channels[0];
  EXPECT_EQ(ch.running, 0);
  EXPECT_EQ(ch.run_stop_clock, ReadClock(ctx));
  EXPECT_EQ(ch.inverted, 0);
  EXPECT_EQ(ch.output_muted, 0);
  EXPECT_EQ(ch.relays[4], 0);
  EXPECT_EQ(ch.control_file, "METHOD.CON");
  // Exactly one output is sent for the stopped channel, with the value 0.
  EXPECT_EQ(outputs, (std::vector<std::pair<int, int32_t>>{{0, 0}}));
  EXPECT_EQ(queue_ends, 1);
  EXPECT_TRUE(postrun.empty());
  EXPECT_GT(ch.sample_count, 0);  // the data stays for display and integration
  // Stopping a group that does not run only writes its status.
  StopGroup(ctx, 0, false);
  EXPECT_EQ(queue_ends, 1);
}

TEST_F(RunControlTest, RunStatusIsClearedOnlyOncePostrunHasEnded) {
  SetUpChannels({0}, 10, 100);  // 6 s runs
  std::vector<int> status_during_postrun;
  // Reads the status from inside post-run processing, the only moment at which a status cleared
  // too early would show.
  ctx.hooks.run_postrun = [&](int) { status_during_postrun.push_back(RunStatus(0)); };
  Initialize();
  // The end of a run and the stop command alike.
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  RunFor(6250);
  ASSERT_FALSE(channels[0].running);
  EXPECT_EQ(RunStatus(0), 0);
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  EXPECT_TRUE(RunCommand(ctx, command::kStopPostrunGroup0));
  EXPECT_EQ(RunStatus(0), 0);
  // Two ended runs with six post-run channels each give 12 readings, and the status must still be
  // 1 in all of them.
  EXPECT_EQ(status_during_postrun, std::vector<int>(12, 1));

  // Another channel's post-run sequence is in progress: ours waits behind it,
  // and so does the "0".
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  // A busy channel anywhere delays the post-run of this group. The stop returns at once and leaves
  // the rest to later ticks, which is why the status is still 1.
  channels[4].postrun_busy = 1;
  StopGroup(ctx, 0, true);
  EXPECT_EQ(RunStatus(0), 1);
  StopGroup(ctx, 0, false);  // nothing runs: the status still waits
  RunFor(1000);
  EXPECT_EQ(RunStatus(0), 1);
  channels[4].postrun_busy = 0;
  // One tick after the other sequence has ended is enough to finish the waiting post-run and write
  // the 0.
  RunFor(250);
  EXPECT_EQ(RunStatus(0), 0);
}

TEST_F(RunControlTest, GroupStartedAgainDuringPostrunKeepsItsRunStatus) {
  SetUpChannels({0}, 10, 1000);
  bool restart = true;
  // As a remote start taken by the tick while a post-run notice is up.
  ctx.hooks.run_postrun = [&](int) {
    // The exchange lets only the first post-run call start the group. The calls for the remaining
    // channels follow while the group is running again.
    if (std::exchange(restart, false)) StartGroup(ctx, 0, true);
  };
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  StopGroup(ctx, 0, true);
  EXPECT_TRUE(channels[0].running);
  // The stop that is still finishing must notice the new run and leave out its own 0, or the
  // status would deny a run that is in progress.
  EXPECT_EQ(RunStatus(0), 1);
  RunFor(1000);
  EXPECT_EQ(RunStatus(0), 1);
}

TEST_F(RunControlTest, ClearGroupIsRefusedDuringItsRun) {
  SetUpChannels({0, 1}, 10, 1000);
  // Moves this channel out of group 0, so that the run and the clearing concern channels[0].
  channels[1].group = 1;
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  RunFor(1000);
  EXPECT_FALSE(ClearGroup(ctx, 0));
  EXPECT_EQ(host.Messages().back(), "Cannot clear group during run");
  EXPECT_GT(channels[0].sample_count, 0);
  StopGroup(ctx, 0, false);
  EXPECT_TRUE(ClearGroup(ctx, 0));
  // Clearing releases the sample buffer itself, unlike a stop, which keeps the data.
  EXPECT_EQ(channels[0].capacity, 0);
  EXPECT_TRUE(channels[0].samples.empty());
}

TEST_F(RunControlTest, StartUpResumesGroupsZeroAndOneOnly) {
  struct Case {
    const char* name;
    bool queue_active;
    std::vector<int> expect_running;  // of channels 1..3 in groups 0..2
  };
  for (const Case& c :
       std::vector<Case>{{"no queue", false, {1, 1, 0}}, {"queue active", true, {0, 1, 0}}}) {
    SCOPED_TRACE(c.name);
    channels.Reset();
    SetUpChannels({0, 1, 2}, 10, 1000);
    for (int k = 0; k < 3; ++k) channels[k].group = k;
    for (int g = 0; g < 3; ++g) settings.WriteString("RunStatus", "Group" + std::to_string(g), "1");
    ctx.hooks.queue_state = [&] { return c.queue_active ? 1 : 0; };
    Initialize();
    ResumeRuns(ctx);
    EXPECT_EQ((std::vector<int>{channels[0].running, channels[1].running, channels[2].running}),
              c.expect_running);
    // Exit stops the runs, so the next start-up resumes none of them.
    ShutDownAcquisition(ctx);
    // Group 0 must read 0 in the queue case too, although it was not resumed there.
    for (int g = 0; g < 2; ++g) EXPECT_EQ(RunStatus(g), 0) << g;
    // Shutting down also unloads the driver, so the next case initialises it from the beginning.
    EXPECT_FALSE(driver.loaded());
  }
}

TEST_F(RunControlTest, ExitClearsTheStatusOfEveryRunningGroup) {
  SetUpChannels({0, 3}, 10, 1000);
  channels[3].group = 3;
  Initialize();
  // Group 3 is not among those resumed at start-up, but exit has to clear its status all the same.
  ASSERT_TRUE(StartGroup(ctx, 3, true));
  EXPECT_EQ(RunStatus(3), 1);
  ShutDownAcquisition(ctx);
  EXPECT_EQ(RunStatus(3), 0);
  EXPECT_EQ(RunStatus(2), -1);  // never ran: not written
}

TEST_F(RunControlTest, RemoteStartIsIgnoredForAboutASecondAfterAStop) {
  SetUpChannels({0}, 10, 1000);
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  RunFor(2000);
  // A pulse during the run is consumed by the stop, so it does not restart the group.
  WriteFileBytes(TriggerPath(), "0");
  RunFor(250);
  StopGroup(ctx, 0, false);
  // Long enough for the dead time to pass, so a pulse that had been kept would start the group
  // here.
  RunFor(3000);
  EXPECT_FALSE(channels[0].running);

  // A pulse right after the stop is not taken, neither now nor once the dead
  // time is over.
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  RunFor(1000);
  StopGroup(ctx, 0, false);
  WriteFileBytes(TriggerPath(), "0");
  RunFor(1000);  // 18 ticks of the run clock after the stop
  EXPECT_FALSE(channels[0].running);
  EXPECT_FALSE(std::filesystem::exists(TriggerPath()));  // the driver was asked
  // The pulse was read during the dead time and dropped, not postponed, so nothing starts once
  // that time is over.
  RunFor(3000);
  EXPECT_FALSE(channels[0].running);
  // After the dead time a pulse starts the group at the next tick.
  WriteFileBytes(TriggerPath(), "0");
  RunFor(250);
  EXPECT_TRUE(channels[0].running);
  EXPECT_EQ(ctx.remote_start_text[0], '1');
}

TEST_F(RunControlTest, RemoteStartWithinASecondOfTheProgramStartIsDiscarded) {
  clock.Set(0);  // the run clock counts from the program's start
  SetUpChannels({0}, 10, 1000);
  WriteFileBytes(TriggerPath(), "0");
  Initialize();
  // The three ticks stay within the first second of the run clock. The pulse is read and thrown
  // away there, just as after a stop.
  RunFor(750);
  EXPECT_FALSE(channels[0].running);
  EXPECT_FALSE(std::filesystem::exists(TriggerPath()));
  RunFor(3000);
  EXPECT_FALSE(channels[0].running);
}

TEST_F(RunControlTest, RemoteStartTakesOnlyChannelsThatAllowIt) {
  SetUpChannels({0, 1}, 10, 1000);
  channels[0].remote_start = 0;
  channels[1].group = 1;
  Initialize();
  // One pulse for both groups. Channel 0 does not allow remote starts, so only the channel in
  // group 1 runs.
  WriteFileBytes(TriggerPath(), "01");
  RunFor(250);
  EXPECT_FALSE(channels[0].running);
  EXPECT_TRUE(channels[1].running);
}

TEST_F(RunControlTest, QueueWaitingForRemoteStartStartsChannelOnesGroup) {
  SetUpChannels({0}, 10, 1000);
  // State 2 is the queue waiting for a remote start; taking the pulse sets it to 1.
  int wait_state = 2;
  ctx.hooks.queue_state = [] { return 1; };
  ctx.hooks.queue_wait_state = [&] { return wait_state; };
  ctx.hooks.set_queue_wait_state = [&](int s) { wait_state = s; };
  Initialize();
  // True means that the command number is known, not that a run began, so the running flag has to
  // be checked separately.
  EXPECT_TRUE(RunCommand(ctx, command::kRunGroup0));  // refused in queue mode
  EXPECT_FALSE(channels[0].running);
  // The file names no group here, because a waiting queue starts the group of channel 1 whatever
  // the pulse says.
  WriteFileBytes(TriggerPath(), "");
  RunFor(250);
  EXPECT_TRUE(channels[0].running);
  EXPECT_EQ(wait_state, 1);
}

TEST_F(RunControlTest, StopCommandReintegratesTheGroup) {
  SetUpChannels({0, 1}, 10, 1000);
  channels[1].group = 1;
  std::vector<int> reintegrated;
  ctx.hooks.reintegrate = [&](int k) { reintegrated.push_back(k); };
  Initialize();
  EXPECT_TRUE(RunCommand(ctx, command::kRunGroup0));
  EXPECT_TRUE(channels[0].running);
  RunFor(500);
  EXPECT_TRUE(RunCommand(ctx, command::kStopGroup0));
  EXPECT_FALSE(channels[0].running);
  // Channel 1 was moved to group 1 and is left out. The others belong to group 0 and are taken
  // even though they are not active.
  EXPECT_EQ(reintegrated, (std::vector<int>{0, 2, 3, 4, 5}));
  EXPECT_TRUE(postrun.empty());
  EXPECT_TRUE(RunCommand(ctx, command::kRunGroup1));
  EXPECT_TRUE(RunCommand(ctx, command::kStopPostrunGroup1));
  EXPECT_EQ(postrun, (std::vector<int>{1}));
  // An unknown command number returns false, which leaves it to the caller.
  EXPECT_FALSE(RunCommand(ctx, 1234));
}

TEST_F(RunControlTest, RunningChannelsAreReintegratedOnceAMinute) {
  // 5000 milli-minutes are 5 minutes, so the run does not end within the 122 s this test covers.
  SetUpChannels({0}, 10, 5000);
  channels[0].integrate = 1;
  int count = 0;
  ctx.hooks.reintegrate = [&](int) { ++count; };
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  RunFor(59000);
  EXPECT_EQ(count, 0);
  // The total is now 61 s, just past the first minute. The next steps bring it to 119 s, still in
  // the second minute, and then to 122 s.
  RunFor(2000);
  EXPECT_EQ(count, 1);
  RunFor(58000);
  EXPECT_EQ(count, 1);
  RunFor(3000);
  EXPECT_EQ(count, 2);
}

TEST_F(RunControlTest, FailedAllocationAbandonsTheStart) {
  SetUpChannels({0, 1}, 100, 1000);  // 6000 samples each
  Initialize();
  // The limit is not part of the fixture. It is put back before the remaining checks, so that
  // later tests can allocate again.
  const int64_t limit = SampleAllocationLimit();
  SetSampleAllocationLimit(100);
  // 6000 samples against a limit of 100 makes the first channel fail, and the start gives up
  // before any channel runs or a status is written.
  EXPECT_FALSE(StartGroup(ctx, 0, true));
  SetSampleAllocationLimit(limit);
  EXPECT_EQ(host.Messages().back(), "Not enough memory for channel 1");
  EXPECT_FALSE(channels[0].running);
  EXPECT_FALSE(channels[1].running);
  EXPECT_EQ(RunStatus(0), -1);
}

TEST_F(RunControlTest, DataFileNamesAreAssignedOutsideTheQueueAndProtectedInIt) {
  struct Case {
    const char* name;
    bool queue, exists, protect;
    std::vector<std::string> expected;
  };
  // Outside the queue a name is assigned whether or not the file exists. In the queue the name is
  // moved on only when protection is on and the file exists; otherwise it stays as it is.
  const std::vector<Case> cases = {
      {"by hand", false, true, true, {"assign"}},
      {"queue, protected, new file", true, false, true, {}},
      {"queue, protected, file exists", true, true, true, {"advance"}},
      {"queue, unprotected, file exists", true, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    channels.Reset();
    SetUpChannels({0}, 10, 1000);
    std::vector<std::string> calls;
    ctx.hooks.queue_state = [&] { return c.queue ? 1 : 0; };
    ctx.hooks.assign_run_file_name = [&](int) { calls.push_back("assign"); };
    ctx.hooks.advance_file_name = [&](int) { calls.push_back("advance"); };
    ctx.hooks.data_file_exists = [&](int) { return c.exists; };
    ctx.hooks.overwrite_protect = [&] { return c.protect; };
    Initialize();
    ASSERT_TRUE(StartGroup(ctx, 0, true));
    EXPECT_EQ(calls, c.expected);
    StopGroup(ctx, 0, false);
  }
}

// The file is loaded while the channel is still idle, because it can change settings that the
// start goes on to use. The alarms are reset afterwards, for the active channel only.
TEST_F(RunControlTest, StartLoadsTheIncrementalControlFileFirst) {
  SetUpChannels({0}, 10, 1000);
  settings.WriteString("Run", "IncrementalControlFilename", "NEXT.CON");
  std::vector<std::string> order;
  ctx.hooks.load_incremental_control_file = [&](const std::string& name) {
    order.push_back("load " + name + (channels[0].running ? " running" : " idle"));
  };
  ctx.hooks.reset_alarms = [&](int k) { order.push_back("alarms " + std::to_string(k)); };
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  EXPECT_EQ(order, (std::vector<std::string>{"load NEXT.CON idle", "alarms 0"}));
}

TEST_F(RunControlTest, TickMessageRunsItsStepsInOrder) {
  SetUpChannels({0}, 10, 1000);
  std::vector<std::string> steps;
  int queue = 0;
  ctx.hooks.queue_state = [&] { return queue; };
  ctx.hooks.update_readouts = [&] { steps.push_back("readouts"); };
  ctx.hooks.extend_traces = [&] { steps.push_back("traces"); };
  ctx.hooks.check_alarms = [&](int k) { steps.push_back("alarms " + std::to_string(k)); };
  ctx.hooks.serve_pipe_request = [&] { steps.push_back("pipe"); };
  ctx.hooks.queue_step = [&] { steps.push_back("queue"); };
  ctx.hooks.check_cycles = [&] { steps.push_back("cycles"); };
  ctx.hooks.alarm_flash_step = [&] { steps.push_back("flash"); };
  ctx.hooks.output_tick = [&] { steps.push_back("output"); };
  Initialize();
  // Forgets steps recorded during initialising, so the list holds exactly one tick.
  steps.clear();
  HandleTickMessage(ctx);
  // With no run there are no traces to extend and no alarms to check.
  EXPECT_EQ(steps, (std::vector<std::string>{"readouts", "pipe", "cycles", "flash"}));
  steps.clear();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  // Gives the tick a quarter of a second of new readings to work with.
  clock.Advance(250);
  queue = 1;
  HandleTickMessage(ctx);
  HandleOutputMessage(ctx);
  // With an active queue the queue step takes the place of the cycle check. The output step comes
  // last because a message of its own triggers it, not the tick.
  EXPECT_EQ(steps, (std::vector<std::string>{"traces", "readouts", "alarms 0", "pipe", "queue",
                                             "flash", "output"}));
}

TEST_F(RunControlTest, PeriodicReintegrationFindsTheSimulatedPeaks) {
  SetUpChannels({0}, 10, 5000);
  channels[0].integrate = 1;
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  // One second past the minute mark, so the periodic integration has run once. No hook replaces it
  // here, so the peaks come from the real integration of the simulator's signal.
  RunFor(61000);
  // The default signal has its first peak at half a minute.
  EXPECT_FALSE(channels[0].peak_results.empty());
}

}  // namespace
}  // namespace corv::test
