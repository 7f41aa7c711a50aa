#include "integration/Baseline.h"

#include "integration/EngineArithmetic.h"

namespace corv {

using integration_detail::InterpolateLine;

namespace {

struct Anchor {
  int64_t index;
  int64_t baseline;
};

// The later valley R whose slope from `p` keeps falling below the slope from
// the anchor to `p`: the last R for which that slope drops, or null.
const IntegrationPoint* LowerEnvelopeEnd(const IntegrationPoint& p, Anchor q) {
  int64_t s = (p.value - q.baseline) / (p.index - q.index);
  const IntegrationPoint* end = nullptr;
  for (const IntegrationPoint* r = p.next; r != nullptr; r = r->next) {
    const int64_t sr = (static_cast<int64_t>(r->value) - p.value) / (r->index - p.index);
    if (s > sr) {
      s = sr;
      end = r;
    }
  }
  return end;
}

// The straight baseline would pass above the signal at `p`: rest it on the
// lower envelope of the following valleys, or make `p` a based point.
int32_t RubberBand(IntegrationPoint& p, Anchor fallback) {
  const IntegrationPoint* prev = p.prev;
  Anchor q = fallback;
  if (prev != nullptr && prev->baseline != UNRESOLVED) q = {prev->index, prev->baseline};
  if (q.index >= p.index) q = {p.index - 1, fallback.baseline};
  if (const IntegrationPoint* r = LowerEnvelopeEnd(p, q)) {
    return InterpolateLine(q.index, q.baseline, r->index, r->value, p.index);
  }
  p.type = kBased;
  return p.value;
}

}  // namespace

int32_t ResolveBaseline(IntegrationPoint& p, int32_t i0, int32_t b0, int32_t i1, int32_t b1) {
  if (IsBaselinePointType(p.type)) return p.value;
  if (p.type == kLeadHoriz) return b0;
  if (p.type == kTrailHoriz) return b1;
  const int32_t line = InterpolateLine(i0, b0, i1, b1, p.index);
  if (line <= p.value) return line;
  return RubberBand(p, {i0, b0});
}

}  // namespace corv
