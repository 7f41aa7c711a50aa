#pragma once
// The baseline at a pending point, once the next baseline point is known.

#include <cstdint>

#include "core/IntegrationPoint.h"

namespace corv {

// Baseline at pending point `p`, between the baseline point (i0, b0) before it
// and the next one (i1, b1):
// - based, inhibit, rubber band: p's own value; lead horiz: b0; trail horiz: b1;
// - every other kind: the straight line (i0, b0)–(i1, b1) at p, unless that line
//   passes above p's value; then the rubber-band rule rests the baseline on
//   the lower envelope of the valleys that follow, and when no lower valley
//   follows, `p` itself becomes a based point (its `type` changes).
// `p.prev`, when it has a resolved baseline, is the envelope's left end;
// otherwise (i0, b0) is.
int32_t ResolveBaseline(IntegrationPoint& p, int32_t i0, int32_t b0, int32_t i1, int32_t b1);

}  // namespace corv
