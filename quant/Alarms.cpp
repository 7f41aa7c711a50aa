#include "quant/Alarms.h"

#include <algorithm>

#include "core/IntegrationPoint.h"
#include "core/Messages.h"
#include "core/TimeBase.h"
#include "platform/Clock.h"
#include "platform/Host.h"

namespace corv {

namespace {

constexpr int kAlarmNoticeSeconds = 900;

// The limit messages, low then high, for area, amount and signal.
constexpr int kAlarmAreaLow = 9140;
// Must stay one above the low number, because Crossed is given only the low one and adds 1. The
// same holds for the measure pair.
constexpr int kAlarmAreaHigh = 9141;
constexpr int kAlarmMeasureLow = 9142;
constexpr int kAlarmMeasureHigh = 9143;
constexpr int kAlarmSignalLow = 9144;
constexpr int kAlarmSignalHigh = 9145;

// The static's initializer runs once, so calling this at every check registers the texts a single
// time. The placeholders must keep the order in which LimitMessage passes its values: two
// integers, then two reals.
void RegisterAlarmTexts() {
  static const bool registered = [] {
    RegisterTexts({
        {kAlarmAreaLow, "Channel %d component %d area %.2f too small (min %.2f)",
         "通道 %d 组分 %d 面积 %.2f 过小 (最小 %.2f)"},
        {kAlarmAreaHigh, "Channel %d component %d area %.2f too large (max %.2f)",
         "通道 %d 组分 %d 面积 %.2f 过大 (最大 %.2f)"},
        {kAlarmMeasureLow, "Channel %d component %d measure %.2f too small (min %.2f)",
         "通道 %d 组分 %d 测量值 %.2f 过小 (最小 %.2f)"},
        {kAlarmMeasureHigh, "Channel %d component %d measure %.2f too large (max %.2f)",
         "通道 %d 组分 %d 测量值 %.2f 过大 (最大 %.2f)"},
        {kAlarmSignalLow, "Channel %d component %d signal %.2f too small (min %.2f)",
         "通道 %d 组分 %d 信号 %.2f 过小 (最小 %.2f)"},
        {kAlarmSignalHigh, "Channel %d component %d signal %.2f too large (max %.2f)",
         "通道 %d 组分 %d 信号 %.2f 过大 (最大 %.2f)"},
    });
    return true;
  }();
  (void)registered;
}

// `channel` counts from 0 and is shown from 1.
std::string LimitMessage(int number, int channel, const ComponentEntry& row, double value,
                         double limit) {
  return Message(
      number, {static_cast<int64_t>(channel + 1), static_cast<int64_t>(row.number), value, limit});
}

// The message of a limit crossed by `value`, or "" within [low, high].
std::string Crossed(int low_text, int channel, const ComponentEntry& row, double value, double low,
                    double high) {
  // The limits themselves are allowed: with 10 and 20, the values 10 and 20 give no message, 20.5
  // gives the high one.
  if (value < low) return LimitMessage(low_text, channel, row, value, low);
  if (value > high) return LimitMessage(low_text + 1, channel, row, value, high);
  return {};
}

// The signal message of the row's window, or "" when it is within limits or
// its window starts after the last sample.
std::string SignalBreach(const Channel& c, int channel, const ComponentEntry& row, int rate_hz) {
  // The count and the stored samples may differ in length; the smaller bounds every read below.
  const int64_t held = std::min<int64_t>(c.sample_count, static_cast<int64_t>(c.samples.size()));
  const int64_t start = MilliMinutesToSamples(static_cast<int64_t>(row.window_start), rate_hz);
  if (start < 0 || start >= c.sample_count || start >= held) return {};
  int64_t end = MilliMinutesToSamples(static_cast<int64_t>(row.window_end), rate_hz);
  if (end > c.sample_count) end = c.sample_count - 1;
  // `end` is exclusive, so it may equal `held`.
  end = std::min(end, held);
  if (end <= start) end = start + 1;  // the sample at the start alone
  Sample lo = c.samples[static_cast<size_t>(start)];
  Sample hi = lo;
  for (int64_t i = start; i < end; ++i) {
    lo = std::min(lo, c.samples[static_cast<size_t>(i)]);
    hi = std::max(hi, c.samples[static_cast<size_t>(i)]);
  }
  // Brings samples to the unit of the signal limits: a sample of 2500 is compared as 2.5.
  const double min_mv = lo / 1000.0;
  const double max_mv = hi / 1000.0;
  // When the window crosses both limits, only the low one is reported.
  if (min_mv < row.signal_low)
    return LimitMessage(kAlarmSignalLow, channel, row, min_mv, row.signal_low);
  if (max_mv > row.signal_high)
    return LimitMessage(kAlarmSignalHigh, channel, row, max_mv, row.signal_high);
  return {};
}

void RunActions(AlarmContext& ctx, const ComponentEntry& row, const std::string& message) {
  if (row.alarm_relay && ctx.hooks.set_relay) ctx.hooks.set_relay(row.alarm_relay_number, true);
  if (row.alarm_print && ctx.hooks.print_message) ctx.hooks.print_message(message);
  if (row.alarm_sound) {
    ctx.flash.Start(ctx.clock.NowMs());
    ctx.host.PlaySound("");
    // The notice stays open while the run goes on; the flash ends with it.
    AlarmFlash& flash = ctx.flash;
    Host& host = ctx.host;
    host.NoticeThen(message, kAlarmNoticeSeconds, [&flash, &host] {
      if (flash.Stop()) host.RequestWindowRefresh();
    });
  }
  // Handed over as one argument to the desktop's open action, never to a shell.
  if (row.alarm_command && !row.alarm_command_text.str().empty())
    ctx.host.OpenDocument(row.alarm_command_text.str());
}

}  // namespace

void AlarmFlash::Start(int64_t now_ms) {
  ++holders_;
  if (on_) return;
  on_ = true;
  red_ = false;
  origin_ms_ = now_ms;
}

bool AlarmFlash::Stop() {
  // Several notices may be open at once: the last to close ends the flash.
  if (holders_ > 0 && --holders_ > 0) return false;
  const bool was_red = red_;
  on_ = false;
  red_ = false;
  return was_red;
}

// The phase is kept non-negative even if the clock falls behind the origin: -200 ms counts as 800,
// which is not red.
bool AlarmFlash::Step(int64_t now_ms) {
  if (!on_) return false;
  // Red in the first half of every second since the flash started.
  const bool red = ((now_ms - origin_ms_) % 1000 + 1000) % 1000 < 500;
  // Steps at 0, 300 and 700 ms after Start return true, false and true.
  if (red == red_) return false;
  red_ = red;
  return true;
}

int CheckAlarms(AlarmContext& ctx, int channel, bool all) {
  RegisterAlarmTexts();
  Channel& c = ctx.channels[channel];
  // Channel 1's rate converts the window times of every channel.
  const int rate = ctx.channels[0].rate_hz;
  int result = 0;
  for (ComponentEntry& row : c.components) {
    // A skipped row keeps its alarm_active, so it neither trips nor clears here.
    if (!all && !row.check_during_run) continue;
    // Without a valued peak both stay 0, so a missing component breaches any low limit above 0.
    double area = 0;
    double amount = 0;
    for (const PeakRecord& r : c.peak_results) {
      // Matched by the row's address, not its number; the first record with a valued area wins.
      if (r.component == &row && !IsNoValue(r.quant_area)) {
        area = r.quant_area;
        amount = r.amount;
        break;
      }
    }
    std::string message;
    if (row.area_alarm)
      message = Crossed(kAlarmAreaLow, channel, row, area, row.area_low, row.area_high);
    if (row.measure_alarm) {
      std::string m =
          Crossed(kAlarmMeasureLow, channel, row, amount, row.measure_low, row.measure_high);
      // A later breach replaces an earlier message, so signal goes before amount and amount before
      // area. A test that passes leaves the earlier message in place.
      if (!m.empty()) message = std::move(m);
    }
    if (row.signal_alarm) {
      std::string m = SignalBreach(c, channel, row, rate);
      if (!m.empty()) message = std::move(m);
    }
    if (!message.empty()) {
      // Also set for a breach that continues, although the actions run only when it begins.
      result = 1;
      if (!row.alarm_active) {
        // Set before acting: checks that run while the notice is shown see it.
        row.alarm_active = 1;
        RunActions(ctx, row, message);
      }
    } else if (row.alarm_active) {
      // Reached once, on the first check without a breach, which includes a row whose limit tests
      // have all been switched off.
      if (row.alarm_relay && ctx.hooks.set_relay)
        ctx.hooks.set_relay(row.alarm_relay_number, false);
      row.alarm_active = 0;
    }
  }
  return result;
}

// A component still outside its limits acts again at the next check.
void ResetAlarms(Channel& channel) {
  for (ComponentEntry& row : channel.components) row.alarm_active = 0;
}

void AlarmFlashStep(AlarmContext& ctx) {
  if (ctx.flash.Step(ctx.clock.NowMs())) ctx.host.RequestWindowRefresh();
}

}  // namespace corv
