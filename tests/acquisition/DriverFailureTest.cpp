// A driver that stops working during a run: the notice, the retry after its
// countdown, and giving up.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "acquisition/AcquisitionEngine.h"
#include "acquisition/RunControl.h"
#include "core/Messages.h"
#include "tests/acquisition/SimulatorFixture.h"

namespace corv::test {
namespace {

class DriverFailureTest : public SimulatorFixture {
 protected:
  DriverFailureTest() {
    ctx.hooks.run_postrun = [this](int k) { postrun.push_back(k); };
    WriteSimulatorSettings(Flat(0, 2500));
    SetUpChannels({0, 1}, 10, 2000);
  }

  std::vector<HostCall> Notices() const { return host.CallsOf(HostCallKind::Notice); }
  void Fail() { WriteFileBytes(FailPath(), ""); }
  void Heal() { std::filesystem::remove(FailPath()); }

  std::vector<int> postrun;
};

TEST_F(DriverFailureTest, RetriesWhenTheCountdownRunsOutAndCatchesUp) {
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  RunFor(1000);
  ASSERT_EQ(channels[0].sample_count, 10);
  Fail();
  RunFor(250);
  ASSERT_EQ(Notices().size(), 1u);
  EXPECT_EQ(Notices()[0].text, "Acquisition system is not functioning");
  EXPECT_EQ(Notices()[0].number, 15);
  EXPECT_FALSE(channels[0].acquiring);
  EXPECT_TRUE(channels[0].running);
  // The host came back at once; the retry waits for the countdown on the clock,
  // and meanwhile the driver is not called.
  Heal();
  const std::string log_before = Log();
  RunFor(14500);
  EXPECT_EQ(Log(), log_before);
  EXPECT_FALSE(channels[0].acquiring);
  EXPECT_EQ(channels[0].sample_count, 10);
  RunFor(750);
  EXPECT_TRUE(channels[0].acquiring);
  EXPECT_TRUE(channels[1].acquiring);
  EXPECT_EQ(Notices().size(), 1u);
  EXPECT_NE(Log().find("init port", log_before.size()), std::string::npos);
  // The gap is filled with the last reading, up to the time the clock says.
  const int64_t elapsed = TicksToMilliMinutes(ReadClock(ctx) - channels[0].run_start_clock);
  EXPECT_EQ(channels[0].sample_count, channels.MmToSamples(elapsed));
  EXPECT_EQ(Stored(0), std::vector<Sample>(static_cast<size_t>(channels[0].sample_count), 2500));
  EXPECT_TRUE(postrun.empty());
}

TEST_F(DriverFailureTest, ShowsTheNoticeAgainWhileTheDriverCannotStart) {
  Initialize();
  Fail();
  WriteSimulatorSettings(Flat(0, 2500) + "[Simulator]\nFailInit=1\n");
  RunFor(250);
  Heal();
  RunFor(15250);
  EXPECT_EQ(Notices().size(), 2u);
  EXPECT_FALSE(channels[0].acquiring);
  WriteSimulatorSettings(Flat(0, 2500));
  RunFor(15250);
  EXPECT_EQ(Notices().size(), 2u);
  EXPECT_TRUE(channels[0].acquiring);
}

TEST_F(DriverFailureTest, OkStopsRetryingAndEndsTheRunWithPostrun) {
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  RunFor(1000);
  Fail();
  host.ScriptAnswer(Answer::Ok);
  RunFor(250);
  EXPECT_FALSE(channels[0].running);
  EXPECT_EQ(postrun, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(settings.ReadInt("RunStatus", "Group0", -1), 0);
  Heal();
  RunFor(60000);
  EXPECT_FALSE(channels[0].acquiring);
  EXPECT_EQ(Notices().size(), 1u);
  // The user's re-initialise brings the channels back.
  EXPECT_TRUE(Reinitialize(ctx));
  EXPECT_TRUE(channels[0].acquiring);
}

TEST_F(DriverFailureTest, SettingsChangeReinitialisesAndResetsTheChannels) {
  Initialize();
  channels[0].zero_offset = 77;
  channels[0].inverted = 1;
  channels[0].autorange_state = 1;
  channels[0].relays[1] = 1;
  EventEntry relay;
  relay.kind = kRelayOnA + 5;
  ASSERT_TRUE(InsertEvent(channels[0], relay));
  ASSERT_TRUE(ReinitializeAfterSettings(ctx));
  EXPECT_EQ(channels[0].zero_offset, 0);
  EXPECT_EQ(channels[0].inverted, 0);
  EXPECT_EQ(channels[0].autorange_state, 0);
  EXPECT_EQ(channels[0].relays[1], 0);
  EXPECT_EQ(channels[0].relays[5], 1);                  // the event due at time 0
  EXPECT_NE(Log().find("close\n"), std::string::npos);  // the library was forgotten first
  EXPECT_NE(Log().find("clear_relays\n"), std::string::npos);

  settings.WriteString("Ostrand", "AutoInit", "0");
  const std::string log_before = Log();
  EXPECT_FALSE(ReinitializeAfterSettings(ctx));
  EXPECT_EQ(Log(), log_before);
}

TEST_F(DriverFailureTest, SettingsChangeThatCannotStartTheDriver) {
  Initialize();
  WriteSimulatorSettings("[Simulator]\nFailInit=1\n");
  // The user gives up.
  host.ScriptAnswer(Answer::Ok);
  EXPECT_FALSE(ReinitializeAfterSettings(ctx));
  EXPECT_FALSE(channels[0].acquiring);
  EXPECT_EQ(Notices().size(), 1u);
  // Without an active channel there is nothing to tell.
  for (Channel& ch : channels) ch.active = 0;
  EXPECT_FALSE(ReinitializeAfterSettings(ctx));
  EXPECT_EQ(Notices().size(), 1u);
  // The countdown runs out: the tick retries once it is over.
  channels[0].active = 1;
  EXPECT_FALSE(ReinitializeAfterSettings(ctx));
  EXPECT_EQ(Notices().size(), 2u);
  channels[0].zero_offset = 5;
  WriteSimulatorSettings(Flat(0, 2500));
  RunFor(15250);
  EXPECT_TRUE(channels[0].acquiring);
  EXPECT_EQ(channels[0].zero_offset, 0);
}

}  // namespace
}  // namespace corv::test
