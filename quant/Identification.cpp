/*
 * Names a peak by finding the component whose retention window holds its apex, after the window
 * has followed the drift of a reference peak. Identify scales the window of each eligible row
 * through ScaleWindow, which takes its factor from RetentionFactor. That function reads the
 * channel's peak records, so a reference peak must already carry its component there; until it
 * does, the factor is 1 and the window stays put. Times are compared in milliminutes throughout.
 */
#include "quant/Identification.h"

#include <cmath>

namespace corv {

namespace {

bool IsReferenceCandidate(const PeakRecord& record, int32_t reference) {
  const ComponentEntry* c = record.component;
  return c != nullptr && c->number == reference && c->peak_rule >= kEachPeak &&
         c->peak_rule <= kTotalOfPeaks;
}

// The record that stands for component number `reference`, chosen by the
// rule of the first candidate's component.
const PeakRecord* FindReferenceRecord(const Channel& channel, int32_t reference) {
  const PeakRecord* chosen = nullptr;
  int32_t rule = kEachPeak;
  for (const PeakRecord& record : channel.peak_results) {
    if (!IsReferenceCandidate(record, reference)) continue;
    if (chosen == nullptr) {
      chosen = &record;
      rule = record.component->peak_rule;
      continue;
    }
    if (rule == kFirstPeak) continue;
    // For areas 5, 9, 9 the last-peak rule ends on the third record, the area rules on the second,
    // because an equal area does not replace the chosen one.
    if (rule == kLastPeak || record.quant_area > chosen->quant_area) chosen = &record;
  }
  return chosen;
}

double ExpectedTime(const ComponentEntry& row) {
  return row.expected > 0 ? row.expected : (row.window_start + row.window_end) / 2;
}

}  // namespace

double RetentionFactor(const QuantContext& ctx, const Channel& channel, int32_t reference,
                       int depth) {
  // The depth limit also ends the recursion when references form a loop, such as a component that
  // refers to itself.
  if (depth >= kReferenceDepthLimit || reference == 0) return 1;
  const PeakRecord* record = FindReferenceRecord(channel, reference);
  if (record == nullptr) return 1;
  const ComponentEntry& ref = *record->component;
  const double expected = ExpectedTime(ref);
  if (!(expected > 0)) return 1;
  const double rs = channel.relative_start;
  const double adjusted =
      (expected - rs) * RetentionFactor(ctx, channel, ref.ref_peak, depth + 1) + rs;
  const double found =
      static_cast<double>(IndexToMilliMinutes(record->apex, ctx.TimingRate(channel)));
  if (found <= 0 || adjusted == rs) return 1;
  // With a relative start of 1000, a reference expected at 5000 and found at 5400 gives 4400 /
  // 4000 = 1.1.
  const double factor = (found - rs) / (adjusted - rs);
  // A reference expected a hair from the relative start would give an
  // infinite factor; such a window means nothing, so it is left unscaled.
  return std::isfinite(factor) ? factor : 1;
}

ScaledWindow ScaleWindow(const QuantContext& ctx, const Channel& channel,
                         const ComponentEntry& row) {
  const double factor = RetentionFactor(ctx, channel, row.ref_peak, 0);
  const double rs = channel.relative_start;
  // Under a factor of 1.1 and a relative start of 1000, a window of 6000 to 6400 becomes 6500 to
  // 6940.
  return {(row.window_start - rs) * factor + rs, (row.window_end - rs) * factor + rs};
}

// The result points into channel.components, so it must not be kept across a change to that table.
const ComponentEntry* Identify(const QuantContext& ctx, const Channel& channel, int32_t apex,
                               bool only_total_rule, bool include_time_slice) {
  const double t = static_cast<double>(IndexToMilliMinutes(apex, ctx.TimingRate(channel)));
  const ComponentEntry* winner = nullptr;
  double winner_width = 0;
  for (const ComponentEntry& row : channel.components) {
    if (only_total_rule && row.peak_rule != kTotalOfPeaks) continue;
    if (!include_time_slice && row.time_slice != 0) continue;
    const ScaledWindow w = ScaleWindow(ctx, channel, row);
    if (!(w.start < t && t < w.end)) continue;
    const double width = w.end - w.start;
    // The rule outranks the width: a row with rule 1 and width 400 beats one with rule 2 and width
    // 100.
    const bool better = winner == nullptr || row.peak_rule < winner->peak_rule ||
                        (row.peak_rule == winner->peak_rule && width < winner_width);
    if (better) {
      winner = &row;
      winner_width = width;
    }
  }
  return winner;
}

}  // namespace corv
