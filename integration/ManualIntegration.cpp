/*
 * Carries out manual edits on one channel: placing, replacing or removing a point, drawing a
 * baseline, negating a range of samples and subtracting a level from a sample onward. Point edits
 * save an undo copy, change the point list and let RecomputeAround rebuild baselines, areas and
 * peak records between the nearest anchors. Sample edits overwrite the signal in place and hand
 * the whole channel to Reintegrate instead. Both share the channel's cached list ends,
 * `ipoints_tail` and `last_real_ipoint`, which are found again whenever points are added, deleted
 * or resolved.
 */
#include "integration/ManualIntegration.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

#include "integration/Baseline.h"
#include "integration/EngineArithmetic.h"
#include "integration/KeepBaselineBelowData.h"
#include "integration/MakePeak.h"
#include "integration/ManualHistory.h"
#include "integration/PointArea.h"
#include "integration/Reintegrate.h"
#include "platform/Host.h"

namespace corv {

using namespace integration_detail;

namespace {

// Anchors are the points whose index and value fix the baseline of the points between them, so
// they also bound what an edit can change.
bool IsAnchor(const IntegrationPoint* p) {
  return p != nullptr && (p->type == kBased || p->type == kInhibit);
}

// The search starts at the neighbour, so `p` is never its own anchor; an edited based point
// therefore affects the stretches on both sides of it.
IntegrationPoint* AnchorBefore(IntegrationPoint* p) {
  for (IntegrationPoint* q = p->prev; q != nullptr; q = q->prev) {
    if (IsAnchor(q)) return q;
  }
  return nullptr;
}

IntegrationPoint* AnchorAfter(IntegrationPoint* p) {
  for (IntegrationPoint* q = p->next; q != nullptr; q = q->next) {
    if (IsAnchor(q)) return q;
  }
  return nullptr;
}

// The point tools and zero act only on an integrated channel at rest.
bool AcceptsPointEdits(const Channel& c) {
  return c.integrate != 0 && c.running == 0;
}

bool ValidChannel(int channel) {
  return channel >= 0 && channel < kChannelCount;
}

void Redraw(const IntegrationContext& context, int channel) {
  if (context.host != nullptr) context.host->RequestRedraw(channel);
}

// The channel's own records whose apex lies strictly between `from` and `to`.
void RemoveRecordsBetween(Channel& c, int32_t from, int32_t to) {
  c.peak_results.RemoveIf(
      [&](const PeakRecord& r) { return !r.merged && r.apex > from && r.apex < to; });
}

// Unlinks `p`, together with the record of the peak that ended at it.
void DeletePoint(Channel& c, IntegrationPoint* p) {
  const int32_t index = p->index;
  c.peak_results.RemoveIf([&](const PeakRecord& r) { return !r.merged && r.end == index; });
  // The cached ends are cleared while `p` still exists; RelinkPointEnds then finds them again in
  // the shortened list.
  if (c.last_real_ipoint == p) c.last_real_ipoint = nullptr;
  if (c.ipoints_tail == p) c.ipoints_tail = nullptr;
  c.ipoints.Remove(p);
  RelinkPointEnds(c);
}

// The first point in list order less than kManualNearSamples from `s`.
IntegrationPoint* PointNear(Channel& c, int32_t s) {
  for (auto& [index, p] : c.ipoints) {
    // Widened to 64 bits so that the difference of two 32-bit indexes cannot overflow.
    if (std::abs(int64_t{index} - s) < kManualNearSamples) return &p;
    if (index >= s + kManualNearSamples) break;
  }
  return nullptr;
}

// Makes room for a drawn baseline's end at `s`: the first point near it
// goes, and so does a point left at `s` itself (the first near one lay
// before it), since the list hands back an existing point unchanged and the
// end would keep that point's kind and height instead of the drawn one.
void ClearForDrawnEnd(Channel& c, int32_t s) {
  if (IntegrationPoint* near = PointNear(c, s)) DeletePoint(c, near);
  if (IntegrationPoint* at = c.ipoints.Find(s)) DeletePoint(c, at);
}

// Step 4 of RecomputeAround for one point C between the anchors Q and R.
void RecomputePoint(Channel& c, int timing_rate, IntegrationPoint& p,
                    const IntegrationPoint* last) {
  // Marks points that merely lie in the recomputed stretch too, so they count in HasManualPoints
  // and MakePeak marks their records manual.
  p.manual = 1;
  IntegrationPoint* q = AnchorBefore(&p);
  IntegrationPoint* r = AnchorAfter(&p);
  if (q == nullptr) return;
  // The stretch's last point keeps its own baseline, as does a point with no anchor after it; the
  // others get theirs from the two anchors' values.
  if (&p != last && r != nullptr) {
    p.baseline = ResolveBaseline(p, q->index, q->value, r->index, r->value);
  }
  ComputePointArea(p, c, timing_rate);
  // Comes after the area because ComputePointArea may move the apex; the largest sample since the
  // previous point is what stays.
  if (p.prev != nullptr) p.apex = LargestSampleIndex(c, p.prev->index, p.index);
}

IntegrationPoint* CreatePoint(Channel& c, int32_t index, int32_t value, int32_t type,
                              const IntegrationContext& context) {
  try {
    return c.ipoints.Create(index, value, type);
  } catch (const std::bad_alloc&) {
    context.ReportOutOfMemory();
    return nullptr;
  }
}

// The smallest Sample has no positive counterpart and would overflow, so it becomes the largest;
// reversing it twice ends one above where it began.
int32_t Negated(Sample v) {
  return v == std::numeric_limits<Sample>::min() ? std::numeric_limits<Sample>::max() : -v;
}

}  // namespace

// Point kinds are the tool codes less one: a tool in the range with code 5 gives kind 4. Other
// tools give -1, which PlaceManualPoint refuses.
int32_t ManualPointKind(ManualTool tool) {
  const int t = static_cast<int>(tool);
  return t >= static_cast<int>(ManualTool::kNone) && t <= static_cast<int>(ManualTool::kInhibit)
             ? t - 1
             : -1;
}

void RelinkPointEnds(Channel& c) {
  c.ipoints_tail = c.ipoints.tail();
  c.last_real_ipoint = nullptr;
  // Going backward passes over trailing points whose baseline is still unresolved; when none is
  // resolved, `last_real_ipoint` stays null.
  for (IntegrationPoint* p = c.ipoints_tail; p != nullptr; p = p->prev) {
    if (p->baseline != UNRESOLVED) {
      c.last_real_ipoint = p;
      break;
    }
  }
}

bool HasManualPoints(const Channel& c) {
  return std::any_of(c.ipoints.begin(), c.ipoints.end(),
                     [](const auto& entry) { return entry.second.manual != 0; });
}

void RecomputeAround(Channel& c, int timing_rate, IntegrationPoint* first, IntegrationPoint* last,
                     const IntegrationContext& context) {
  if (first == nullptr || last == nullptr) return;
  IntegrationPoint* from = AnchorBefore(first);
  if (from == nullptr) from = first;
  IntegrationPoint* to = AnchorAfter(last);
  if (to == nullptr) to = last;
  // Old records must go first: MakePeak returns a record that already has the point's apex without
  // rebuilding it, so the old area would survive.
  RemoveRecordsBetween(c, from->index, to->index);
  // Runs before the baselines are resolved, so that the based points it inserts already serve as
  // anchors for their neighbours.
  KeepBaselineBelowData(c, timing_rate, context, from, to);
  for (IntegrationPoint* p = from->next; p != nullptr; p = p->next) {
    RecomputePoint(c, timing_rate, *p, to);
    if (p == to) break;
  }
  RelinkPointEnds(c);
  // A second loop, since MakePeak merges the areas and parent shares of neighbouring skim points
  // on both sides, which must all be final by then.
  for (IntegrationPoint* p = from->next; p != nullptr; p = p->next) {
    MakePeak(*p, c, context);
    if (p == to) break;
  }
  context.results_pass().ComputePercentages(c);
}

bool PlaceManualPointAt(ChannelTable& table, int channel, int32_t kind, int32_t s,
                        const IntegrationContext& context) {
  if (!ValidChannel(channel) || kind < 0 || kind > kInhibit) return false;
  Channel& c = table[channel];
  if (!AcceptsPointEdits(c) || s < 0 || s >= UsableSamples(c)) return false;
  SaveForUndo(c);
  IntegrationPoint* successor = nullptr;
  bool removed = false;
  if (IntegrationPoint* near = PointNear(c, s)) {
    // Read before the deletion, while `near` is still linked.
    successor = near->next;
    // The new point takes the old one's place, not the click's: with a point at 1000 and a click
    // near it at 1003, the new kind goes to 1000.
    s = near->index;
    DeletePoint(c, near);
    removed = true;
  }
  IntegrationPoint* around = nullptr;
  if (kind != 0) {
    around = CreatePoint(c, s, static_cast<int32_t>(SampleAt(c, s)), kind, context);
    if (around == nullptr) return removed;
    around->manual = 1;
  } else if (removed) {
    // The last point gone: the one before it now ends the list.
    around = successor != nullptr ? successor : c.ipoints.tail();
  } else {
    return false;
  }
  RelinkPointEnds(c);
  // `around` is null when the list's only point was removed; RecomputeAround then does nothing.
  RecomputeAround(c, table.timing_rate(), around, around, context);
  Redraw(context, channel);
  return true;
}

bool PlaceManualPoint(ChannelTable& table, int channel, ManualTool tool, const SampleScreen& screen,
                      ScreenPoint click, bool valleys_only, int32_t sample_at_x,
                      const IntegrationContext& context) {
  if (!ValidChannel(channel) || !AcceptsPointEdits(table[channel])) return false;
  if (tool == ManualTool::kZero) return ZeroFrom(table, channel, sample_at_x, context);
  const int32_t kind = ManualPointKind(tool);
  if (kind < 0) return false;
  const std::optional<int32_t> s = SnapToSample(table[channel], screen, click, valleys_only);
  if (!s) return false;
  return PlaceManualPointAt(table, channel, kind, *s, context);
}

bool DrawBaseline(ChannelTable& table, int channel, SignalPoint start, SignalPoint end,
                  const IntegrationContext& context) {
  if (!ValidChannel(channel)) return false;
  Channel& c = table[channel];
  if (start.index < 0 || start.index >= end.index || end.index >= UsableSamples(c)) return false;
  SaveForUndo(c);
  // Both ends are cleared before either is created; otherwise, with ends close together, clearing
  // the second could delete the new first point.
  ClearForDrawnEnd(c, start.index);
  ClearForDrawnEnd(c, end.index);
  IntegrationPoint* first = CreatePoint(c, start.index, start.value, kBased, context);
  IntegrationPoint* last = CreatePoint(c, end.index, end.value, kBased, context);
  if (first == nullptr || last == nullptr) {
    RelinkPointEnds(c);
    return true;
  }
  first->manual = last->manual = 1;
  // Points under the drawn line lose their kind and baseline; a based or inhibit point left there
  // would act as an anchor and break the line.
  for (IntegrationPoint* p = first->next; p != last; p = p->next) {
    p->type = kDrop;
    p->baseline = UNRESOLVED;
  }
  RelinkPointEnds(c);
  // The ends' `value` must still hold the drawn heights here, because baselines between anchors
  // are resolved from it.
  RecomputeAround(c, table.timing_rate(), first, last, context);
  // The drawn line may pass above or below the signal: the baselines keep
  // the drawn heights while the values return to the samples.
  first->value = static_cast<int32_t>(SampleAt(c, first->index));
  last->value = static_cast<int32_t>(SampleAt(c, last->index));
  Redraw(context, channel);
  return true;
}

bool ReverseRange(ChannelTable& table, int channel, int32_t from, int32_t to,
                  const IntegrationContext& context) {
  if (!ValidChannel(channel)) return false;
  Channel& c = table[channel];
  // The ends may come in either order and are clipped to the data: 500 and -20 with 300 usable
  // samples give 0 to 299. A range wholly outside, or an empty channel, leaves `lo` above `hi`.
  const int32_t lo = std::max(0, std::min(from, to));
  const int32_t hi = std::min(std::max(from, to), UsableSamples(c) - 1);
  if (lo > hi) return false;
  for (int32_t i = lo; i <= hi; ++i) {
    auto& v = c.samples[static_cast<size_t>(i)];
    v = Negated(v);
  }
  Reintegrate(table, channel, context);
  Redraw(context, channel);
  return true;
}

bool ZeroFrom(ChannelTable& table, int channel, int32_t i, const IntegrationContext& context) {
  if (!ValidChannel(channel)) return false;
  Channel& c = table[channel];
  if (!AcceptsPointEdits(c) || i < 0 || i >= UsableSamples(c)) return false;
  // Copied before the loop, whose first step turns sample `i` itself into 0, and held in 64 bits
  // so the subtraction cannot overflow.
  const int64_t level = c.samples[static_cast<size_t>(i)];
  const int32_t n = UsableSamples(c);
  for (int32_t j = i; j < n; ++j) {
    auto& v = c.samples[static_cast<size_t>(j)];
    // With level 300, 450 becomes 150 and 120 becomes -180. With level -10, 2147483640 would give
    // 2147483650 and is held at 2147483647.
    v = static_cast<Sample>(std::clamp<int64_t>(v - level, INT32_MIN, INT32_MAX));
  }
  Reintegrate(table, channel, context);
  Redraw(context, channel);
  return true;
}

}  // namespace corv
