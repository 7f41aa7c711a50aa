#include "quant/TimeSlice.h"

#include <algorithm>
#include <cstdint>

namespace corv {

namespace {

__extension__ using Int128 = __int128;

// One end of a segment: where it is, the signal there and the baseline there.
struct SegmentEnd {
  int64_t index = 0;
  int64_t value = 0;
  int64_t baseline = 0;
};

// Along the segment a-b at x, in integers: product first, then the division.
int64_t Along(int64_t x, int64_t xa, int64_t ya, int64_t xb, int64_t yb) {
  if (xb == xa) return ya;
  return ya + static_cast<int64_t>(static_cast<Int128>(x - xa) * (yb - ya) / (xb - xa));
}

SegmentEnd InterpolateEnd(const SegmentEnd& q, const SegmentEnd& p, int64_t x) {
  return {x, Along(x, q.index, q.value, p.index, p.value),
          Along(x, q.index, q.baseline, p.index, p.baseline)};
}

SegmentEnd EndOf(const IntegrationPoint& point) {
  return {point.index, point.value, point.baseline};
}

int64_t UsableSamples(const Channel& channel) {
  return std::clamp<int64_t>(channel.sample_count, 0, static_cast<int64_t>(channel.samples.size()));
}

// Sum of the samples in [from, to) that lie in the buffer.
int64_t SampleSum(const Channel& channel, int64_t from, int64_t to) {
  from = std::max<int64_t>(from, 0);
  to = std::min(to, UsableSamples(channel));
  int64_t sum = 0;
  for (int64_t i = from; i < to; ++i) sum += channel.samples[static_cast<size_t>(i)];
  return sum;
}

// The part of segment q-p inside [b, d], as area units.
double SegmentArea(const Channel& channel, const SegmentEnd& q, const SegmentEnd& p, bool skim,
                   int64_t b, int64_t d, int rate) {
  const SegmentEnd left = q.index < b ? InterpolateEnd(q, p, b) : q;
  const SegmentEnd right = d < p.index ? InterpolateEnd(q, p, d) : p;
  if (right.index <= left.index) return 0;
  const double signal = static_cast<double>(SampleSum(channel, left.index, right.index));
  const double l = static_cast<double>(skim ? left.value : left.baseline);
  const double r = static_cast<double>(skim ? right.value : right.baseline);
  const double below = (l + r) * static_cast<double>(right.index - left.index) / 2;
  return std::max(0.0, (signal - below) / 1000) / rate;
}

}  // namespace

double TimeSliceArea(const QuantContext& ctx, const Channel& channel, const ComponentEntry& row) {
  const int rate = ctx.TimingRate(channel);
  const int64_t b = MilliMinutesToIndex(row.window_start, rate);
  const int64_t d = MilliMinutesToIndex(row.window_end, rate);
  // The first point's predecessor is a point at index 0 with value and baseline 0.
  const IntegrationPoint origin{.type = 0, .index = 0, .value = 0, .baseline = 0};
  const IntegrationPoint* q = &origin;
  double area = 0;
  for (const auto& [index, p] : channel.ipoints) {
    const bool skip = p.index < b || q->index > d || q->type == kInhibit ||
                      p.baseline == UNRESOLVED || q->baseline == UNRESOLVED;
    if (!skip) {
      const bool skim = p.type == kLeadSkim || q->type == kTrailSkim;
      area += SegmentArea(channel, EndOf(*q), EndOf(p), skim, b, d, rate);
    }
    q = &p;
  }
  return area;
}

void AddTimeSliceRecords(const QuantContext& ctx, Channel& channel) {
  if (channel.last_real_ipoint == nullptr) return;
  const int rate = ctx.TimingRate(channel);
  const int32_t reached = channel.last_real_ipoint->index;
  for (const ComponentEntry& row : channel.components) {
    if (row.time_slice == 0 || MilliMinutesToIndex(row.window_end, rate) > reached) continue;
    const double area = TimeSliceArea(ctx, channel, row);
    if (!(area > 0)) continue;
    PeakRecord record;
    record.raw_area = record.quant_area = area;
    record.area = 0;
    record.apex = MilliMinutesToIndex(row.window_start, rate);
    record.component = &row;
    channel.peak_results.Insert(record);
  }
}

}  // namespace corv
