#include "quant/TimeSlice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/quant/QuantFixture.h"

namespace corv {
namespace {

using test::QuantFixture;

struct PointSpec {
  int32_t index, type, value, baseline;
};

// 30 samples at 1 Hz (a window bound of m milli-minutes is sample
// trunc(m × 0.06)): flat at 100 with a bump of 1000 more at samples 10-12,
// so the bump alone is 3.0 area units.
void MakeTrace(Channel& c, const std::vector<PointSpec>& points, bool ramp = false) {
  c.samples.assign(30, 100);
  if (ramp) {
    for (int i = 0; i < 30; ++i) c.samples[static_cast<size_t>(i)] = 50 * i;
  }
  for (int i = 10; i <= 12; ++i) c.samples[static_cast<size_t>(i)] += 1000;
  c.sample_count = c.capacity = 30;
  for (const PointSpec& p : points) {
    IntegrationPoint* point = c.ipoints.Create(p.index, p.value, p.type);
    point->baseline = p.baseline;
  }
}

TEST(TimeSliceAreaTest, Cases) {
  const std::vector<PointSpec> flat = {
      {0, kBased, 100, 100}, {20, kDrop, 100, 100}, {29, kBased, 100, 100}};
  struct Case {
    std::string what;
    std::vector<PointSpec> points;
    double start, end;
    double area;
    bool ramp = false;
  };
  const std::vector<Case> cases = {
      {"bump inside [6, 15]", flat, 100, 250, 3.0},
      {"clipped start 11 keeps two bump samples", flat, 183.4, 250, 2.0},
      {"window before the bump", flat, 0, 150, 0},
      {"over two segments", flat, 100, 450, 3.0},
      {"start after end", flat, 250, 100, 0},
      {"segment from an inhibit point",
       {{0, kInhibit, 100, 100}, {20, kDrop, 100, 100}, {29, kBased, 100, 100}},
       100,
       250,
       0},
      {"unresolved baseline",
       {{0, kBased, 100, 100}, {20, kDrop, 100, UNRESOLVED}, {29, kBased, 100, 100}},
       100,
       450,
       0},
      // The line under a rider joins the point values (100, 100); its
      // baseline (100 falling to 0) would lie lower.
      {"lead skim rider: value line",
       {{0, kBased, 100, 100}, {20, kLeadSkim, 100, 0}, {29, kBased, 100, 100}},
       100,
       250,
       3.0},
      // Baseline 70 at sample 6 and 25 at 15: (3900 - (70 + 25) × 9 / 2) / 1000.
      {"drop: interpolated baseline",
       {{0, kBased, 100, 100}, {20, kDrop, 100, 0}, {29, kBased, 100, 100}},
       100,
       250,
       3.4725},
      {"trail skim start: value line",
       {{0, kTrailSkim, 100, 0}, {20, kDrop, 100, 100}, {29, kBased, 100, 100}},
       100,
       250,
       3.0},
      // A ramp of 50 per sample from 0 on a baseline along it: samples 6..14
      // sum to 4500 + 3000, the baseline trapezoid from 300 to 750 is 4725.
      {"sloped baseline",
       {{20, kBased, 1000, 1000}, {29, kBased, 1450, 1450}},
       100,
       250,
       2.775,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuantFixture f;
    MakeTrace(f.ch(), c.points, c.ramp);
    ComponentEntry row;
    row.window_start = c.start;
    row.window_end = c.end;
    EXPECT_NEAR(TimeSliceArea(f.ctx, f.ch(), row), c.area, 1e-9);
  }
}

// The first point's predecessor is a virtual point at index 0, value and
// baseline 0: a first point at 0 adds nothing, a later one closes a segment
// from the origin.
TEST(TimeSliceAreaTest, VirtualOrigin) {
  QuantFixture f;
  MakeTrace(f.ch(), {{0, kBased, 0, 0}});
  ComponentEntry row;
  row.window_start = 0;
  row.window_end = 450;
  EXPECT_EQ(TimeSliceArea(f.ctx, f.ch(), row), 0);

  QuantFixture g;
  MakeTrace(g.ch(), {{20, kBased, 100, 100}});
  // Samples 0..19 sum to 2000 + 3000; the line from (0, 0) to (20, 100)
  // leaves (0 + 100) × 20 / 2 = 1000 below.
  EXPECT_DOUBLE_EQ(TimeSliceArea(g.ctx, g.ch(), row), 4.0);
}

TEST(TimeSliceAreaTest, DividesByChannelOnesRate) {
  QuantFixture f;
  MakeTrace(f.ch(), {{0, kBased, 100, 100}, {29, kBased, 100, 100}});
  f.ch(0).rate_hz = 2;  // window bounds now: m × 0.12
  ComponentEntry row;
  row.window_start = 50;  // sample 6
  row.window_end = 125;   // sample 15
  EXPECT_DOUBLE_EQ(TimeSliceArea(f.ctx, f.ch(), row), 1.5);
}

TEST(AddTimeSliceRecordsTest, OneRecordPerReachedWindowWithArea) {
  QuantFixture f;
  MakeTrace(f.ch(), {{0, kBased, 100, 100}, {20, kBased, 100, 100}, {29, kBased, 100, 100}});
  f.ch().last_real_ipoint = f.ch().ipoints.Find(20);
  ComponentEntry& slice = f.AddRow(1, 100, 250);  // samples 6..15
  slice.time_slice = 1;
  ComponentEntry& late = f.AddRow(2, 100, 400);  // ends at 24: not reached yet
  late.time_slice = 1;
  ComponentEntry& empty = f.AddRow(3, 0, 100);  // no area
  empty.time_slice = 1;
  f.AddRow(4, 100, 250);  // not a time slice
  f.AddPeak(3, 1);
  f.AddPeak(9, 2);
  AddTimeSliceRecords(f.ctx, f.ch());
  const auto peaks = f.Peaks();
  ASSERT_EQ(peaks.size(), 3u);
  const PeakRecord& r = *peaks[1];
  EXPECT_EQ(r.component, &slice);
  EXPECT_EQ(r.apex, 6);
  EXPECT_EQ(r.raw_area, 3.0);
  EXPECT_EQ(r.quant_area, 3.0);
  EXPECT_EQ(r.area, 0);
  EXPECT_EQ(r.height, 0);
  EXPECT_EQ(peaks[2]->apex, 9);

  f.ch().peak_results.Clear();
  f.ch().last_real_ipoint = nullptr;  // nothing integrated yet
  AddTimeSliceRecords(f.ctx, f.ch());
  EXPECT_TRUE(f.ch().peak_results.empty());
}

}  // namespace
}  // namespace corv
