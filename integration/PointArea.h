#pragma once
// The area, centroids and apex of the peak that ends at a point.

#include "core/Channel.h"

namespace corv {

// Computes the peak from `p`'s previous point Q (an origin at index 0, value
// and baseline 0 when there is none) to `p`:
// - `area`: signal above the baseline trapezoid; for a skimmed rider (p is a
//   lead skim point or Q a trail skim point) the part above the skim line
//   joining the two point values, with `parent_share` the part between the
//   skim line and the baseline;
// - `centroid`, `share_centroid`: area-weighted sample indices of those parts;
// - `apex`: the sample rising furthest above the valley-to-valley line.
// Areas are (signal × samples) / 1000 / `timing_rate` (channel 1's rate), never
// negative. A peak that starts at an inhibit point, or one whose baselines are
// not both resolved yet, gets zero areas.
void ComputePointArea(IntegrationPoint& p, const Channel& channel, int timing_rate);

// True when ComputePointArea sets `p`'s apex: `p` has a previous point, not an
// inhibit point, and both baselines are resolved. Otherwise the apex is left
// as it was, so a caller that sets it beforehand only needs to when this is
// false.
bool AreaPlacesApex(const IntegrationPoint& p);

}  // namespace corv
