#pragma once
// The integration's baseline under every sample, as the text chromatogram
// file stores it beside each sample.

#include <cstdint>
#include <vector>

#include "core/Channel.h"

namespace corv {

// Baseline at sample i = signal minus HeightAboveBaseline, truncated; 0 for
// every sample when the channel has no points.
std::vector<int32_t> BaselineValues(const Channel& channel);

}  // namespace corv
