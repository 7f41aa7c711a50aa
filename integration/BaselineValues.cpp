/*
 * Computes a baseline for each stored sample in one forward pass, moving through samples and
 * integration points together so the point search never restarts.
 */
#include "integration/BaselineValues.h"

#include <algorithm>
#include <limits>

#include "integration/PeakGeometry.h"

namespace corv {

std::vector<int32_t> BaselineValues(const Channel& channel) {
  const int64_t count =
      std::min<int64_t>(channel.sample_count, static_cast<int64_t>(channel.samples.size()));
  // A negative sample count gives an empty result; cast unclamped, it would become a huge size.
  std::vector<int32_t> out(static_cast<size_t>(std::max<int64_t>(count, 0)), 0);
  const IntegrationPoint* p = channel.ipoints.head();
  if (p == nullptr) return out;
  for (int64_t i = 0; i < count; ++i) {
    // The point that covers i: the first whose index is greater, else the last.
    while (p->index <= i && p->next != nullptr) p = p->next;
    // With points at 0 and 50, samples 0 to 49 use the point at 50, and so do later ones, as it is
    // the last.
    const int64_t base =
        channel.samples[static_cast<size_t>(i)] - HeightAboveBaseline(channel, p, i);
    // Saturates, so 2147483648 is stored as 2147483647 and does not wrap negative.
    out[static_cast<size_t>(i)] = static_cast<int32_t>(std::clamp<int64_t>(
        base, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  }
  return out;
}

}  // namespace corv
