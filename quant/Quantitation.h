#pragma once
// Amounts of identified peaks: external standard through the component's
// curve, or the ratio to an internal standard peak; dilution by the standard
// and sample weights; the multiplication factor; the same component's area on
// a spike channel subtracted first.

#include "core/Channel.h"
#include "quant/QuantContext.h"

namespace corv {

// When the record has a component, its area is a value and the channel's
// spike channel (1..6) is another channel: the first record there whose
// quant_area is a value above 0 and whose component has the same number is
// subtracted (quant_area = area − its quant_area, spike_subtracted = 1);
// when there is none, spike_subtracted = 0 and quant_area stays.
void SubtractSpike(const QuantContext& ctx, PeakRecord& record, const Channel& channel);

// standard_weight / sample_weight × v when v > 0, a weight differs from 1 and
// the sample weight is not 0; otherwise v (a negative "no result" passes).
double Dilution(double value, const Channel& channel);

struct InternalStandard {
  const ComponentEntry* component = nullptr;  // first row numbered istd_peak
  const PeakRecord* record = nullptr;         // first record of that number, quant_area > 1e-5
  bool found = false;                         // the row exists
};

// The internal standard of `component` (istd_peak ≥ 1), looked up in the
// channel whose table holds the component; `fallback` when no channel of the
// table holds it (a record outside the six channels).
InternalStandard FindInternalStandard(const QuantContext& ctx, const ComponentEntry& component,
                                      const Channel& fallback);

// Sets quant_area (spike subtraction), spike_subtracted, measure and amount.
// Without a component measure and amount are -1. A response that is no value
// (an area the peak rules excluded) looks up nothing and counts as a missing
// curve. measure is the external
// result after dilution (-1 for internal-standard components); amount is the
// final result: the internal result (0 when the reference is not valid), or
// the external one, or the component's own istd_amount when it is an internal
// standard; then times the multiplier when that is above 0 and not 1.
void Quantitate(const QuantContext& ctx, PeakRecord& record, const Channel& channel);

}  // namespace corv
