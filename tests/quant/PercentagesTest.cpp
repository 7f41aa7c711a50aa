/*
 * Checks that ComputePercentages shares out 100 % twice, once over peak areas and once over
 * amounts. It also leaves a peak excluded by its component's rule without a value, so the tests
 * need not apply the rules first. Each test starts from the same four peaks and changes only the
 * inputs it is about.
 */
#include "quant/Percentages.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "tests/quant/QuantFixture.h"

namespace corv {
namespace {

using test::QuantFixture;

// Peaks: a (10, amount 10), its second peak excluded by rule 1 (raw 40), b
// (30, amount 30) and an unidentified one (60, amount -1).
class PercentagesTest : public ::testing::Test {
 protected:
  QuantFixture f;
  PeakRecord* a = nullptr;
  PeakRecord* excluded = nullptr;
  PeakRecord* b = nullptr;
  PeakRecord* unknown = nullptr;

  void SetUp() override {
    ComponentEntry& first_only = f.AddRow(1, 0, 100, kFirstPeak);
    ComponentEntry& each = f.AddRow(2, 200, 300, kEachPeak);
    a = &f.AddPeak(3, 10, &first_only);
    excluded = &f.AddPeak(4, 40, &first_only);
    b = &f.AddPeak(15, 30, &each);
    unknown = &f.AddPeak(20, 60);
    // The fixture's context has no curves, so the amounts are set by hand.
    a->amount = 10;
    excluded->amount = 40;
    b->amount = 30;
    unknown->amount = -1;
    excluded->norm_percent = 123;  // kept: its area is no value
    excluded->area_percent = 123;  // reset to 0
  }
};

TEST_F(PercentagesTest, AreaAndNormalisedPercent) {
  ComputePercentages(f.ctx, f.ch());
  EXPECT_EQ(excluded->quant_area, NO_VALUE);
  EXPECT_DOUBLE_EQ(a->area_percent, 10);
  EXPECT_DOUBLE_EQ(excluded->area_percent, 0);
  EXPECT_DOUBLE_EQ(b->area_percent, 30);
  EXPECT_DOUBLE_EQ(unknown->area_percent, 60);
  // Only a and b have a usable amount, so the total is 40 and the shares are 10 / 40 and 30 / 40.
  EXPECT_DOUBLE_EQ(a->norm_percent, 25);
  EXPECT_DOUBLE_EQ(b->norm_percent, 75);
  EXPECT_EQ(unknown->norm_percent, -1);
  EXPECT_EQ(excluded->norm_percent, 123);
}

TEST_F(PercentagesTest, NormalisedSumFollowsTheAdjustment) {
  // The adjustment scales the normalised percentages alone; the area percentages must still add up
  // to 100.
  f.ch().norm_area_adjustment = 2;
  ComputePercentages(f.ctx, f.ch());
  EXPECT_DOUBLE_EQ(a->norm_percent + b->norm_percent, 200);
  const double area_sum =
      std::accumulate(f.ch().peak_results.begin(), f.ch().peak_results.end(), 0.0,
                      [](double s, const PeakRecord& r) { return s + r.area_percent; });
  EXPECT_DOUBLE_EQ(area_sum, 100);
}

TEST_F(PercentagesTest, NoPositiveTotals) {
  // Without a positive total there is nothing to divide by: area shares become 0 and normalised
  // ones −1, the mark for no result.
  a->amount = b->amount = -1;
  a->raw_area = b->raw_area = unknown->raw_area = 0;
  ComputePercentages(f.ctx, f.ch());
  for (const PeakRecord* r : {a, b, unknown}) {
    EXPECT_EQ(r->area_percent, 0);
    EXPECT_EQ(r->norm_percent, -1);
  }
}

}  // namespace
}  // namespace corv
