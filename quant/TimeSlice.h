#pragma once
// Time-slice components measure the whole signal over their window instead
// of a detected peak: the area between the signal and the integration's
// baseline, clipped to the window.

#include "core/Channel.h"
#include "quant/QuantContext.h"

namespace corv {

// The area (area units) above the line under each integration segment,
// clipped to the row's window as sample indices. A segment is skipped when
// it lies wholly outside the window, starts at an inhibit point or has a
// baseline that is not resolved. The line is the value-to-value skim line for
// a rider (the end is a lead skim point or the start a trail skim point) and
// the baseline otherwise; a clipped end takes the value and baseline
// interpolated there along its segment. Segments whose clipped width is not
// positive (a window that ends before it starts) add nothing.
double TimeSliceArea(const QuantContext& ctx, const Channel& channel, const ComponentEntry& row);

// For every time-slice row in table order whose window end the integration
// has reached (its sample index is not beyond last_real_ipoint) and whose
// area is above 0: a record with raw_area = quant_area = that area, area 0,
// apex at the window start, height 0 and the row as component, inserted by
// apex.
void AddTimeSliceRecords(const QuantContext& ctx, Channel& channel);

}  // namespace corv
