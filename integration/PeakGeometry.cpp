/*
 * Measures a peak against its baseline and finds where its flanks fall to a given level. The
 * two-argument HeightAboveBaseline picks the point covering a sample and passes it to the other
 * overload, which builds the line. FindWidthPoints uses the record's apex and height and does not
 * consult the points.
 */
#include "integration/PeakGeometry.h"

#include <algorithm>
#include <cmath>

#include "integration/EngineArithmetic.h"

namespace corv {

using namespace integration_detail;

int64_t HeightAboveBaseline(const Channel& channel, const IntegrationPoint* p, int64_t i) {
  const int64_t sample = SampleAt(channel, i);
  if (p == nullptr) return sample;
  const IntegrationPoint* q = p->prev;
  const bool skim = p->type == kLeadSkim || (q != nullptr && q->type == kTrailSkim);
  int64_t x0 = 0;
  int64_t y0 = 0;
  int64_t y1 = skim ? p->value : p->baseline;
  if (q != nullptr) {
    x0 = q->index;
    y0 = skim ? q->value : q->baseline;
  }
  // An unresolved baseline is a marker, not a height, and must not be interpolated. Skim lines use
  // point values and skip this test.
  if (!skim && (y1 == UNRESOLVED || (q != nullptr && y0 == UNRESOLVED))) return 0;
  return sample - InterpolateLine(x0, y0, p->index, y1, i);
}

int64_t HeightAboveBaseline(const Channel& channel, int64_t i) {
  const PointList& points = channel.ipoints;
  if (points.empty()) return SampleAt(channel, i);
  const auto key = static_cast<int32_t>(std::clamp<int64_t>(i, INT32_MIN, INT32_MAX));
  const IntegrationPoint* before = points.FindAtOrBefore(key);
  // With points at 10 and 20, sample 5 gets the point at 10, sample 10 the one at 20, and sample
  // 25 the tail.
  const IntegrationPoint* p = before == nullptr ? points.head() : before->next;
  return HeightAboveBaseline(channel, p != nullptr ? p : points.tail(), i);
}

WidthPoints FindWidthPoints(const Channel& channel, const PeakRecord& record, double fraction) {
  const int32_t count = UsableSamples(channel);
  if (record.apex < 0 || record.apex >= count) return {};
  // An apex sample of 120, height 100 and fraction 0.5 give 120 - 50 = 70.
  const int64_t level = SampleAt(channel, record.apex) +
                        static_cast<int64_t>(std::trunc(record.height * (fraction - 1)));
  // Both walks stay inside the stored samples.
  const Sample* samples = channel.samples.data();
  WidthPoints w{-1, count};
  for (int32_t i = record.apex; i >= 0; --i) {
    if (samples[i] <= level) {
      w.left = i;
      break;
    }
  }
  for (int32_t i = record.apex; i < count; ++i) {
    if (samples[i] <= level) {
      w.right = i;
      break;
    }
  }
  return w;
}

}  // namespace corv
