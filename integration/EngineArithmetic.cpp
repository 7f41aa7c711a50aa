#include "integration/EngineArithmetic.h"

#include <cmath>
#include <limits>

namespace corv::integration_detail {

int32_t TruncToInt32(double v) {
  if (std::isnan(v)) return 0;
  const double t = std::trunc(v);
  if (t >= static_cast<double>(std::numeric_limits<int32_t>::max())) return INT32_MAX;
  if (t <= static_cast<double>(std::numeric_limits<int32_t>::min())) return INT32_MIN;
  return static_cast<int32_t>(t);
}

int32_t ToBaseline(double v) {
  const int32_t b = TruncToInt32(v);
  return b == UNRESOLVED ? UNRESOLVED + 1 : b;
}

int32_t InterpolateLine(int64_t xa, int64_t ya, int64_t xb, int64_t yb, int64_t x) {
  if (ya == yb || xa == xb) return ToBaseline(static_cast<double>(ya));
  const double dx = static_cast<double>(x - xa);
  const double dy = static_cast<double>(yb - ya);
  return ToBaseline(dx * dy / static_cast<double>(xb - xa) + static_cast<double>(ya));
}

int32_t LargestSampleIndex(const Channel& channel, int32_t from, int32_t to) {
  if (from >= 0 && from < to && to <= UsableSamples(channel)) {
    // Inside the stored samples: no bound checks in the loop.
    const Sample* samples = channel.samples.data();
    int32_t best = from;
    Sample best_value = samples[from];
    for (int32_t i = from + 1; i < to; ++i) {
      if (samples[i] > best_value) {
        best = i;
        best_value = samples[i];
      }
    }
    return best;
  }
  int32_t best = from;
  int64_t best_value = SampleAt(channel, from);
  for (int32_t i = from + 1; i < to; ++i) {
    const int64_t v = SampleAt(channel, i);
    if (v > best_value) {
      best = i;
      best_value = v;
    }
  }
  return best;
}

}  // namespace corv::integration_detail
