#include "integration/KeepBaselineBelowData.h"

#include <gtest/gtest.h>

#include <vector>

#include "integration/IntegrateStep.h"
#include "integration/IntegrationParameters.h"
#include "tests/integration/IntegrationTestSupport.h"

namespace corv {
namespace {

using namespace testing_support;

// With INTEG NONE from the start the list is just the start point (0, 0) and
// the closing point (19, 1000); the straight baseline between them runs above
// the dip around sample 7. The pass tests the samples 1..13 (5 clear of the
// end) at the granularity's stride and inserts a based point at the one with
// the smallest slope from the segment's start, then goes on from it.
const std::vector<int32_t> kDip = {0,   100, 200, 300, 300, 200, 100, 50,  100, 200,
                                   300, 400, 500, 600, 700, 800, 850, 900, 950, 1000};

std::vector<int32_t> InsertedIndexes(const Channel& c) {
  std::vector<int32_t> indexes;
  for (const auto& [index, p] : c.ipoints) {
    if (p.inserted) indexes.push_back(index);
  }
  return indexes;
}

TEST(KeepBaselineBelowDataTest, InsertsBasedPointsAtTheGranularity) {
  struct Case {
    bool stay_below_data;
    int granularity;
    std::vector<int32_t> inserted;
  } cases[] = {
      // slopes from (0, 0): 7 gives 50 / 7; from (7, 50): 8 gives 50.
      {true, 1, {7, 8}}, {true, 0, {7, 8}},  // below 1 counts as 1
      {true, 2, {8}},                        // 2, 4, ..., 12: 8 gives 100 / 8
      {true, 3, {6, 9}},                     // 6 gives 100 / 6; then from (6, 100): 9 gives 100 / 3
      {true, 4, {8}},    {false, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.granularity);
    ChannelTable table;
    LoadSignal(table[0], kDip);
    AddEventAt(table[0], kEventIntegNone, 0);
    IntegrationContext context;
    context.options.stay_below_data = c.stay_below_data;
    context.options.granularity = c.granularity;
    ResetIntegration(table[0]);
    ASSERT_TRUE(IntegrateStep(table, 0, context));
    EXPECT_EQ(InsertedIndexes(table[0]), c.inserted);
    EXPECT_EQ(table[0].ipoints.size(), 2 + c.inserted.size());
    for (int32_t index : c.inserted) {
      const IntegrationPoint* p = table[0].ipoints.Find(index);
      EXPECT_EQ(p->type, kBased);
      EXPECT_EQ(p->baseline, kDip[static_cast<size_t>(index)]);
    }
  }
}

TEST(KeepBaselineBelowDataTest, RecomputesAreasAfterInserting) {
  ChannelTable table;
  Channel& c = table[0];
  LoadSignal(c, kDip);
  AddEventAt(c, kEventIntegNone, 0);
  ResetIntegration(c);
  ASSERT_TRUE(IntegrateStep(table, 0, {}));
  // 0..6 sum to 1200 above the trapezoid (0 + 50) × 7 / 2.
  const IntegrationPoint* first = c.ipoints.Find(7);
  ASSERT_NE(first, nullptr);
  EXPECT_DOUBLE_EQ(first->area, 1.025);
  EXPECT_EQ(first->apex, 3);
  EXPECT_EQ(first->centroid, 4);
  EXPECT_EQ(c.ipoints.Find(8)->area, 0);  // 50 under a trapezoid of 75
  // 8..18 sum to 6300 over a trapezoid of (100 + 1000) × 11 / 2.
  EXPECT_DOUBLE_EQ(c.ipoints.Find(19)->area, 0.25);
  EXPECT_EQ(c.last_real_ipoint, c.ipoints.Find(19));
  EXPECT_EQ(c.ipoints_tail, c.ipoints.Find(19));
}

TEST(KeepBaselineBelowDataTest, LeavesTheLastFiveSamplesAndSkimsAlone) {
  ChannelTable table;
  Channel& c = table[0];
  LoadSignal(c, kDip);
  ResetIntegration(c);
  IntegrationPoint* start = c.ipoints.Create(0, 0, kBased);
  IntegrationPoint* skim = c.ipoints.Create(2, 200, kLeadSkim);
  skim->baseline = 900;  // a segment from a skim point is not examined
  IntegrationPoint* end = c.ipoints.Create(9, 200, kBased);
  c.last_real_ipoint = end;
  EXPECT_FALSE(KeepBaselineBelowData(c, 1, {}, start, end));
  EXPECT_EQ(c.ipoints.size(), 3u);
  // Up to a last point only 5 samples on, nothing is examined either.
  c.ipoints.Remove(skim);
  IntegrationPoint* near = c.ipoints.Create(5, 200, kBased);
  EXPECT_FALSE(KeepBaselineBelowData(c, 1, {}, start, near));
  EXPECT_FALSE(KeepBaselineBelowData(c, 1, {}, nullptr, near));
}

// Each pass's walk goes on where the previous one stopped; a walk from the
// first point after any pass must find nothing more to insert.
TEST(KeepBaselineBelowDataTest, ResumedWalkLeavesNothingBehind) {
  for (int g : {1, 3}) {
    SCOPED_TRACE(g);
    Channel c;
    LoadSignal(c, SyntheticRun(3200), 95, 5, 1);
    IntegrationContext context;
    context.options.granularity = g;
    ResetIntegration(c);
    c.running = 1;
    size_t inserted = 0;
    for (int32_t n = 37; n <= 3200; n += 37) {
      c.sample_count = n;
      ASSERT_TRUE(IntegrateStep(c, 10, context));
      EXPECT_FALSE(KeepBaselineBelowData(c, 10, context, c.ipoints.head(), c.last_real_ipoint))
          << n;
    }
    for (const auto& [index, p] : c.ipoints) inserted += p.inserted;
    EXPECT_GT(inserted, 0u);
    EXPECT_EQ(c.below_data_granularity, g);
  }
}

TEST(KeepBaselineBelowDataTest, WalkStartsAgainWhenGranularityChanges) {
  Channel c;
  LoadSignal(c, kDip);
  ResetIntegration(c);
  c.ipoints.Create(0, 0, kBased);
  c.last_real_ipoint = c.ipoints.Create(19, 1000, kBased);
  IntegrationContext context;
  context.options.granularity = 2;
  c.below_data_from = 19;  // as if everything had been walked with granularity 1
  c.below_data_granularity = 1;
  EXPECT_TRUE(KeepBaselineBelowData(c, 1, context));
  EXPECT_EQ(InsertedIndexes(c), std::vector<int32_t>{8});
  EXPECT_EQ(c.below_data_from, 19);  // the walk ended at the last point
}

}  // namespace
}  // namespace corv
