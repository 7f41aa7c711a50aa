#include "integration/KeepBaselineBelowData.h"

#include <algorithm>
#include <new>
#include <optional>

#include "integration/EngineArithmetic.h"
#include "integration/PointArea.h"

namespace corv {

using namespace integration_detail;

namespace {

// Samples kept clear at the end of a segment.
constexpr int32_t kMargin = 5;

bool SegmentIsExamined(const IntegrationPoint& cur) {
  const IntegrationPoint* next = cur.next;
  const bool kind = cur.type == kDrop || cur.type == kBased || cur.type == kStoredDrop;
  return kind && cur.baseline != UNRESOLVED && next->baseline != UNRESOLVED &&
         next->index > cur.index;
}

// The sample of the segment from `cur` with the smallest slope from cur's
// baseline below the segment's own slope (the first on equal slopes).
std::optional<int32_t> LowestDip(const Channel& channel, const IntegrationPoint& cur, int32_t g) {
  const IntegrationPoint& next = *cur.next;
  const double b = cur.baseline;
  double lowest = (next.baseline - b) / (static_cast<double>(next.index) - cur.index);
  const int64_t from = static_cast<int64_t>(cur.index) + g;
  const int64_t to = int64_t{next.index} - kMargin;
  return WithSampleReader(channel, from, std::max(from, to), [&](auto read) {
    std::optional<int32_t> dip;
    for (int64_t i = from; i < to; i += g) {
      const double si = (static_cast<double>(read(i)) - b) / static_cast<double>(i - cur.index);
      if (si < lowest) {
        lowest = si;
        dip = static_cast<int32_t>(i);
      }
    }
    return dip;
  });
}

IntegrationPoint* InsertBasedPoint(Channel& channel, int32_t index,
                                   const IntegrationContext& context) {
  const auto value = static_cast<int32_t>(SampleAt(channel, index));
  try {
    IntegrationPoint* p = channel.ipoints.Create(index, value, kBased);
    p->apex = index;
    p->inserted = 1;
    return p;
  } catch (const std::bad_alloc&) {
    context.ReportOutOfMemory();
    return nullptr;
  }
}

// True for a point made after `made_after` (apex and area computed against its
// neighbours by the pass that made it) that is not next to an inserted point.
bool AreaStands(const IntegrationPoint& p, int64_t made_after) {
  return p.index > made_after && !p.inserted && !p.prev->inserted;
}

// Apex as the largest sample since the previous point, then the area (which
// moves the apex again above the valley-to-valley line, so the first search is
// only made when the area leaves the apex alone).
void RecomputeArea(Channel& channel, int timing_rate, IntegrationPoint& p) {
  if (!AreaPlacesApex(p)) p.apex = LargestSampleIndex(channel, p.prev->index, p.index);
  ComputePointArea(p, channel, timing_rate);
}

void RecomputeAreas(Channel& channel, int timing_rate, IntegrationPoint* first,
                    const IntegrationPoint* last, int64_t made_after) {
  for (IntegrationPoint* p = first->next; p != nullptr; p = p->next) {
    if (!AreaStands(*p, made_after)) RecomputeArea(channel, timing_rate, *p);
    if (p == last) break;
  }
}

// Where a walk ended: whether it inserted points, and the point it stopped at.
struct Walk {
  bool inserted = false;
  const IntegrationPoint* stopped = nullptr;
};

Walk WalkSegments(Channel& channel, const IntegrationContext& context, IntegrationPoint* first,
                  const IntegrationPoint* last) {
  const int32_t g = std::max(1, context.options.granularity);
  const int64_t stop = int64_t{last->index} - kMargin;
  Walk walk;
  IntegrationPoint* cur = first;
  for (; cur->next != nullptr && cur != last && cur->index < stop; cur = cur->next) {
    if (!SegmentIsExamined(*cur)) continue;
    if (const std::optional<int32_t> dip = LowestDip(channel, *cur, g)) {
      walk.inserted |= InsertBasedPoint(channel, *dip, context) != nullptr;
    }
  }
  walk.stopped = cur;
  return walk;
}

// The point the previous pass's walk stopped at. Every segment before it was
// examined, and in automatic integration the points before `last_real_ipoint`
// never change, so walking them again would insert nothing.
IntegrationPoint* ResumePoint(Channel& channel, int32_t g) {
  if (channel.below_data_granularity != g) return channel.ipoints.head();
  IntegrationPoint* p = channel.ipoints.FindAtOrBefore(channel.below_data_from);
  return p != nullptr ? p : channel.ipoints.head();
}

}  // namespace

bool KeepBaselineBelowData(Channel& channel, int timing_rate, const IntegrationContext& context,
                           IntegrationPoint* first, IntegrationPoint* last) {
  if (!context.options.stay_below_data || first == nullptr || last == nullptr) return false;
  const Walk walk = WalkSegments(channel, context, first, last);
  if (walk.inserted) RecomputeAreas(channel, timing_rate, first, last, INT64_MAX);
  return walk.inserted;
}

bool KeepBaselineBelowData(Channel& channel, int timing_rate, const IntegrationContext& context,
                           int64_t made_after) {
  IntegrationPoint* last = channel.last_real_ipoint;
  if (!context.options.stay_below_data) channel.below_data_granularity = 0;
  if (!context.options.stay_below_data || last == nullptr || channel.ipoints.empty()) return false;
  const int32_t g = std::max(1, context.options.granularity);
  IntegrationPoint* first = ResumePoint(channel, g);
  const Walk walk = WalkSegments(channel, context, first, last);
  // Points before `first` keep their neighbours, so their areas stand.
  if (walk.inserted) RecomputeAreas(channel, timing_rate, first, last, made_after);
  channel.below_data_from = walk.stopped->index;
  channel.below_data_granularity = g;
  return walk.inserted;
}

}  // namespace corv
