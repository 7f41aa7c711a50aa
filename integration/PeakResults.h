#pragma once
// The results pass: the peak records rebuilt from a channel's points.

#include "core/Channel.h"
#include "integration/IntegrationContext.h"

namespace corv {

// Rebuilds the records of channel `channel` (0..5) from its points:
// 1. first the results of its spike channel and of the channels it merges;
// 2.-3. frees its records and makes one per point in list order (MakePeak),
//    bringing `ipoints_tail` and `last_real_ipoint` up to date on the way;
// 4.-5. adds the time-slice records, applies peak rules and percentages;
// 6. appends a copy of every record of each merged channel (`merged` = 1,
//    `source_channel` = that channel);
// 7. quantitates again every record with a component, then peak rules and
//    percentages again.
// Identification, quantitation, rules and percentages are the context's
// results pass. Spike and merge references that lead back to a channel whose
// results are being built are not followed again, so a cycle configured
// across channels ends.
void BuildPeakResults(ChannelTable& table, int channel, const IntegrationContext& context);

// For a chromatogram loaded with its stored points (and `integrated_count`
// set to `sample_count`): makes the records from the points (steps 2-4
// above) without peak rules, merging or percentages, which stay 0 until the
// next results pass or percentage computation.
void RebuildLoadedPeaks(Channel& channel, const IntegrationContext& context);

}  // namespace corv
