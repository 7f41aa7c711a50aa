/*
 * Drives the output stage with a fake clock and records what it sends, so each tick can be
 * compared with exact numbers. A test sets up channels with Live, starts a run with StartRun,
 * moves the clock and calls Tick, which returns just that tick's sends. The hooks installed by
 * Wire stand in for the hardware and put temperature and pump values in one list. Other tests call
 * ComputeOutput or Calibrate directly to check the arithmetic without sending. Channels and
 * overall settings are shared with the ProgramOutput under test, so changes to them count at its
 * next call.
 */
#include "method/ProgramOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Channel.h"
#include "method/Program.h"
#include "method/SettingsFile.h"
#include "platform/Clock.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// The pump flag is part of the comparison, so a right value sent by the wrong route still fails.
struct Sent {
  int channel;
  int32_t value;
  bool pump = false;
  bool operator==(const Sent&) const = default;
};

// Run-clock ticks (1092 a minute) of the fake millisecond clock.
int64_t Ticks(int64_t ms) {
  // Whole ticks, cut down: 60000 ms gives 1092, and 1100 ms gives 20 from 20.02.
  return ms * 1092 / 60000;
}

class ProgramOutputTest : public ::testing::Test {
 protected:
  ProgramOutputTest() {
    for (int i = 0; i < kChannelCount; ++i) InitializeChannel(channels_[i], i);
    Wire(output_);
  }

  void Wire(ProgramOutput& output) {
    // The two sending hooks take their arguments in opposite order: value first here, channel
    // first for the pump.
    output.hooks.send_temp = [this](int32_t v, int ch) { sent_.push_back({ch, v}); };
    output.hooks.pump_flow = [this](int ch, int32_t v) { sent_.push_back({ch, v, true}); };
    output.hooks.run_clock = [this] { return Ticks(clock_.NowMs()); };
  }

  // Active and acquiring, with the program given.
  Channel& Live(int ch, std::vector<ProgramSegment> program, int type = 0) {
    Channel& c = channels_[ch];
    c.active = c.acquiring = 1;
    c.temperature_type = type;
    // Inserting switches the program on; with an empty list the channel rests at its isotemp.
    for (const ProgramSegment& s : program) InsertSegment(c, s);
    return c;
  }

  void StartRun(int ch) {
    channels_[ch].running = 1;
    // Run time is counted from this reading, so call this before moving the clock.
    channels_[ch].run_start_clock = Ticks(clock_.NowMs());
  }

  std::vector<Sent> Tick() {
    sent_.clear();
    output_.OutputTick();
    return sent_;
  }

  ChannelTable channels_;
  OverallSettings overall_;
  FakeClock clock_{1000};
  // Declared after the channels, settings and clock because members are built in this order and
  // the constructor needs the first two.
  ProgramOutput output_{channels_, overall_, nullptr};
  std::vector<Sent> sent_;
};

TEST_F(ProgramOutputTest, TemperatureFollowsItsProgramOverARun) {
  Channel& c = Live(0, {MakeSegment(5000, 2000, 1000, 10000)});  // 50 deg, 2 min, 10/min to 100
  // Added after the change to whole degrees: 5000 hundredths become 50, and 53 is sent.
  c.dac_offset = 3;
  EXPECT_EQ(Tick(), (std::vector<Sent>{{0, 53}}));  // between runs: the initial value
  StartRun(0);
  // At 150000 ms the run is at 2.5 min, half a minute into the ramp: 5000 + 500 = 5500, then 55 +
  // 3 = 58. At 270000 ms it is 7500, so 78. After the end the final 100 degrees are held.
  const std::vector<std::pair<int64_t, int32_t>> cases = {
      {0, 53}, {60'000, 53}, {150'000, 58}, {270'000, 78}, {600'000, 103}};
  const int64_t start = clock_.NowMs();
  for (const auto& [ms, expected] : cases) {
    clock_.Set(start + ms);
    EXPECT_EQ(Tick(), (std::vector<Sent>{{0, expected}})) << ms;
  }
  // last_output keeps the setpoint in hundredths, before the offset; last_sent keeps the number
  // that went out.
  EXPECT_EQ(output_.last_output()[0], 10000);
  EXPECT_EQ(output_.last_sent()[0], 103);
}

TEST_F(ProgramOutputTest, OnlyActiveAcquiringChannelsOfTheirOwnAreDriven) {
  Live(0, {});
  // Each of these channels misses one condition: channel 1 takes its data from the previous one,
  // channel 2 is not acquiring and channel 3 is not active.
  Live(1, {}).acquire_from_previous = 1;
  Live(2, {}).acquiring = 0;
  channels_[3].active = 0;
  channels_[3].acquiring = 1;
  EXPECT_EQ(Tick(), (std::vector<Sent>{{0, 0}}));  // isotemp 45 hundredths: 0 whole degrees
}

TEST_F(ProgramOutputTest, TwoPumpGradientOverARun) {
  overall_.gradient_min = 0;
  overall_.gradient_max = 1000;  // 10.00 V at 100 %
  // Pump A: 30 % for a minute, then to 80 % at 50 %/min.
  Live(0, {MakeSegment(3000, 1000, 5000, 8000)}, 2);
  Live(1, {}, 2);  // pump B follows A's complement, whatever its own program
  StartRun(0);
  StartRun(1);
  const int64_t start = clock_.NowMs();
  // At 90000 ms, A is half a minute into its ramp: 3000 + 500 × 5 = 5500 hundredths of a percent.
  // Over a span of 0 to 1000 that gives 550, and B gets the remaining 4500, so 450. The two add up
  // to 1000 in each row.
  const std::vector<std::tuple<int64_t, int32_t, int32_t>> cases = {
      {0, 300, 700}, {60'000, 300, 700}, {90'000, 550, 450}, {180'000, 800, 200}};
  for (const auto& [ms, a, b] : cases) {
    clock_.Set(start + ms);
    EXPECT_EQ(Tick(), (std::vector<Sent>{{0, a}, {1, b}})) << ms;
  }
}

TEST_F(ProgramOutputTest, GradientStepsInOrder) {
  struct Case {
    const char* name;
    int32_t gmin, gmax;
    int32_t channel6_percent;  // -1: channel 6 is not a gradient channel
    double pump_speed;
    double dac_scale;
    int32_t dac_offset;
    int32_t expected;
  };
  // The order shows in the numbers: 30000 gives 3000 within the limits, pump speed 1.5 makes it
  // 4500, and in the last case 3000 × 2.5 - 7 = 7493. Adding the offset before scaling would give
  // 7482 instead.
  const std::vector<Case> cases = {
      {"limits", 5000, 1000, -1, 1.0, 1.0, 0, 3005},  // (30000 × 1000 + 10 × 5000) / 10000
      {"channel 6 scales", 0, 1000, 5000, 1.0, 1.0, 0, 1500},  // half of 3000
      {"pump speed", 0, 1000, -1, 1.5, 1.0, 0, 4500},
      {"dac", 0, 1000, -1, 1.0, 2.5, -7, 7493},
  };
  for (const Case& k : cases) {
    // Channel 6 is made a gradient channel in one case and would otherwise go on scaling the later
    // ones.
    for (int i = 0; i < kChannelCount; ++i) InitializeChannel(channels_[i], i);
    overall_.gradient_min = k.gmin;
    overall_.gradient_max = k.gmax;
    overall_.pump_speed = k.pump_speed;
    Channel& c = channels_[0];
    c.temperature_type = 2;
    c.isotemp = 30000;  // 300 %, so that the limits show in the last digits
    c.dac_scale = k.dac_scale;
    c.dac_offset = k.dac_offset;
    if (k.channel6_percent >= 0) {
      channels_[5].temperature_type = 2;
      channels_[5].isotemp = k.channel6_percent;
    }
    EXPECT_EQ(output_.ComputeOutput(0, 0).value, k.expected) << k.name;
  }
}

TEST_F(ProgramOutputTest, SerialPumpTakesTheGradientValueInstead) {
  overall_.gradient_max = 1000;
  Live(0, {}, 2).pump_port = 3;
  channels_[0].isotemp = 5000;
  // A single entry, marked as pump: the value goes to the pump and is not sent to the analog
  // output as well.
  EXPECT_EQ(Tick(), (std::vector<Sent>{{0, 500, true}}));
  Live(1, {}, 0).pump_port = 3;  // a temperature channel ignores its pump
  channels_[1].isotemp = 4000;
  EXPECT_EQ(Tick(), (std::vector<Sent>{{0, 500, true}, {1, 40}}));
}

TEST_F(ProgramOutputTest, DacScaleZeroAndOneLeaveTheValueUnscaled) {
  Channel& c = Live(0, {});
  c.isotemp = 12345;  // 123 whole degrees
  c.dac_offset = 10;
  // A scale of 0 acts like 1, so it does not silence the output: 123 + 10 = 133 for both. With
  // -0.5 the sum is -61.5 + 10 = -51.5, which is cut toward zero to -51.
  for (const auto& [scale, expected] :
       std::vector<std::pair<double, int32_t>>{{0.0, 133}, {1.0, 133}, {2.0, 256}, {-0.5, -51}}) {
    c.dac_scale = scale;
    EXPECT_EQ(output_.ComputeOutput(0, 0).value, expected) << scale;
  }
}

TEST_F(ProgramOutputTest, OverrideReplacesTheProgram) {
  Channel& c = Live(0, {MakeSegment(5000, 0, 0, 5000)});
  c.output_override = 1;
  c.output_override_value = 420.75;  // units × 10: 4207 hundredths
  // 4207 hundredths are 42 whole degrees; the program alone would have given 50.
  EXPECT_EQ(Tick(), (std::vector<Sent>{{0, 42}}));
  EXPECT_EQ(output_.last_output()[0], 4207);
}

TEST_F(ProgramOutputTest, CalibrationCurve) {
  // Every step has slope one half, so 150 lies midway between 50 and 100. Outside the table the
  // end steps go on in a straight line: -100 gives -50 and 1200 gives 600.
  overall_.pump_calibration_in = {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000};
  overall_.pump_calibration_out = {0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500};
  const std::vector<std::pair<double, double>> cases = {
      {0, 0}, {150, 75}, {1000, 500}, {-100, -50}, {1200, 600}};  // ends extrapolated
  for (const auto& [x, y] : cases) EXPECT_DOUBLE_EQ(output_.Calibrate(x), y) << x;

  // Steps without width have no slope to interpolate with, so the result must come straight from
  // an output entry.
  overall_.pump_calibration_in.fill(100);  // all inputs equal
  overall_.pump_calibration_out = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  EXPECT_DOUBLE_EQ(output_.Calibrate(100), 10);  // at or above them: OUT[9]
  EXPECT_DOUBLE_EQ(output_.Calibrate(500), 10);
  EXPECT_DOUBLE_EQ(output_.Calibrate(99), 1);  // below them: OUT[0]
}

TEST_F(ProgramOutputTest, CalibrationAppliesToGradientOutputs) {
  overall_.gradient_max = 1000;
  // Without the curve the result would stay at 500, so the doubled value shows that it was
  // applied.
  overall_.use_pump_speed_calibration = 1;
  overall_.pump_calibration_out = {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000};
  Channel& c = Live(0, {}, 2);
  c.isotemp = 5000;  // 500 before calibration: 50 in, 100 out, 1000 after
  EXPECT_EQ(output_.ComputeOutput(0, 0).value, 1000);
}

TEST_F(ProgramOutputTest, HighResolutionKeepsHundredths) {
  TempDir dir;
  WriteFileBytes(dir.File("MELDRIX.INI"),
                 "[Ostrand]\r\nMaxCount=4096\r\nDebugPumpCalibration=1\r\n");
  SettingsFile settings(dir.File("MELDRIX.INI"));
  // Shares channels and settings with output_ and differs in having a settings file, which is what
  // the next two results compare.
  ProgramOutput output(channels_, overall_, &settings);
  Wire(output);
  Live(0, {}).isotemp = 4567;
  EXPECT_EQ(output.ComputeOutput(0, 0).value, 4567);
  EXPECT_EQ(output_.ComputeOutput(0, 0).value, 45);  // no settings: whole degrees
  overall_.board_model = kBoardArduino;              // always on from model 6
  EXPECT_EQ(output_.ComputeOutput(0, 0).value, 4567);

  output.set_debug_file(dir.File("debug.txt"));
  // With the tables at their defaults the curve returns its input, so the log line shows 1234.5 on
  // both sides. The file starts with a byte-order mark, and the line break comes before the entry,
  // not after it.
  output.Calibrate(1234.5);
  EXPECT_EQ(ReadFileBytes(dir.File("debug.txt")),
            "\xEF\xBB\xBF\r\nPump calibration input=1234.5000, segment=2, output=1234.5000");
}

TEST_F(ProgramOutputTest, HardwareLoopbackReplaysChannelSix) {
  overall_.hardware_loopback = 1;
  Channel& six = channels_[5];
  // The stored samples of channel 6 serve as the source; sample_count limits how far the replay
  // goes.
  six.samples = {0, 12345, -2000, 500};
  six.sample_count = six.capacity = 4;
  EXPECT_EQ(Tick(), (std::vector<Sent>{{0, 0}}));  // nothing running
  StartRun(0);
  // 1100 ms make 20 ticks, and 20 × 1000 / 1092 is cut to 18 thousandths of a minute. That is 1.08
  // s, so index 1, holding 12345, is used.
  clock_.Advance(1100);                              // 18 milli-minutes: the second sample at 1 Hz
  EXPECT_EQ(Tick(), (std::vector<Sent>{{0, 120}}));  // trunc(1234 × 0.098)
  // The replayed value is noted for all six channels, though one send took place.
  EXPECT_EQ(output_.last_output(), (std::array<int32_t, 6>{120, 120, 120, 120, 120, 120}));
  clock_.Advance(10000);  // past the stored samples
  EXPECT_EQ(Tick(), (std::vector<Sent>{{0, 0}}));
}

TEST_F(ProgramOutputTest, DataloggerOutputIsRoutedToItsChannel) {
  // This program would send 99 + 1 = 100 on channel 0; the logger's value must take its place.
  Channel& target = Live(0, {MakeSegment(9900, 0, 0, 9900)});
  target.dac_offset = 1;
  Channel& logger = Live(2, {});
  logger.datalogger = 1;
  logger.datalogger_output = 1;
  logger.datalogger_output_channel = 0;
  logger.datalogger_gain = 2.0;
  logger.datalogger_offset = 0.5;
  logger.last_value = 12345;  // 12.345 mV: 25.19 × 10
  // 12.345 × 2.0 + 0.5 = 25.19, times 10 is 251.9. The target's own offset of 1 is added as well,
  // and the fraction is cut: 252. Channel 2 still sends its own isotemp, which is 0 whole degrees.
  EXPECT_EQ(Tick(), (std::vector<Sent>{{0, 252}, {2, 0}}));
  // The hook gets the logger's channel and the plain millivolts, and its result replaces gain and
  // offset: 2 × 100 + 12.345 = 212.345, times 10 plus 1, cut to 2124.
  output_.hooks.datalogger_value = [](int channel, double mv) { return channel * 100 + mv; };
  EXPECT_EQ(Tick(), (std::vector<Sent>{{0, 2124}, {2, 0}}));
}

}  // namespace
}  // namespace corv
