/*
 * Maps a click to a sample index by scanning the visible samples and keeping the closest drawn
 * point. The valley test filters candidates before their screen position is asked for.
 */
#include "integration/SnapToSample.h"

#include <algorithm>

#include "integration/EngineArithmetic.h"

namespace corv {

using integration_detail::SampleAt;
using integration_detail::UsableSamples;

bool IsValleySample(const Channel& channel, int32_t i) {
  const int64_t here = SampleAt(channel, i);
  if (i + 1 >= UsableSamples(channel) || SampleAt(channel, i + 1) <= here) return false;
  // A level stretch counts when the signal fell into it.
  for (int32_t j = i - 1; j >= 0; --j) {
    const int64_t v = SampleAt(channel, j);
    if (v != here) return v > here;
  }
  // No earlier sample differs, so a level start of the trace is no valley.
  return false;
}

std::optional<int32_t> SnapToSample(const Channel& channel, const SampleScreen& screen,
                                    ScreenPoint click, bool valleys_only) {
  if (!screen.position) return std::nullopt;
  const int64_t from = std::max<int64_t>(0, int64_t{screen.first_visible} + 1);
  const int64_t to =
      std::min<int64_t>(int64_t{screen.last_visible} - 1, int64_t{UsableSamples(channel)} - 1);
  const int64_t reach = int64_t{screen.line_height} * screen.line_height / 4;
  std::optional<int32_t> best;
  // Starting at the limit lets one strict comparison do both jobs: with a line height of 16 the
  // limit is 64, so a point 8 pixels away is refused, and an equal later distance does not replace
  // an earlier one.
  int64_t best_distance = reach;
  for (int64_t i = from; i < to; ++i) {
    const auto index = static_cast<int32_t>(i);
    if (valleys_only && !IsValleySample(channel, index)) continue;
    const ScreenPoint p = screen.position(index);
    const int64_t dx = int64_t{p.x} - click.x;
    const int64_t dy = int64_t{p.y} - click.y;
    const int64_t distance = dx * dx + dy * dy;
    if (distance < best_distance) {
      best_distance = distance;
      best = index;
    }
  }
  return best;
}

}  // namespace corv
