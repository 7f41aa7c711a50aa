#pragma once
// Bounded sample reads and the integer arithmetic the integration engine
// shares. Sums that can pass 32 bits are done in 64 (or 128) bits, so huge
// signals never overflow, while normal data truncates exactly as the 32-bit
// formulas do.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/Channel.h"

namespace corv::integration_detail {

__extension__ using Int128 = __int128;

// Samples that may be read: `sample_count`, never more than the buffer holds.
inline int32_t UsableSamples(const Channel& channel) {
  const int64_t held = static_cast<int64_t>(channel.samples.size());
  return static_cast<int32_t>(std::clamp<int64_t>(channel.sample_count, 0, held));
}

// The sample at `i`; 0 outside the stored samples.
inline int64_t SampleAt(const Channel& channel, int64_t i) {
  return (i >= 0 && i < UsableSamples(channel)) ? channel.samples[static_cast<size_t>(i)] : 0;
}

// Calls `body` with a reader of the sample at an index in [from, to): a plain
// array read when the whole range lies inside the stored samples, SampleAt
// otherwise. Loops over many samples use it to drop the bound check from
// every read while still reading 0 outside the samples.
template <typename Body>
decltype(auto) WithSampleReader(const Channel& channel, int64_t from, int64_t to, Body&& body) {
  if (from >= 0 && to <= UsableSamples(channel)) {
    const Sample* samples = channel.samples.data();
    return body([samples](int64_t i) -> int64_t { return samples[i]; });
  }
  return body([&channel](int64_t i) { return SampleAt(channel, i); });
}

// Truncation toward zero into 32 bits, saturating; NaN gives 0. Inline: it is
// used for every point and record.
inline int32_t TruncToInt32(double v) {
  if (std::isnan(v)) return 0;
  const double t = std::trunc(v);
  if (t >= static_cast<double>(std::numeric_limits<int32_t>::max())) return INT32_MAX;
  if (t <= static_cast<double>(std::numeric_limits<int32_t>::min())) return INT32_MIN;
  return static_cast<int32_t>(t);
}

// A baseline value: like TruncToInt32 but never the UNRESOLVED marker.
inline int32_t ToBaseline(double v) {
  const int32_t b = TruncToInt32(v);
  return b == UNRESOLVED ? UNRESOLVED + 1 : b;
}

// The interpolation of the engine: ya when ya = yb, otherwise
// trunc((x − xa) × (yb − ya) / (xb − xa) + ya) in reals (ya when xa = xb).
int32_t InterpolateLine(int64_t xa, int64_t ya, int64_t xb, int64_t yb, int64_t x);

// Index of the largest sample in [from, to), the first on equal values;
// `from` when the range is empty.
int32_t LargestSampleIndex(const Channel& channel, int32_t from, int32_t to);

// Usable rate for areas: channel 1's rate, 1 when it is not positive.
inline int SafeRate(int timing_rate) {
  return timing_rate > 0 ? timing_rate : 1;
}

}  // namespace corv::integration_detail
