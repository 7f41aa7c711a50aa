#pragma once
// Naming peaks by retention window. A component with a reference peak has
// its window stretched or shrunk about the channel's relative start time in
// proportion to how far the reference peak moved from where it was expected;
// references chain through at most six levels.

#include <cstdint>

#include "core/Channel.h"
#include "quant/QuantContext.h"

namespace corv {

// How deep references chain before the factor is taken as 1.
inline constexpr int kReferenceDepthLimit = 6;

// The factor that scales windows referring to component number `reference`,
// from the channel's current peak records:
// - 1 when depth >= 6, reference is 0, no record of it was found, its
//   expected time (expected, else the middle of its window) is not above 0,
//   its apex time is not above 0, or the expected time (itself adjusted by the
//   reference's own reference) equals the relative start;
// - else (apex time − RS) / (adjusted expected − RS).
// The reference record is the first (rule 1), the last (rule 2) or the one
// with the largest quant_area (rules 0, 3, 4; the first on equal values) of
// the records whose component has that number and a rule 0..4; the rule is
// that of the first such record's component.
double RetentionFactor(const QuantContext& ctx, const Channel& channel, int32_t reference,
                       int depth);

struct ScaledWindow {
  double start = 0;
  double end = 0;
};

// The row's window scaled about the relative start RS by the factor of its
// reference: (w − RS) × F + RS for both ends.
ScaledWindow ScaleWindow(const QuantContext& ctx, const Channel& channel,
                         const ComponentEntry& row);

// The component whose scaled window holds the apex time strictly inside
// (start < t < end), or null. Among several: the lowest peak rule, then the
// narrower window, then the first in table order. `only_total_rule` keeps to
// rows with rule 4; `include_time_slice` lets time-slice rows take part.
const ComponentEntry* Identify(const QuantContext& ctx, const Channel& channel, int32_t apex,
                               bool only_total_rule, bool include_time_slice);

}  // namespace corv
