#pragma once
// The stay-below-data pass: based points where a baseline segment would cut
// through the signal.

#include <cstdint>

#include "core/Channel.h"
#include "integration/IntegrationContext.h"

namespace corv {

// Walks the segments from `first` while a segment's start lies more than 5
// samples before `last` (and is not `last`). A segment from a drop, based or
// stored-drop point to the next point, both with resolved baselines, gets a
// based point (`inserted` = 1) at the sample — tested every `granularity`
// samples and at least 5 samples before the segment's end — whose slope from
// the segment's start is the smallest of those below the segment's own slope;
// the walk then goes on from the inserted point. When anything was inserted,
// every point after `first` through `last` gets its apex and area again.
// Does nothing when `stay_below_data` is off or either end is null. Returns
// whether points were inserted.
bool KeepBaselineBelowData(Channel& channel, int timing_rate, const IntegrationContext& context,
                           IntegrationPoint* first, IntegrationPoint* last);

// The pass over the whole list, from the first point to `last_real_ipoint`,
// as each integration pass ends. Segments that an earlier pass already walked
// are final in automatic integration and are not walked again: the walk goes
// on from the point where the previous one stopped (`below_data_from`), which
// inserts exactly what a walk from the first point would. ResetIntegration
// starts it from the first point again, as does a change of granularity.
// The points after index `made_after` must have been made by the calling
// integration pass, which computed their apex and area against their present
// neighbours: of those, only the ones the walk put a point before (or that it
// inserted) are computed again, since the others would come out the same.
// By default every point is computed again.
bool KeepBaselineBelowData(Channel& channel, int timing_rate, const IntegrationContext& context,
                           int64_t made_after = INT64_MAX);

}  // namespace corv
