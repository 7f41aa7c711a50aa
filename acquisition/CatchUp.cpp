/*
 * Fills the gap a slow driver read leaves in each running channel by repeating its last sample, so
 * that sample positions keep matching the run clock.
 */
#include <algorithm>

#include "acquisition/AcquisitionEngine.h"
#include "core/TimeBase.h"
#include "method/SettingsFile.h"

namespace corv {

void CatchUp(AcquisitionContext& ctx) {
  if (ctx.settings.Read(settings::kOstrandCatchUp) == 0) return;
  for (int k = 0; k < kChannelCount; ++k) {
    Channel& ch = ctx.channels[k];
    if (!ch.running) continue;
    const Sample fill =
        ch.sample_count > 0 ? ch.samples[static_cast<size_t>(ch.sample_count - 1)] : 0;
    const int64_t elapsed = TicksToMilliMinutes(ReadClock(ctx) - ch.run_start_clock);
    // The smaller of capacity and real buffer size bounds the fill, so it cannot write past the
    // vector even if the two differ.
    const int64_t limit = std::min<int64_t>(ch.capacity, static_cast<int64_t>(ch.samples.size()));
    const int64_t target = std::min(limit, ctx.channels.MmToSamples(elapsed));
    if (target <= ch.sample_count) continue;
    std::fill(ch.samples.begin() + ch.sample_count, ch.samples.begin() + target, fill);
    ch.sample_count = static_cast<int32_t>(target);
  }
}

}  // namespace corv
