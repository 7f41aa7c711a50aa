#pragma once
// Heights above the baseline and the width points of a peak.

#include <cstdint>

#include "core/Channel.h"

namespace corv {

// Signal minus baseline at sample `i` (a sample outside the buffer counts as
// 0), the baseline being the line from `p`'s previous point to `p`: between
// the two point values when `p` is a lead skim point or the previous point a
// trail skim point, between the two baselines otherwise (0 when either of
// those is unresolved). With no previous point the line starts at (0, 0); with
// no `p` the result is the sample itself.
int64_t HeightAboveBaseline(const Channel& channel, const IntegrationPoint* p, int64_t i);

// The same, with the point that covers `i`: the first point whose index is
// greater than `i`, or the last point.
int64_t HeightAboveBaseline(const Channel& channel, int64_t i);

struct WidthPoints {
  int32_t left = 0;
  int32_t right = 0;
};

// Where the signal falls to `fraction` of the record's height:
// level = sample(apex) + trunc(height × (fraction − 1)); left is the first
// index at or below the apex whose sample is ≤ level (−1 when none), right
// the first at or above it (`sample_count` when none). Both 0 when the apex
// lies outside the samples.
WidthPoints FindWidthPoints(const Channel& channel, const PeakRecord& record, double fraction);

}  // namespace corv
