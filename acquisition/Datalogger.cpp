/*
 * Turns a datalogger channel's signal into its displayed value, and does the range switching and
 * timed saving of such channels. autorange_state links the parts: DataloggerAutorange sets it, and
 * DataloggerConversion reads it to pick the calibration component. The save times live in the
 * context, so they last from tick to tick.
 */
#include "acquisition/Datalogger.h"

#include "acquisition/AcquisitionEngine.h"
#include "core/TimeBase.h"
#include "method/EventTable.h"
#include "platform/Host.h"

namespace corv {

namespace {

void SwitchRange(AcquisitionContext& ctx, Channel& ch, int32_t state) {
  // Recorded before the relay check, so the range also changes for a channel without a valid
  // relay.
  ch.autorange_state = state;
  if (!ch.autorange_use_relay || !IsValidRelay(ch.autorange_relay)) return;
  ctx.relays.SetRelay(ch.autorange_relay, state == 1);
  ctx.relays.RefreshRelayWindow();
}

}  // namespace

double DataloggerConversion(
    const Channel& ch, double millivolts,
    const std::function<std::optional<double>(int component, double x)>& calibrated) {
  double x = millivolts;
  if (ch.datalogger_calibration) {
    const bool high = ch.autorange_state == 1 && ch.autorange_use_component;
    const int component = high ? ch.autorange_component : ch.datalogger_component;
    x = (calibrated ? calibrated(component, millivolts) : std::nullopt).value_or(0.0);
  }
  // With gain 2 and offset 5, 100 mV gives 205 uncalibrated; with calibration on but no amount
  // found, x is 0 and the result is 5.
  return ch.datalogger_gain * x + ch.datalogger_offset;
}

double DataloggerValue(const AcquisitionContext& ctx, int channel, double millivolts) {
  return DataloggerConversion(ctx.channels[channel], millivolts, [&](int component, double x) {
    return HookAnswer(ctx.hooks.calibrated_amount, std::optional<double>{}, channel, component, x);
  });
}

void DataloggerAutorange(AcquisitionContext& ctx) {
  for (Channel& ch : ctx.channels) {
    if (!ch.acquiring || !ch.datalogger) continue;
    const double mv = ch.last_value / 1000.0;
    if (ch.autorange_state == 0) {
      if (mv >= ch.autorange_high) SwitchRange(ctx, ch, 1);
    } else if (mv <= ch.autorange_low) {
      SwitchRange(ctx, ch, 0);
    }
  }
}

void DataloggerResultsStep(AcquisitionContext& ctx) {
  for (int k = 0; k < kChannelCount; ++k) {
    const Channel& ch = ctx.channels[k];
    if (!ch.acquiring || !ch.datalogger || ch.datalogger_save_period <= 0) continue;
    // Ends the step for the remaining channels too. Their save times stay untouched, so they are
    // still due at a later tick.
    if (HookAnswer(ctx.hooks.printer_busy, false) || AnyPostrunBusy(ctx.channels)) return;
    const int64_t now = ReadClock(ctx);
    // The period is in seconds: 90 becomes 1500 milli-minutes, then ticks. Widening to 64 bits
    // comes before the multiplication so that it cannot overflow.
    const int64_t period = MilliMinutesToTicks(int64_t{ch.datalogger_save_period} * 1000 / 60);
    int64_t& last = ctx.last_results_save[static_cast<size_t>(k)];
    if (now - last <= period) continue;
    last = now;
    ctx.host.Trace("<Saving results file>");
    CallHook(ctx.hooks.save_results_file, k);
    CallHook(ctx.hooks.refresh_results_window);
  }
}

}  // namespace corv
