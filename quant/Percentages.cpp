/*
 * Turns a channel's areas and amounts into shares of their totals, summing over the whole list
 * before dividing.
 */
#include "quant/Percentages.h"

#include "quant/PeakRules.h"

namespace corv {

namespace {

void ComputeAreaPercent(PeakList& records) {
  double sum = 0;
  for (const PeakRecord& r : records) {
    if (!IsNoValue(r.quant_area)) sum += r.quant_area;
  }
  for (PeakRecord& r : records) {
    r.area_percent = !IsNoValue(r.quant_area) && sum > 0 ? r.quant_area * 100 / sum : 0;
  }
}

void ComputeNormPercent(PeakList& records, double adjustment) {
  double total = 0;
  // Amounts 2, 6 and -1 with valid areas give a total of 8 and percentages of 25, 75 and -1.
  for (const PeakRecord& r : records) {
    if (!IsNoValue(r.quant_area) && r.amount >= 0) total += r.amount;
  }
  for (PeakRecord& r : records) {
    if (IsNoValue(r.quant_area)) continue;
    if (r.amount < 0 || total <= 0) {
      r.norm_percent = -1;
      continue;
    }
    r.norm_percent = r.amount * 100 / total;
    if (adjustment != 1) r.norm_percent *= adjustment;
  }
}

}  // namespace

void ComputePercentages(const QuantContext& ctx, Channel& channel) {
  // Has to come first: the rules settle which quant_area are values, and both percentages leave
  // out the rest.
  ApplyPeakRules(ctx, channel);
  ComputeAreaPercent(channel.peak_results);
  ComputeNormPercent(channel.peak_results, channel.norm_area_adjustment);
}

}  // namespace corv
