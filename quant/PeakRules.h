#pragma once
// The multiple-peak rules: which of several peaks identified as one
// component carries its area, sums over rows that share a number, and the
// total-rule windows that also count peaks of other components.

#include "core/Channel.h"
#include "quant/QuantContext.h"

namespace corv {

// Over the channel's records, in this order:
// 1. reset: area = quant_area = raw_area, spike_subtracted = 0;
// 2. by each record's component rule: 1 the first record keeps its area,
//    2 the last, 3 the largest raw_area (the first on equal values), 4 the
//    first carries the sum of raw_area; the other records of the component get
//    NO_VALUE; rule 0 (and any unknown rule) leaves every record as it is;
// 3. same-number sums: for a number that several rows of the table share,
//    the first of the records (not merged, with a value) whose component has
//    that number carries the sum of their quant_area, the others NO_VALUE;
// 4. total-rule windows (ApplyTotalRuleWindows).
void ApplyPeakRules(const QuantContext& ctx, Channel& channel);

// For every non-time-slice row N with rule 4: the raw_area of every record
// (not merged) identified otherwise whose apex Identify gives to N when only
// total-rule rows count is added to N's own record (the first identified as
// N); without one, a copy of the first such record is inserted before it
// with raw_area 0, the sum as area and quant_area, and N as component. The
// record that changed or was made is quantitated again. An own record whose
// area is no value (its total went to a same-number sum) is left so.
void ApplyTotalRuleWindows(const QuantContext& ctx, Channel& channel);

}  // namespace corv
