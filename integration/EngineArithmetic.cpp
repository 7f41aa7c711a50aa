/*
 * Interpolates baselines in double precision and searches a half-open sample range for its
 * maximum; both accept degenerate input, coinciding ends or an empty range.
 */
#include "integration/EngineArithmetic.h"

#include <cmath>
#include <limits>

namespace corv::integration_detail {

int32_t InterpolateLine(int64_t xa, int64_t ya, int64_t xb, int64_t yb, int64_t x) {
  if (ya == yb || xa == xb) return ToBaseline(static_cast<double>(ya));
  const double dx = static_cast<double>(x - xa);
  const double dy = static_cast<double>(yb - ya);
  // Truncation comes after ya is added: from (0, 10) to (4, 0) at x = 3, -7.5 + 10 = 2.5 gives 2,
  // while truncating -7.5 first would give 3.
  return ToBaseline(dx * dy / static_cast<double>(xb - xa) + static_cast<double>(ya));
}

int32_t LargestSampleIndex(const Channel& channel, int32_t from, int32_t to) {
  // `from` is read even when the range is empty.
  return WithSampleReader(channel, from, std::max(from + int64_t{1}, int64_t{to}), [&](auto read) {
    int32_t best = from;
    int64_t best_value = read(from);
    for (int32_t i = from + 1; i < to; ++i) {
      const int64_t v = read(i);
      if (v > best_value) {
        best = i;
        best_value = v;
      }
    }
    return best;
  });
}

}  // namespace corv::integration_detail
