#pragma once
// One incremental integration pass over the samples that arrived since the
// previous pass.

#include "core/Channel.h"
#include "integration/IntegrationContext.h"

namespace corv {

// Examines the samples from `integrated_count` to `sample_count` in strides of
// `detect_step`: applies the integration events that fall due, detects the
// valleys between peaks, adds integration points, resolves pending baselines
// and makes the records of completed peaks; then runs the stay-below-data
// pass. A channel that is not running is closed with a based point at its
// last sample. `timing_rate` is channel 1's sample rate.
//
// Incremental passes give the points of a single pass over the same data when
// the last samples arrive with `running` cleared: the detector's stride goes
// on from where the previous pass stopped (`detect_next`), and a pass of a
// running channel without new samples examines nothing. One exception is
// inherent: a pass that ends with only the start point leaves the detector
// flat, as a single pass would not.
//
// Returns false only when the start point cannot be allocated ("Out of
// memory"); other allocation failures leave that point out and go on.
bool IntegrateStep(Channel& channel, int timing_rate, const IntegrationContext& context);

// The same for channel `channel` (0..5) of `table`, with channel 1's rate.
bool IntegrateStep(ChannelTable& table, int channel, const IntegrationContext& context);

}  // namespace corv
