#include "integration/PointArea.h"

#include <algorithm>
#include <cmath>

#include "integration/EngineArithmetic.h"

namespace corv {

using namespace integration_detail;

namespace {

// The point a peak starts from: the previous point, or the origin.
struct StartPoint {
  bool exists = false;
  int32_t type = 0;
  int64_t index = 0;
  int64_t value = 0;
  int64_t baseline = 0;
};

StartPoint StartOf(const IntegrationPoint* q) {
  if (q == nullptr) return {};
  return {true, q->type, q->index, q->value, q->baseline};
}

// S, the sum of the samples in [from, to), and h, the first index at which
// their running sum exceeds S / 2 (`from` when none does).
struct SampleSums {
  double total = 0;
  double half_index = 0;
};

SampleSums SumSamples(const Channel& channel, int64_t from, int64_t to) {
  const int64_t lo = std::max<int64_t>(from, 0);
  const int64_t hi = std::min<int64_t>(to, UsableSamples(channel));
  int64_t sum = 0;
  for (int64_t i = lo; i < hi; ++i) sum += channel.samples[static_cast<size_t>(i)];
  SampleSums sums{static_cast<double>(sum), static_cast<double>(from)};
  const double half = sums.total / 2;
  WithSampleReader(channel, from, to, [&](auto read) {
    int64_t running = 0;
    for (int64_t i = from; i < to; ++i) {
      running += read(i);
      if (static_cast<double>(running) > half) {
        sums.half_index = static_cast<double>(i);
        break;
      }
    }
  });
  return sums;
}

// T, the trapezoid under the baseline, and f, its centroid (integer division).
struct Trapezoid {
  double area = 0;
  double centroid = 0;
};

Trapezoid BaselineTrapezoid(int64_t qb, int64_t pb, int64_t s0, int64_t w) {
  Trapezoid t{static_cast<double>(qb + pb) * static_cast<double>(w) / 2, static_cast<double>(s0)};
  if (qb + pb != 0) {
    const Int128 num = static_cast<Int128>(qb + 2 * pb) * w;
    t.centroid = static_cast<double>(s0 + static_cast<int64_t>(num / (3 * (qb + pb))));
  }
  return t;
}

// m and l: the peak's own area and the share it leaves to a parent peak, in
// signal × samples, with their centroids h and g.
struct PeakParts {
  double area = 0;
  double share = 0;
  double centroid = 0;
  double share_centroid = 0;
};

PeakParts NormalParts(const SampleSums& sums, const Trapezoid& t, int64_t s0) {
  PeakParts parts{sums.total - t.area, 0, sums.half_index, static_cast<double>(s0)};
  if (parts.area != 0) {
    parts.centroid = std::trunc((sums.half_index * sums.total - t.centroid * t.area) / parts.area);
  }
  return parts;
}

// A rider: the skim line joins the two point values; the rider keeps what lies
// above it, and the parent gets what lies between it and the baseline.
PeakParts SkimParts(const SampleSums& sums, const Trapezoid& t, const StartPoint& q,
                    const IntegrationPoint& p, int64_t s0, int64_t w) {
  const double skim = static_cast<double>(q.value + p.value) * static_cast<double>(w) / 2;
  const double third = q.value > p.value ? w / 3.0 : 2.0 * w / 3.0;
  PeakParts parts{sums.total - skim, skim - t.area, sums.half_index,
                  std::trunc(static_cast<double>(s0) + third)};
  if (parts.area != 0) {
    parts.centroid =
        std::trunc((sums.half_index * sums.total - parts.share_centroid * skim) / parts.area);
  }
  if (parts.share != 0) {
    parts.share_centroid =
        std::trunc((parts.share_centroid * skim - t.centroid * t.area) / parts.share);
  }
  return parts;
}

void StoreParts(IntegrationPoint& p, const PeakParts& parts, int timing_rate) {
  const double rate = SafeRate(timing_rate);
  p.area = std::max(0.0, parts.area / 1000) / rate;
  p.parent_share = std::max(0.0, parts.share / 1000) / rate;
  p.centroid = TruncToInt32(parts.centroid);
  p.share_centroid = TruncToInt32(parts.share_centroid);
}

// The first sample in [q, p] furthest above the line joining the two point
// values (integer division), or q's index when none lies above it.
int32_t ValleyLineApex(const Channel& channel, const IntegrationPoint& q,
                       const IntegrationPoint& p) {
  const int64_t span = static_cast<int64_t>(p.index) - q.index;
  if (span <= 0) return q.index;
  const int64_t rise = static_cast<int64_t>(p.value) - q.value;
  // The line's height above q is (i − q) × rise / span truncated toward zero;
  // it is stepped in whole units and a remainder, which gives the same
  // quotients without a division per sample.
  const int64_t magnitude = rise < 0 ? -rise : rise;
  const int64_t whole = magnitude / span;
  const int64_t part = magnitude % span;
  int64_t offset = 0;     // |(i − q) × rise| / span
  int64_t remainder = 0;  // |(i − q) × rise| % span
  return WithSampleReader(channel, q.index, int64_t{p.index} + 1, [&](auto read) {
    int32_t apex = q.index;
    int64_t best = 0;
    for (int64_t i = q.index; i <= p.index; ++i) {
      const int64_t line = q.value + (rise < 0 ? -offset : offset);
      const int64_t excess = read(i) - line;
      if (excess > best) {
        best = excess;
        apex = static_cast<int32_t>(i);
      }
      offset += whole;
      remainder += part;
      if (remainder >= span) {
        ++offset;
        remainder -= span;
      }
    }
    return apex;
  });
}

}  // namespace

void ComputePointArea(IntegrationPoint& p, const Channel& channel, int timing_rate) {
  const IntegrationPoint* q = p.prev;
  const StartPoint start = StartOf(q);
  if (start.type == kInhibit || start.baseline == UNRESOLVED || p.baseline == UNRESOLVED) {
    p.area = 0;
    p.parent_share = 0;
    return;
  }
  const int64_t s0 = start.index;
  const int64_t w = p.index - s0;
  const SampleSums sums = SumSamples(channel, s0, p.index);
  const Trapezoid t = BaselineTrapezoid(start.baseline, p.baseline, s0, w);
  const bool rider = p.type == kLeadSkim || start.type == kTrailSkim;
  StoreParts(p, rider ? SkimParts(sums, t, start, p, s0, w) : NormalParts(sums, t, s0),
             timing_rate);
  if (AreaPlacesApex(p)) p.apex = ValleyLineApex(channel, *q, p);
}

bool AreaPlacesApex(const IntegrationPoint& p) {
  const IntegrationPoint* q = p.prev;
  return q != nullptr && q->type != kInhibit && q->baseline != UNRESOLVED &&
         p.baseline != UNRESOLVED;
}

}  // namespace corv
