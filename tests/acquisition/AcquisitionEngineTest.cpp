// The tick and the per-reading work, driven by the fake clock through the real
// simulator library.

#include "acquisition/AcquisitionEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "acquisition/Zeroing.h"
#include "core/TimeBase.h"
#include "tests/acquisition/SimulatorFixture.h"

namespace corv::test {
namespace {

using ::testing::Each;
using ::testing::Eq;
using ::testing::HasSubstr;

using AcquisitionEngineTest = SimulatorFixture;

// The per-reading conditioning, one reading at a time.
TEST_F(AcquisitionEngineTest, ReadingsAreConditionedInOrder) {
  // `last_raw_value` is taken after sign and offset but before absorbance and muting. Absorbance
  // is minus log10 of the signal in volts plus the reference, kept in millionths: 100000 uV is 0.1
  // V, giving 1, and a reference of 0.25 makes it 1250000. Inverted and reversed cancel each
  // other. Sums and negations that leave the 32-bit range stop at its limit instead of wrapping.
  struct Case {
    const char* name;
    int32_t raw;
    int32_t zero_offset;
    bool inverted, reverse, absorbance, muted;
    double reference;
    int32_t last_raw, last_value;
  };
  const std::vector<Case> cases = {
      {"plain", 1234, 0, false, false, false, false, 0, 1234, 1234},
      {"offset", 1234, -234, false, false, false, false, 0, 1000, 1000},
      {"inverted", 1234, 0, true, false, false, false, 0, -1234, -1234},
      {"inverted and reversed", 1234, 10, true, true, false, false, 0, 1244, 1244},
      {"muted keeps the raw value", 1234, 0, false, false, false, true, 0, 1234, 0},
      {"absorbance of 0.1 V is 1", 100000, 0, false, false, true, false, 0, 100000, 1000000},
      {"absorbance of 1 V is 0", 1000000, 0, false, false, true, false, 0, 1000000, 0},
      {"absorbance of 0 counts as 1 uV", 0, 0, false, false, true, false, 0, 0, 6000000},
      {"absorbance below 0 counts as 1 uV", -50, 0, false, false, true, false, 0, -50, 6000000},
      {"absorbance reference", 100000, 0, false, false, true, false, 0.25, 100000, 1250000},
      {"offset before absorbance", 200000, -100000, false, false, true, false, 0, 100000, 1000000},
      {"saturating offset", 2147483000, 1000, false, false, false, false, 0, 2147483647,
       2147483647},
      {"negating the lowest reading", -2147483647 - 1, 0, true, false, false, false, 0, 2147483647,
       2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Channel& ch = channels[0];
    // The cases share one channel, so each must set all of these fields or it would inherit the
    // previous case's settings.
    ch.zero_offset = c.zero_offset;
    ch.inverted = c.inverted;
    ch.reverse_polarity = c.reverse;
    ch.absorbance_mode = c.absorbance;
    ch.absorbance_reference = c.reference;
    ch.output_muted = c.muted;
    StoreReading(ctx, 0, c.raw, false);
    EXPECT_EQ(ch.last_raw_value, c.last_raw);
    EXPECT_EQ(ch.last_value, c.last_value);
  }
}

TEST_F(AcquisitionEngineTest, AbsorbanceRunStoresMicroAbsorbanceUnits) {
  WriteSimulatorSettings(Flat(0, 10000));  // 10 mV transmitted: absorbance 2
  SetUpChannels({0}, 10, 1000);
  channels[0].absorbance_mode = 1;
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  RunFor(2000);
  // Two seconds at 10 Hz give 20 samples. Each is 2000000, since 10000 uV is 0.01 V and
  // -log10(0.01) is 2.
  EXPECT_EQ(channels[0].sample_count, 20);
  EXPECT_THAT(Stored(0), Each(Eq(2000000)));
  EXPECT_DOUBLE_EQ(channels[0].absorbance, 2.0);
  // Zeroing the absorbance makes the present signal read 0.
  ZeroAbsorbance(channels[0]);
  RunFor(1000);
  // Only the newest sample is checked, because zeroing affects later readings and the 20 stored
  // before it keep their value.
  EXPECT_EQ(Stored(0).back(), 0);
}

TEST_F(AcquisitionEngineTest, ZeroingStartsReadingsFromZero) {
  WriteSimulatorSettings(Flat(0, 4000));
  SetUpChannels({0}, 10, 1000);
  Initialize();
  // Readings must arrive before zeroing, since the new offset is the negative of the present
  // signal: 4000 gives -4000.
  RunFor(500);
  ZeroChannel(channels[0]);
  EXPECT_EQ(channels[0].zero_offset, -4000);
  RunFor(500);
  EXPECT_EQ(channels[0].last_value, 0);
  // With shift the command removes the offset, returning the channel to unzeroed readings.
  ZeroCommand(channels[0], /*shift=*/true);
  EXPECT_EQ(channels[0].zero_offset, 0);
}

TEST_F(AcquisitionEngineTest, ChainedChannelStoresTheSameReadingsWithItsOwnSettings) {
  WriteSimulatorSettings(Flat(0, 5000) + Flat(1, 777) + Flat(2, 888));
  SetUpChannels({0, 1, 2}, 10, 1000);
  channels[1].acquire_from_previous = 1;
  // The sign is turned before the offset is added: -5000 + 100 = -4900. The other order would
  // store -5100.
  channels[1].zero_offset = 100;
  channels[1].reverse_polarity = 1;
  // A muted channel still stores a sample for each reading, with the value 0, so its count keeps
  // pace with the chain.
  channels[2].acquire_from_previous = 1;
  channels[2].output_muted = 1;
  Initialize();
  // Only channel 1 is read from the driver; the chain hands its readings on.
  EXPECT_THAT(Log(), HasSubstr("on=100000"));
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  RunFor(2000);
  EXPECT_EQ(Stored(0), std::vector<Sample>(20, 5000));
  EXPECT_EQ(Stored(1), std::vector<Sample>(20, -4900));
  EXPECT_EQ(Stored(2), std::vector<Sample>(20, 0));
  // A reading the driver addresses to a chained channel is ignored.
  StoreReading(ctx, 1, 42, false);
  EXPECT_EQ(channels[1].sample_count, 20);
  // Count and raw value are unchanged, so the stray 42 was dropped before any conditioning.
  EXPECT_EQ(channels[1].last_raw_value, -4900);
}

TEST_F(AcquisitionEngineTest, BaselineChannelIsSubtractedOnlyWhereItHasSamples) {
  WriteSimulatorSettings(Flat(0, 5000) + Flat(1, 7000));
  SetUpChannels({0, 1}, 10, 1000);
  // The driver delivers channel 1 before channel 2: when channel 1 subtracts
  // channel 2, channel 2 does not yet hold the sample at that index.
  channels[0].baseline_channel = 1;
  channels[1].baseline_channel = 0;
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  RunFor(1000);
  EXPECT_EQ(Stored(0), std::vector<Sample>(10, 5000));
  // By the time channel 2 is stored, channel 1 already has the sample at that index, so 7000 -
  // 5000 = 2000 is kept.
  EXPECT_EQ(Stored(1), std::vector<Sample>(10, 2000));
  // Out-of-range and self references subtract nothing.
  for (int b : {0, 6, -7}) {
    channels[0].baseline_channel = b;
    StoreReading(ctx, 0, 300, false);
    EXPECT_EQ(channels[0].last_value, 300) << b;
  }
}

TEST_F(AcquisitionEngineTest, SoftwareLoopbackReplaysChannelSix) {
  SetUpChannels({0}, 10, 1000);
  Channel& six = channels[5];
  // The buffer has to be allocated before the loop writes into it. It holds exactly the five
  // samples to be replayed.
  ASSERT_TRUE(channels.AllocateSampleBuffer(six, 5, host));
  for (int i = 0; i < 5; ++i) six.samples[static_cast<size_t>(i)] = 100 * (i + 1);
  six.sample_count = 5;
  ctx.software_loopback = true;
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  RunFor(1000);
  // A one-second run at 10 Hz needs ten samples but channel six has five. Once they are used up
  // the replay stores 0 and does not start over.
  EXPECT_EQ(Stored(0), (std::vector<Sample>{100, 200, 300, 400, 500, 0, 0, 0, 0, 0}));
}

TEST_F(AcquisitionEngineTest, StalledDriverIsReportedAndLeavesTheBufferShort) {
  SetUpChannels({0}, 10, 1000);
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  RunFor(1000);
  // Freezing the driver's own time stops its samples while the run clock goes on, which is what a
  // stalled device looks like to the engine.
  driver_time.frozen = true;
  driver_time.frozen_ms = clock.NowMs();
  // About a second of lag is tolerated.
  RunFor(1000);
  EXPECT_EQ(TracesContaining("is lagging"), 0);
  RunFor(250);
  // The expected 21 samples are 2.16 s at 10 Hz with the fraction dropped; the 10 present came
  // from the second before the freeze.
  ASSERT_EQ(TracesContaining("is lagging"), 1);
  EXPECT_EQ(host.CallsOf(HostCallKind::Trace).back().text,
            "Channel 1 is lagging behind by 1.20 sec after 2.16 seconds, expected 21 samples but "
            "have only 10");
  // Fast reads do not catch up: the buffer stays short.
  EXPECT_EQ(channels[0].sample_count, 10);
}

TEST_F(AcquisitionEngineTest, SlowReadCatchesUpWithTheLastSample) {
  struct Case {
    const char* name;
    int catch_up;
    int32_t expected_count;
  };
  for (const Case& c : std::vector<Case>{{"catch-up on", 1, 49}, {"catch-up off", 0, 10}}) {
    SCOPED_TRACE(c.name);
    // Both cases run on the same fixture, so channels must be cleared or the second would begin
    // with the first one's samples.
    channels.Reset();
    WriteSimulatorSettings(Flat(0, 3000));
    settings.WriteString("Ostrand", "CatchUp", std::to_string(c.catch_up));
    SetUpChannels({0}, 10, 1000);
    Initialize();
    ASSERT_TRUE(StartGroup(ctx, 0, true));
    RunFor(1000);
    // The driver stops delivering and its next read takes 4 s.
    driver_time.frozen = true;
    driver_time.frozen_ms = clock.NowMs();
    // The read itself takes 4 s on top of the second already run, so the tick finds the run nearly
    // 5 s old with 10 samples. Catch-up fills the buffer to 49; without it the count stays at 10.
    // The added samples repeat the last reading, 3000.
    driver_time.slow_read_ms = 4000;
    AcquisitionTick(ctx);
    EXPECT_EQ(channels[0].sample_count, c.expected_count);
    EXPECT_THAT(Stored(0), Each(Eq(3000)));
    // The driver's time must run again and the group must stop before the next case sets up its
    // own run.
    driver_time.frozen = false;
    StopGroup(ctx, 0, false);
  }
}

TEST_F(AcquisitionEngineTest, ClockRunningBackwardsKeepsRunTimeContinuous) {
  SetUpChannels({0}, 10, 1000);
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  RunFor(2000);
  const int64_t before = ReadClock(ctx);
  const int32_t elapsed = channels[0].run_elapsed;
  // Back by 50 ticks of the run clock (50 / 18.2 s).
  clock.Advance(-2748);
  // The first read after the step already absorbs it: the raw clock is 50 ticks lower and the
  // offset 50 higher, so the sum is unchanged.
  EXPECT_EQ(ReadClock(ctx), before);
  AcquisitionTick(ctx);
  EXPECT_EQ(TracesContaining("Last real clock reading was "), 1);
  EXPECT_THAT(ctx.run_clock.last_diagnostic(),
              HasSubstr("so adding offset of " + std::to_string(ctx.run_clock.offset()) +
                        " to ensure continuity"));
  EXPECT_EQ(ctx.run_clock.offset(), 50);
  // From here the clock moves forward normally. Neither the run clock nor the channel's elapsed
  // time may drop, and no second step may be reported.
  int64_t last = ReadClock(ctx);
  for (int i = 0; i < 20; ++i) {
    clock.Advance(250);
    AcquisitionTick(ctx);
    const int64_t now = ReadClock(ctx);
    EXPECT_GE(now, last);
    last = now;
    EXPECT_GE(channels[0].run_elapsed, elapsed);
  }
  EXPECT_EQ(TracesContaining("Last real clock reading was "), 1);
}

// The tick integrates what it stored, so a program that draws nothing holds
// the same points and peaks during a run as one that does.
TEST_F(AcquisitionEngineTest, TheTickIntegratesTheNewSamplesOfARun) {
  WriteSimulatorSettings("[Channel1]\nBaseline=1000\nDrift=0\nNoise=0\nPeaks=0.05:150000:0.01\n");
  SetUpChannels({0}, 10, 200);
  Channel& ch = channels[0];
  ch.integrate = 1;
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  // The apex of the peak that ends at a resolved point, or -1.
  const auto apex = [&ch] {
    for (const IntegrationPoint* q = ch.ipoints.head(); q != nullptr; q = q->next)
      if (q->apex > 0 && q->area > 0) return q->apex;
    return -1;
  };
  RunFor(1000);
  EXPECT_GT(ch.sample_count, 5);
  EXPECT_EQ(ch.integrated_count, ch.sample_count);
  EXPECT_EQ(apex(), -1);  // the peak at 3 s is still to come
  RunFor(8000);           // well before the once-a-minute re-integration
  EXPECT_EQ(ch.integrated_count, ch.sample_count);
  EXPECT_NEAR(apex(), 30, 1);
  // The next run starts its integration afresh, not where this one ended.
  StopGroup(ctx, 0, false);
  RunFor(1000);
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  RunFor(1000);
  EXPECT_EQ(ch.integrated_count, ch.sample_count);
  EXPECT_EQ(apex(), -1);
  RunFor(8000);
  EXPECT_NEAR(apex(), 30, 1);
}

TEST(RunClockTest, ConvertsMillisecondsToTicksOfAnEighteenPointTwoHertzClock) {
  for (const auto& [ms, ticks] : std::vector<std::pair<int64_t, int64_t>>{
           {0, 0}, {57, 0}, {58, 1}, {1000, 18}, {60000, 1092}, {3600000, 65520}}) {
    EXPECT_EQ(MillisecondsToRunTicks(ms), ticks) << ms;
  }
}

TEST(RunClockTest, EveryStepBackIsAddedToTheOffset) {
  FakeClock clock(100000);
  RunClock run(clock);
  EXPECT_EQ(run.Read(), 1820);
  clock.Set(50000);  // raw 910
  EXPECT_EQ(run.Read(), 1820);
  EXPECT_EQ(run.last_diagnostic(),
            "Last real clock reading was 1820, but now reads 910, so adding offset of 910 to "
            "ensure continuity");
  clock.Set(40000);  // raw 728: 182 more
  // A step is measured from the last raw reading, 910, not from the 1820 handed out: 910 - 728 =
  // 182, so the offset grows to 910 + 182 = 1092.
  EXPECT_EQ(run.Read(), 1820);
  EXPECT_EQ(run.offset(), 1092);
  clock.Set(100000);
  // The offset stays when the clock returns to its first value, so the reading jumps ahead to 2912
  // rather than falling back to 1820.
  EXPECT_EQ(run.Read(), 1820 + 1092);
  EXPECT_EQ(run.backward_steps(), 2);
}

}  // namespace
}  // namespace corv::test
