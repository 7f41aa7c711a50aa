/*
 * Takes each driver reading through sign, zero offset, absorbance and baseline into the channel's
 * last value, and during a run into its sample buffer. ReadDriver publishes the context for the
 * driver's callback, which passes readings to StoreReading; that in turn hands the raw value on to
 * following channels that copy their predecessor.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "acquisition/AcquisitionEngine.h"
#include "core/TimeBase.h"
#include "method/EventTable.h"

namespace corv {

namespace {

constexpr double kMicro = 1000000.0;

int32_t SaturateToSample(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// a × 1 000 000 truncated toward zero, kept within the sample range.
int64_t AbsorbanceToSample(double a) {
  const double scaled = std::trunc(a * kMicro);
  // The negated comparisons also catch NaN, which ends here as the minimum instead of reaching an
  // undefined cast.
  if (!(scaled > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (!(scaled < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int64_t>(scaled);
}

// Only channels 2..6 can take the readings of the channel before them.
bool TakesPreviousChannel(const Channel& channel, int index) {
  return index > 0 && channel.acquire_from_previous != 0;
}

// Works in 64 bits so that negation and offset cannot overflow; the result may exceed the sample
// range, and the caller saturates it. `last_raw_value` is taken before absorbance and baseline.
// With reference 0, a signal of 100000 gives absorbance 1 and sample 1000000.
int64_t Condition(const ChannelTable& channels, Channel& ch, int index, int32_t raw) {
  int64_t v = raw;
  if (ch.inverted) v = -v;
  if (ch.reverse_polarity) v = -v;
  ch.last_raw_value = SaturateToSample(v + ch.zero_offset);
  v = ch.last_raw_value;
  if (ch.absorbance_mode) {
    ch.absorbance =
        ch.absorbance_reference - std::log10(static_cast<double>(std::max<int64_t>(v, 1)) / kMicro);
    v = AbsorbanceToSample(ch.absorbance);
  }
  // Without a baseline sample at this index yet, the value stays uncorrected.
  const int b = ch.baseline_channel;
  if (b >= 0 && b < kChannelCount && b != index) {
    const Channel& base = channels[b];
    const auto at = static_cast<size_t>(ch.sample_count);
    if (base.sample_count > ch.sample_count && at < base.samples.size()) v -= base.samples[at];
  }
  return v;
}

// Stores `last_value` (or, with software loopback, channel 6's sample at the
// same index) and executes the events due at the run time now.
void StoreInRun(AcquisitionContext& ctx, Channel& ch) {
  const auto at = static_cast<size_t>(ch.sample_count);
  // A full buffer drops the sample, but events and elapsed time go on.
  if (ch.sample_count < ch.capacity && at < ch.samples.size()) {
    Sample s = ch.last_value;
    if (ctx.software_loopback) {
      const Channel& source = ctx.channels[kChannelCount - 1];
      s = source.sample_count > ch.sample_count && at < source.samples.size() ? source.samples[at]
                                                                              : 0;
    }
    ch.samples[at] = s;
    ++ch.sample_count;
  }
  const int64_t now = TicksToMilliMinutes(ReadClock(ctx) - ch.run_start_clock);
  const int32_t now_mm = SaturateToSample(now);
  if (ch.next_event != nullptr) ExecuteDueEvents(ch, now_mm, ctx.relays, ctx.host);
  ch.run_elapsed = now_mm;
}

// The driver callback has no context parameter, so it finds the context here; on another thread it
// would see null.
thread_local AcquisitionContext* t_reading_context = nullptr;

// The callback handed to the driver. Readings for a channel outside 0..5, or
// arriving outside a read, are dropped.
int32_t DeliverReading(int32_t channel, int32_t microvolts) {
  AcquisitionContext* ctx = t_reading_context;
  if (ctx != nullptr && IsValidChannel(channel)) StoreReading(*ctx, channel, microvolts, false);
  return 1;
}

}  // namespace

// With channels 2 and 3 active and chained, a reading for channel 1 reaches all three, each
// conditioning the same raw value with its own settings.
void StoreReading(AcquisitionContext& ctx, int channel, int32_t raw, bool chained) {
  Channel& ch = ctx.channels[channel];
  if (!chained && TakesPreviousChannel(ch, channel)) return;
  const int64_t v = Condition(ctx.channels, ch, channel, raw);
  ch.last_value = ch.output_muted ? 0 : SaturateToSample(v);
  if (ch.running) StoreInRun(ctx, ch);
  if (channel + 1 < kChannelCount) {
    const Channel& next = ctx.channels[channel + 1];
    if (next.active && next.acquire_from_previous) StoreReading(ctx, channel + 1, raw, true);
  }
}

bool ReadDriver(AcquisitionContext& ctx) {
  // Restoring the outer pointer keeps a nested read from cutting off the one around it.
  AcquisitionContext* outer = t_reading_context;
  t_reading_context = &ctx;
  const bool ok = ctx.driver.ReadData(&DeliverReading);
  t_reading_context = outer;
  return ok;
}

}  // namespace corv
