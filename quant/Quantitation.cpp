/*
 * Turns a peak record's response into an amount. Quantitate first subtracts the matching spike
 * peak, then takes one of two paths: the component's curve applied to the response itself, or to
 * its ratio against an internal standard's area. Dilution scales either result by the channel's
 * weights, and a fixed standard amount and the multiplier come last. The spike and standard
 * records are read as they stand, so their areas must be settled beforehand.
 */
#include "quant/Quantitation.h"

#include "quant/ComponentTable.h"

namespace corv {

namespace {

// The threshold below which a quantity counts as absent (an internal
// standard's amount or peak).
constexpr double kPresent = 1e-5;

const Channel* SpikeChannel(const QuantContext& ctx, const Channel& channel) {
  // spike_channel counts from 1, so 0 gives -1 and means none; a channel is not subtracted from
  // itself either.
  const int spike = channel.spike_channel - 1;
  if (spike < 0 || spike == channel.index) return nullptr;
  return ctx.ChannelAt(spike);
}

const PeakRecord* MatchingSpikeRecord(const Channel& spike, int32_t number) {
  for (const PeakRecord& r : spike.peak_results) {
    if (IsNoValue(r.quant_area) || !(r.quant_area > 0)) continue;
    if (r.component != nullptr && r.component->number == number) return &r;
  }
  return nullptr;
}

// A component can belong to another channel's table, and its internal standard is then looked up
// there. The fallback serves when there is no channel table or no owner is found.
const Channel& TableOwner(const QuantContext& ctx, const ComponentEntry& component,
                          const Channel& fallback) {
  if (ctx.channels == nullptr) return fallback;
  const int owner = OwningChannel(*ctx.channels, &component);
  return owner >= 0 ? (*ctx.channels)[owner] : fallback;
}

// The response quantitation starts from: the height in millivolts or the area.
double Response(const PeakRecord& record, const ComponentEntry& c) {
  return c.measure_by == kMeasureHeight ? record.height / 1000.0 : record.quant_area;
}

// A peak whose area the rules took away has no response to look up: it
// gets the "no result" of a missing curve, not the curve's value far below 0.
double ExternalAmount(const QuantContext& ctx, const PeakRecord& record, const ComponentEntry& c,
                      const Channel& channel) {
  const double response = Response(record, c);
  if (IsNoValue(response)) return -1;
  return Dilution(ctx.CurveAmount(c, response), channel);
}

// The curve of a component computed against an internal standard relates
// area ratios to amount ratios.
double InternalAmount(const QuantContext& ctx, const PeakRecord& record, const ComponentEntry& c,
                      const Channel& channel) {
  const InternalStandard istd = FindInternalStandard(ctx, c, channel);
  const bool valid = istd.found && istd.record != nullptr && !IsNoValue(istd.record->quant_area) &&
                     istd.component->istd_amount > 0 && !IsNoValue(record.quant_area);
  if (!valid) return 0;
  // The divisor cannot be 0, as FindInternalStandard accepts records above kPresent. Area 500
  // against 250 gives ratio 2; if the curve answers 1.5 and the standard's amount is 10, the
  // amount is 15 before dilution.
  const double ratio = Response(record, c) / istd.record->quant_area;
  const double amount = istd.component->istd_amount * ctx.CurveAmount(c, ratio);
  return Dilution(amount, channel);
}

}  // namespace

void SubtractSpike(const QuantContext& ctx, PeakRecord& record, const Channel& channel) {
  if (record.component == nullptr || IsNoValue(record.area)) return;
  const Channel* spike = SpikeChannel(ctx, channel);
  if (spike == nullptr) return;
  const PeakRecord* match = MatchingSpikeRecord(*spike, record.component->number);
  if (match == nullptr) {
    record.spike_subtracted = 0;
    return;
  }
  // Starts from area, not from quant_area, so calling Quantitate again does not subtract the spike
  // twice.
  record.quant_area = record.area - match->quant_area;
  record.spike_subtracted = 1;
}

double Dilution(double value, const Channel& channel) {
  const double std_weight = channel.standard_weight;
  const double sample_weight = channel.sample_weight;
  // Standard weight 2 and sample weight 4 turn 10 into 5. A negative value passes unscaled, so -1
  // keeps its meaning, and a sample weight of 0 skips the division.
  if (value > 0 && (std_weight != 1 || sample_weight != 1) && sample_weight != 0)
    return std_weight / sample_weight * value;
  return value;
}

InternalStandard FindInternalStandard(const QuantContext& ctx, const ComponentEntry& component,
                                      const Channel& fallback) {
  InternalStandard istd;
  const int32_t n = component.istd_peak;
  const Channel& owner = TableOwner(ctx, component, fallback);
  // The record and the table row are searched separately: found may be true while record is null,
  // when the standard has a row but no peak above kPresent. InternalAmount therefore checks both.
  for (const PeakRecord& r : owner.peak_results) {
    if (r.component != nullptr && r.component->number == n && r.quant_area > kPresent) {
      istd.record = &r;
      break;
    }
  }
  for (const ComponentEntry& row : owner.components) {
    if (row.number == n) {
      istd.component = &row;
      istd.found = true;
      break;
    }
  }
  return istd;
}

void Quantitate(const QuantContext& ctx, PeakRecord& record, const Channel& channel) {
  // Must precede the amount, because an area response is read from the quant_area this call may
  // change.
  SubtractSpike(ctx, record, channel);
  const ComponentEntry* c = record.component;
  if (c == nullptr) {
    record.measure = -1;
    record.amount = -1;
    return;
  }
  if (c->istd_peak <= 0) {
    record.amount = ExternalAmount(ctx, record, *c, channel);
    // Keeps the curve's diluted result, before the fixed amount and the multiplier below alter
    // amount.
    record.measure = record.amount;
  } else {
    record.amount = InternalAmount(ctx, record, *c, channel);
    record.measure = -1;
  }
  // A component with a standard amount of its own reports that in place of the computed one. The
  // multiplier still applies: 5 with multiplier 2 reports 10.
  if (c->istd_amount > kPresent) record.amount = c->istd_amount;
  if (c->multiplier > 0 && c->multiplier != 1) record.amount *= c->multiplier;
}

}  // namespace corv
