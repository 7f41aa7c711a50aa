#include "quant/Alarms.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/HeadlessHost.h"
#include "tests/quant/QuantFixture.h"

namespace corv {
namespace {

// Channel 2 (index 1) at 1 Hz with 100 samples of 5 mV; component 7 with
// every action, its window over samples 30..60.
class AlarmsTest : public ::testing::Test {
 protected:
  test::QuantFixture f;
  HeadlessHost host;
  FakeClock clock;
  AlarmFlash flash;
  AlarmContext ctx{*f.table, host, clock, flash, {}};
  std::vector<std::pair<int, bool>> relays;
  std::vector<std::string> printed;
  ComponentEntry* row = nullptr;

  void SetUp() override {
    Channel& c = f.ch(1);
    c.samples.assign(100, 5000);
    c.sample_count = 100;
    row = &f.AddRow(7, 500, 1000, kLargestPeak, 1);
    row->alarm_relay = 1;
    row->alarm_relay_number = 2;
    row->alarm_print = 1;
    row->alarm_sound = 1;
    row->alarm_command = 1;
    row->alarm_command_text = "notify.sh";
    ctx.hooks.set_relay = [this](int relay, bool on) { relays.emplace_back(relay, on); };
    ctx.hooks.print_message = [this](const std::string& m) { printed.push_back(m); };
  }
  std::vector<std::string> Notices() const {
    std::vector<std::string> out;
    for (const HostCall& call : host.CallsOf(HostCallKind::Notice)) {
      EXPECT_EQ(call.number, 900);
      out.push_back(call.text);
    }
    return out;
  }
};

// Undetected counts as area 0: a positive low limit goes off once, in the
// order relay, print, sound with notice, command; it stays silent until a
// check finds it within limits (relay off), and fires again after that.
TEST_F(AlarmsTest, OneSetOfActionsPerBreach) {
  row->area_alarm = 1;
  row->area_low = 1;
  row->area_high = 100;
  EXPECT_EQ(CheckAlarms(ctx, 1, false), 1);
  EXPECT_EQ(CheckAlarms(ctx, 1, false), 1);
  const std::string message = "Channel 2 component 7 area 0.00 too small (min 1.00)";
  EXPECT_EQ(relays, (std::vector<std::pair<int, bool>>{{2, true}}));
  EXPECT_EQ(printed, std::vector<std::string>{message});
  EXPECT_EQ(Notices(), std::vector<std::string>{message});
  ASSERT_EQ(host.CallsOf(HostCallKind::OpenDocument).size(), 1u);
  EXPECT_EQ(host.CallsOf(HostCallKind::OpenDocument)[0].text, "notify.sh");
  EXPECT_EQ(host.CallsOf(HostCallKind::PlaySound).size(), 1u);
  EXPECT_FALSE(flash.on());  // the notice closed

  f.AddPeak(45, 50, row, 1);
  EXPECT_EQ(CheckAlarms(ctx, 1, false), 0);
  EXPECT_EQ(relays.back(), std::make_pair(2, false));
  EXPECT_EQ(row->alarm_active, 0);

  f.ch(1).peak_results.Clear();
  EXPECT_EQ(CheckAlarms(ctx, 1, false), 1);
  EXPECT_EQ(Notices().size(), 2u);

  // A new run clears the state: still out of limits, it fires at once.
  ResetAlarms(f.ch(1));
  EXPECT_EQ(CheckAlarms(ctx, 1, false), 1);
  EXPECT_EQ(Notices().size(), 3u);
}

TEST_F(AlarmsTest, AmountMessageWinsAndOnlyRunRowsAreCheckedDuringTheRun) {
  row->alarm_sound = row->alarm_print = row->alarm_command = 0;
  row->area_alarm = row->measure_alarm = 1;
  row->area_low = 100, row->area_high = 200;
  row->measure_low = 0, row->measure_high = 1;
  PeakRecord& p = f.AddPeak(45, 300, row, 1);
  p.amount = 2.5;
  row->check_during_run = 0;
  EXPECT_EQ(CheckAlarms(ctx, 1, false), 0);  // neither checked ...
  EXPECT_TRUE(relays.empty());
  row->alarm_print = 1;
  EXPECT_EQ(CheckAlarms(ctx, 1, true), 1);  // ... nor missed after the run
  EXPECT_EQ(printed,
            std::vector<std::string>{"Channel 2 component 7 measure 2.50 too large (max 1.00)"});
  p.quant_area = 150;
  p.amount = 0.5;
  EXPECT_EQ(CheckAlarms(ctx, 1, false), 0);
  EXPECT_EQ(row->alarm_active, 1);  // not released during the run either
  EXPECT_EQ(CheckAlarms(ctx, 1, true), 0);
  EXPECT_EQ(row->alarm_active, 0);
}

TEST_F(AlarmsTest, SignalWindow) {
  row->alarm_sound = row->alarm_relay = row->alarm_command = 0;
  row->signal_alarm = 1;
  row->signal_low = 1;
  row->signal_high = 10;
  Channel& c = f.ch(1);
  c.samples[59] = -3000;  // the end sample 60 itself is outside
  c.samples[60] = -9000;
  EXPECT_EQ(CheckAlarms(ctx, 1, false), 1);
  EXPECT_EQ(printed.back(), "Channel 2 component 7 signal -3.00 too small (min 1.00)");
  c.samples[59] = 5000;
  EXPECT_EQ(CheckAlarms(ctx, 1, false), 0);
  c.samples[40] = 12345;
  EXPECT_EQ(CheckAlarms(ctx, 1, false), 1);
  EXPECT_EQ(printed.back(), "Channel 2 component 7 signal 12.35 too large (max 10.00)");

  // A window that starts after the last sample is not checked.
  c.sample_count = 30;
  EXPECT_EQ(CheckAlarms(ctx, 1, false), 0);
}

TEST(AlarmFlashTest, RedInTheFirstHalfOfEachSecond) {
  AlarmFlash flash;
  EXPECT_FALSE(flash.Step(0));
  flash.Start(1000);
  EXPECT_TRUE(flash.Step(1100));
  EXPECT_TRUE(flash.red());
  EXPECT_FALSE(flash.Step(1400));
  EXPECT_TRUE(flash.Step(1600));
  EXPECT_FALSE(flash.red());
  EXPECT_TRUE(flash.Step(2000));
  EXPECT_TRUE(flash.Stop());  // red was showing
  EXPECT_FALSE(flash.on());
}

}  // namespace
}  // namespace corv
