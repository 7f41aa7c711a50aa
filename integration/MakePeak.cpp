#include "integration/MakePeak.h"

#include <new>

#include "integration/EngineArithmetic.h"
#include "integration/PeakGeometry.h"

namespace corv {

using namespace integration_detail;

namespace {

// The area of the record being built and its area-weighted centroid.
struct Accumulated {
  double area = 0;
  int32_t centroid = 0;
};

int32_t Weighted(int32_t b, double wa, int32_t c, double wc) {
  if (wa + wc <= 0) return b;
  return TruncToInt32((b * wa + c * wc) / (wa + wc));
}

bool IsSkimPoint(const IntegrationPoint* q) {
  return q != nullptr && (q->type == kLeadSkim || q->type == kTrailSkim);
}

// Adds neighbour q of a skimmed pair to the record of `p`: its parent share
// when it has one, else its whole area. False when q has no share and its
// apex stands higher: then q's side reports the pair and `p` makes no record.
bool MergeNeighbour(const Channel& channel, const IntegrationPoint& p, const IntegrationPoint& q,
                    Accumulated& acc) {
  if (q.parent_share == 0 && SampleAt(channel, q.apex) > SampleAt(channel, p.apex)) return false;
  const bool share = q.parent_share != 0;
  const double x = share ? q.parent_share : q.area;
  acc.centroid = Weighted(acc.centroid, acc.area, share ? q.share_centroid : q.centroid, x);
  acc.area += x;
  return true;
}

// A parent takes the riders skimmed off its front: the skim points before it.
bool MergeBackward(const Channel& channel, const IntegrationPoint& p, Accumulated& acc) {
  if (p.type == kLeadSkim || p.parent_share != 0) return true;
  for (const IntegrationPoint* q = p.prev; IsSkimPoint(q); q = q->prev) {
    if (!MergeNeighbour(channel, p, *q, acc)) return false;
  }
  return true;
}

// A parent ending at a trail skim point takes the riders on its tail.
bool MergeForward(const Channel& channel, const IntegrationPoint& p, Accumulated& acc) {
  if (p.type != kTrailSkim || p.parent_share != 0) return true;
  for (const IntegrationPoint* q = p.next; q != nullptr; q = q->next) {
    if (!MergeNeighbour(channel, p, *q, acc)) return false;
    if (!IsSkimPoint(q)) break;
  }
  return true;
}

// The channel's own record with this apex. Its own records stay sorted by
// apex, so the search from the back stops at the first smaller apex; copies
// merged from other channels are never this channel's record.
PeakRecord* FindRecordByApex(PeakList& peaks, int32_t apex) {
  auto& records = peaks.records();
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if (it->merged) continue;
    if (it->apex == apex) return &*it;
    if (it->apex < apex) break;
  }
  return nullptr;
}

PeakRecord NewRecord(const Channel& channel, const IntegrationPoint& p, const Accumulated& acc) {
  PeakRecord r;
  r.raw_area = r.area = r.quant_area = acc.area;
  r.apex = p.apex;
  r.height = TruncToInt32(static_cast<double>(HeightAboveBaseline(channel, &p, p.apex)));
  r.start = p.prev != nullptr ? p.prev->index : 0;
  r.end = p.index;
  const WidthPoints half = FindWidthPoints(channel, r, 0.5);
  const WidthPoints tenth = FindWidthPoints(channel, r, 0.1);
  const WidthPoints twentieth = FindWidthPoints(channel, r, 0.05);
  r.half_left = half.left;
  r.half_right = half.right;
  r.tenth_left = tenth.left;
  r.tenth_right = tenth.right;
  r.twentieth_left = twentieth.left;
  r.twentieth_right = twentieth.right;
  r.centroid = acc.centroid;
  return r;
}

// The new record, inserted by apex; null when it is rejected or not allocated.
PeakRecord* CreateRecord(IntegrationPoint& p, Channel& channel, const IntegrationContext& context) {
  Accumulated acc{p.area, p.centroid};
  if (!MergeBackward(channel, p, acc) || !MergeForward(channel, p, acc)) return nullptr;
  if (acc.area < channel.area_reject || acc.area <= 0) return nullptr;
  try {
    return &channel.peak_results.Insert(NewRecord(channel, p, acc));
  } catch (const std::bad_alloc&) {
    context.ReportOutOfMemory();
    return nullptr;
  }
}

}  // namespace

PeakRecord* MakePeak(IntegrationPoint& p, Channel& channel, const IntegrationContext& context) {
  PeakRecord* record = FindRecordByApex(channel.peak_results, p.apex);
  if (record == nullptr) record = CreateRecord(p, channel, context);
  if (record == nullptr) return nullptr;
  ResultsPass& results = context.results_pass();
  record->component = results.Identify(channel, record->apex);
  results.Quantitate(channel, *record);
  if (p.manual) record->manual = 1;
  return record;
}

}  // namespace corv
