#pragma once
// Bounded sample reads and the integer arithmetic the integration engine
// shares. Sums that can pass 32 bits are done in 64 (or 128) bits, so huge
// signals never overflow, while normal data truncates exactly as the 32-bit
// formulas do.

#include <algorithm>
#include <cstdint>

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

// Truncation toward zero into 32 bits, saturating; NaN gives 0.
int32_t TruncToInt32(double v);

// A baseline value: like TruncToInt32 but never the UNRESOLVED marker.
int32_t ToBaseline(double v);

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
