// The engine's small pieces alone: baseline resolution, heights and width
// points, point areas at their edges.

#include <gtest/gtest.h>

#include <vector>

#include "integration/Baseline.h"
#include "integration/PeakGeometry.h"
#include "integration/PointArea.h"
#include "tests/integration/IntegrationTestSupport.h"

namespace corv {
namespace {

using namespace testing_support;

TEST(BaselineTest, ResolveByKind) {
  // Pending point at 10 with value 500, between (0, 100) and (20, 300).
  struct Case {
    int32_t type;
    int32_t baseline;
  } cases[] = {{kBased, 500},     {kInhibit, 500},    {kRubberBand, 500},
               {kLeadHoriz, 100}, {kTrailHoriz, 300}, {kDrop, 200},
               {kLeadSkim, 200},  {kTrailSkim, 200},  {kStoredDrop, 200}};
  for (const Case& c : cases) {
    PointList list;
    list.Create(0, 100, kBased);
    IntegrationPoint* p = list.Create(10, 500, c.type);
    EXPECT_EQ(ResolveBaseline(*p, 0, 100, 20, 300), c.baseline) << c.type;
  }
}

TEST(BaselineTest, InterpolationTruncatesTowardZero) {
  PointList list;
  list.Create(0, 0, kBased);
  IntegrationPoint* p = list.Create(1, 500, kDrop);
  EXPECT_EQ(ResolveBaseline(*p, 0, 0, 3, 100), 33);    // 33.3
  EXPECT_EQ(ResolveBaseline(*p, 0, 0, 3, -100), -33);  // -33.3
}

// The straight line passes above the pending point: the baseline rests on the
// lower envelope of the following valleys, or the point becomes based.
TEST(BaselineTest, RubberBandRule) {
  PointList list;
  list.Create(0, 0, kBased)->baseline = 0;
  IntegrationPoint* p = list.Create(10, 100, kDrop);
  list.Create(20, 50, kDrop);    // slope from p: -5
  list.Create(30, 10, kDrop);    // slope from p: -4.5 → -4, not lower than -5
  list.Create(40, -100, kDrop);  // slope from p: -6.67 → -6, lower: the envelope's end
  // Straight line from (0, 0) to (50, 1000) is 200 at 10, above the value.
  EXPECT_EQ(ResolveBaseline(*p, 0, 0, 50, 1000), -25);  // (0, 0)–(40, -100) at 10
  EXPECT_EQ(p->type, kDrop);

  PointList rising;
  rising.Create(0, 0, kBased);
  IntegrationPoint* q = rising.Create(10, 100, kDrop);
  rising.Create(20, 300, kDrop);
  EXPECT_EQ(ResolveBaseline(*q, 0, 0, 30, 900), 100);
  EXPECT_EQ(q->type, kBased);
}

class GeometryTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadSignal(c_, {0, 100, 300, 600, 300, 100, 50, 200, 400, 200, 0}); }
  Channel c_;
};

TEST_F(GeometryTest, HeightUsesTheCoveringPoint) {
  EXPECT_EQ(HeightAboveBaseline(c_, 3), 600);  // no points: the sample itself
  c_.ipoints.Create(0, 0, kBased);
  c_.ipoints.Create(6, 50, kBased);
  IntegrationPoint* skim = c_.ipoints.Create(10, 0, kLeadSkim);
  skim->baseline = 0;
  struct Case {
    int64_t i;
    int64_t height;
  } cases[] = {
      {3, 575},       // baseline (0, 0)–(6, 50) at 3 is 25
      {6, 0},         // covered by the point after it: the skim line starts at 50
      {8, 400 - 25},  // skim line from value 50 at 6 to 0 at 10
      {10, 0},        // the last point covers the rest
      {-4, 0},        // before the first point: its line from (0, 0)
      {200, 2375},    // a sample outside the buffer counts as 0; the line goes on
  };
  for (const Case& c : cases) EXPECT_EQ(HeightAboveBaseline(c_, c.i), c.height) << c.i;
  c_.ipoints.Find(6)->baseline = UNRESOLVED;
  EXPECT_EQ(HeightAboveBaseline(c_, 3), 0);
}

TEST_F(GeometryTest, WidthPoints) {
  PeakRecord r;
  r.apex = 3;
  r.height = 600;
  const WidthPoints half = FindWidthPoints(c_, r, 0.5);  // level 300
  EXPECT_EQ(half.left, 2);
  EXPECT_EQ(half.right, 4);
  r.apex = 8;
  r.height = 400;
  EXPECT_EQ(FindWidthPoints(c_, r, 0.5).left, 7);  // level 200
  EXPECT_EQ(FindWidthPoints(c_, r, 0.5).right, 9);
  EXPECT_EQ(FindWidthPoints(c_, r, 0.1).left, 0);  // level 40
  EXPECT_EQ(FindWidthPoints(c_, r, 0.1).right, 10);
  r.height = 1000;  // level -100: the signal never gets there
  EXPECT_EQ(FindWidthPoints(c_, r, 0.5).left, -1);
  EXPECT_EQ(FindWidthPoints(c_, r, 0.5).right, 11);
  r.apex = 11;  // at sample_count
  EXPECT_EQ(FindWidthPoints(c_, r, 0.5).left, 0);
  EXPECT_EQ(FindWidthPoints(c_, r, 0.5).right, 0);
}

TEST_F(GeometryTest, AreaAtTheEdges) {
  PointList& list = c_.ipoints;
  IntegrationPoint* inhibit = list.Create(0, 0, kInhibit);
  IntegrationPoint* p = list.Create(6, 50, kBased);
  p->area = 7;
  ComputePointArea(*p, c_, 1);
  EXPECT_EQ(p->area, 0);  // a peak starting at an inhibit point has no area
  inhibit->type = kBased;
  ComputePointArea(*p, c_, 2);
  // 1400 − (0 + 50) × 6 / 2 = 1250, at 2 Hz.
  EXPECT_DOUBLE_EQ(p->area, 0.625);
  EXPECT_EQ(p->apex, 3);
  ComputePointArea(*p, c_, 0);  // a rate of 0 counts as 1 Hz
  EXPECT_DOUBLE_EQ(p->area, 1.25);
  p->baseline = UNRESOLVED;  // not resolved yet: no area
  ComputePointArea(*p, c_, 1);
  EXPECT_EQ(p->area, 0);
}

}  // namespace
}  // namespace corv
