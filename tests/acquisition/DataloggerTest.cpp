/*
 * Drives the datalogger's autorange step, value calculation and periodic save directly on the
 * fixture's context, with hooks standing in for calibration, printer state and file saving. The
 * fixture prepares channel 0 with thresholds of 100 mV and 10 mV and relay 2, and each test
 * changes what it needs from there. The save test moves time itself by advancing the fake clock
 * before each step.
 */
#include "acquisition/Datalogger.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "acquisition/AcquisitionEngine.h"
#include "tests/acquisition/SimulatorFixture.h"

namespace corv::test {
namespace {

class DataloggerTest : public SimulatorFixture {
 protected:
  DataloggerTest() {
    SetUpChannels({0}, 10, 1000);
    Channel& ch = channels[0];
    ch.datalogger = 1;
    ch.acquiring = 1;
    ch.autorange_high = 100;  // mV
    ch.autorange_low = 10;
    ch.autorange_use_relay = 1;
    ch.autorange_relay = 2;
  }
  // One tick's autorange step with the channel's signal at `mv`.
  int Step(double mv) {
    // The stored reading is in thousandths of a millivolt while the thresholds are in millivolts,
    // so 100 mV goes in as 100000.
    channels[0].last_value = static_cast<int32_t>(mv * 1000);
    DataloggerAutorange(ctx);
    return channels[0].autorange_state;
  }
};

// The two thresholds form a hysteresis: the state becomes 1 at 100 mV or more, returns to 0 at 10
// mV or less, and in between keeps whatever it was. The same 50 mV therefore gives 1 in the first
// loop and 0 in the second.
TEST_F(DataloggerTest, AutorangeSwitchesAtTheThresholdsOnly) {
  EXPECT_EQ(Step(99.999), 0);
  EXPECT_EQ(Step(100), 1);
  EXPECT_EQ(channels[0].relays[2], 1);
  // Oscillating between the thresholds toggles nothing.
  for (double mv : {50.0, 150.0, 10.5, 99.0, 11.0}) EXPECT_EQ(Step(mv), 1) << mv;
  EXPECT_EQ(channels[0].relays[2], 1);
  EXPECT_EQ(Step(10), 0);
  EXPECT_EQ(channels[0].relays[2], 0);
  for (double mv : {50.0, 11.0, 99.0}) EXPECT_EQ(Step(mv), 0) << mv;
}

// Index 8 lies just past relay H. The range state must still change to 1, and only the switching
// is left out.
TEST_F(DataloggerTest, RelayOutsideAToHIsNotSwitched) {
  channels[0].autorange_relay = 8;
  EXPECT_EQ(Step(200), 1);
  for (int r = 0; r < kRelayCount; ++r) EXPECT_EQ(channels[0].relays[static_cast<size_t>(r)], 0);
}

TEST_F(DataloggerTest, ValueIsCalibratedScaledAndOffset) {
  Channel& ch = channels[0];
  ch.datalogger_gain = 2.0;
  ch.datalogger_offset = 0.5;
  ch.datalogger_component = 3;
  ch.autorange_component = 9;
  ch.autorange_use_component = 1;
  std::vector<int> asked;
  ctx.hooks.calibrated_amount = [&](int, int component, double x) -> std::optional<double> {
    asked.push_back(component);
    if (component == 3) return x * 10;
    return std::nullopt;
  };
  // Without calibration the input goes straight to gain and offset: 4.0 * 2 + 0.5 = 8.5.
  EXPECT_DOUBLE_EQ(DataloggerValue(ctx, 0, 4.0), 8.5);  // no calibration
  ch.datalogger_calibration = 1;
  // The hook turns 4.0 into an amount of 40, then gain and offset apply: 40 * 2 + 0.5 = 80.5.
  EXPECT_DOUBLE_EQ(DataloggerValue(ctx, 0, 4.0), 80.5);
  ch.autorange_state = 1;  // the high range uses its own component, which has no amount
  // A component without an amount counts as 0, so only the offset is left.
  EXPECT_DOUBLE_EQ(DataloggerValue(ctx, 0, 4.0), 0.5);
  // Two entries for three calls: the uncalibrated call never asked the hook.
  EXPECT_EQ(asked, (std::vector<int>{3, 9}));
}

TEST_F(DataloggerTest, ResultsAreSavedEachPeriodWhileNothingElseIsBusy) {
  channels[0].datalogger_save_period = 10;  // seconds
  std::vector<int> saved;
  bool printer_busy = false;
  ctx.hooks.save_results_file = [&](int k) { saved.push_back(k); };
  ctx.hooks.printer_busy = [&] { return printer_busy; };
  auto run = [&](int64_t ms) {
    for (int64_t t = 0; t < ms; t += 250) {
      clock.Advance(250);
      DataloggerResultsStep(ctx);
    }
  };
  // The first save comes one period after the start, not at the first tick.
  DataloggerResultsStep(ctx);
  EXPECT_TRUE(saved.empty());
  run(9750);
  EXPECT_TRUE(saved.empty());
  run(250);
  EXPECT_EQ(saved.size(), 1u);
  run(9750);
  EXPECT_EQ(saved.size(), 1u);
  run(250);
  EXPECT_EQ(saved.size(), 2u);
  EXPECT_EQ(TracesContaining("<Saving results file>"), 2);
  printer_busy = true;
  run(20000);
  EXPECT_EQ(saved.size(), 2u);
  printer_busy = false;
  // The save is for channel 0, but post-run work on another channel holds it back too.
  channels[3].postrun_busy = 1;
  run(250);
  EXPECT_EQ(saved.size(), 2u);
  channels[3].postrun_busy = 0;
  // A single step after the block ends is enough, because the period ran out long before.
  run(250);
  EXPECT_EQ(saved.size(), 3u);
}

}  // namespace
}  // namespace corv::test
