#pragma once
// Area percent and normalised percent over a channel's whole peak list.

#include "core/Channel.h"
#include "quant/QuantContext.h"

namespace corv {

// Runs the peak rules, then:
// - area percent: quant_area × 100 / S, S the sum of the quant_area that are
//   values; 0 when S is not above 0 and for a record whose area is no value;
// - normalised percent, for each record whose quant_area is a value:
//   amount × 100 / T (times norm_area_adjustment when that is not 1), T the
//   sum of those records' amounts that are not negative; -1 when its amount is
//   negative or T is not above 0. Records without a value keep theirs.
void ComputePercentages(const QuantContext& ctx, Channel& channel);

}  // namespace corv
