#include "quant/PeakRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quant/Quantitation.h"
#include "tests/quant/QuantFixture.h"

namespace corv {
namespace {

using test::LinearCurves;
using test::QuantFixture;

constexpr double NV = NO_VALUE;

std::vector<double> Areas(QuantFixture& f, int channel = 0) {
  std::vector<double> out;
  for (const PeakRecord* r : f.Peaks(channel)) {
    EXPECT_EQ(r->area, r->quant_area);
    out.push_back(r->area);
  }
  return out;
}

// Three peaks of one component (raw areas 5, 9, 9) and an unidentified one.
TEST(ApplyPeakRulesTest, EachRule) {
  struct Case {
    int rule;
    std::vector<double> areas;
  };
  const std::vector<Case> cases = {
      {kEachPeak, {5, 9, 9, 1}},
      {kFirstPeak, {5, NV, NV, 1}},
      {kLastPeak, {NV, NV, 9, 1}},
      {kLargestPeak, {NV, 9, NV, 1}},  // the first of two equal largest
      {kTotalOfPeaks, {23, NV, NV, 1}},
      {9, {5, 9, 9, 1}},  // an unknown rule keeps every peak
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    QuantFixture f;
    ComponentEntry& s = f.AddRow(1, 0, 1, c.rule);  // the window holds none of the peaks
    f.AddPeak(10, 5, &s);
    f.AddPeak(20, 9, &s);
    f.AddPeak(30, 9, &s);
    f.AddPeak(40, 1);
    for (PeakRecord* r : f.Peaks()) {  // left over from an earlier pass
      r->area = r->quant_area = 77;
      r->spike_subtracted = 1;
    }
    ApplyPeakRules(f.ctx, f.ch());
    EXPECT_EQ(Areas(f), c.areas);
    for (const PeakRecord* r : f.Peaks()) EXPECT_EQ(r->spike_subtracted, 0);
  }
}

// Rows 1 and 2 share number 5. Row 1 keeps only its first peak; the peaks
// that keep a value are summed into the first of them.
TEST(ApplyPeakRulesTest, SameNumberSums) {
  QuantFixture f;
  ComponentEntry& a = f.AddRow(5, 100, 200, kFirstPeak);
  ComponentEntry& b = f.AddRow(5, 300, 400, kEachPeak);
  ComponentEntry& other = f.AddRow(6, 500, 600, kEachPeak);
  f.AddPeak(9, 4, &a);
  f.AddPeak(10, 3, &a);  // no value by rule 1
  f.AddPeak(21, 6, &b);
  f.AddPeak(22, 2, &b);
  f.AddPeak(33, 1, &other);
  PeakRecord& merged = f.AddPeak(40, 50, &a);
  merged.merged = 1;
  ApplyPeakRules(f.ctx, f.ch());
  // Rule 1 keeps the first record of `a` in the whole list, merged copies
  // included, so the copy has no value either.
  EXPECT_EQ(Areas(f), (std::vector<double>{12, NV, NV, NV, 1, NV}));
}

TEST(ApplyPeakRulesTest, SameNumberSumSkipsMergedCopies) {
  QuantFixture f;
  ComponentEntry& a = f.AddRow(5, 100, 200, kEachPeak);
  ComponentEntry& b = f.AddRow(5, 300, 400, kEachPeak);
  PeakRecord& merged = f.AddPeak(3, 50, &b);
  merged.merged = 1;
  f.AddPeak(9, 4, &a);
  f.AddPeak(21, 6, &b);
  ApplyPeakRules(f.ctx, f.ch());
  EXPECT_EQ(Areas(f), (std::vector<double>{50, 10, NV}));
}

// Row T (total of all peaks) covers 100..1000; row P (largest peak) is the
// narrower 400..500 window with the lower rule, so normal identification
// gives the peak at 450 to P. T still counts it, and the unidentified peak at
// 750.
class TotalRuleWindowTest : public ::testing::Test {
 protected:
  QuantFixture f;
  LinearCurves curves{2.0};
  ComponentEntry* total = nullptr;
  ComponentEntry* narrow = nullptr;

  void SetUp() override {
    f.ctx.curves = &curves;
    total = &f.AddRow(9, 100, 1000, kTotalOfPeaks);
    narrow = &f.AddRow(1, 400, 500, kLargestPeak);
    f.AddPeak(27, 20, narrow);                // 450
    f.AddPeak(45, 5);                         // 750, unidentified
    PeakRecord& merged = f.AddPeak(50, 100);  // 833, merged from elsewhere
    merged.merged = 1;
  }
};

TEST_F(TotalRuleWindowTest, CopyMadeBeforeTheFirstCountedPeak) {
  ApplyPeakRules(f.ctx, f.ch());
  const auto peaks = f.Peaks();
  ASSERT_EQ(peaks.size(), 4u);
  EXPECT_EQ(peaks[0]->component, total);
  EXPECT_EQ(peaks[0]->apex, 27);
  EXPECT_EQ(peaks[0]->raw_area, 0);
  EXPECT_EQ(peaks[0]->area, 25);
  EXPECT_EQ(peaks[0]->amount, 50);  // quantitated again
  EXPECT_EQ(peaks[1]->component, narrow);
  EXPECT_EQ(peaks[1]->area, 20);  // counted in both
  EXPECT_EQ(peaks[2]->area, 5);
  EXPECT_EQ(peaks[3]->area, 100);
}

TEST_F(TotalRuleWindowTest, OwnRecordGrows) {
  f.AddPeak(48, 7, total);  // 800
  ApplyPeakRules(f.ctx, f.ch());
  const auto peaks = f.Peaks();
  ASSERT_EQ(peaks.size(), 4u);
  EXPECT_EQ(peaks[2]->component, total);
  EXPECT_EQ(peaks[2]->area, 32);
  EXPECT_EQ(peaks[2]->quant_area, 32);
  EXPECT_EQ(peaks[2]->amount, 64);
}

TEST_F(TotalRuleWindowTest, TimeSliceTotalRowIsNotWidened) {
  total->time_slice = 1;
  ApplyPeakRules(f.ctx, f.ch());
  EXPECT_EQ(f.Peaks().size(), 3u);
}

TEST_F(TotalRuleWindowTest, NothingToAddMakesNoCopy) {
  f.ch().peak_results.Clear();
  f.AddPeak(27, 0, narrow);  // counted, but the sum is 0
  ApplyPeakRules(f.ctx, f.ch());
  EXPECT_EQ(f.Peaks().size(), 1u);
}

// The copy of a total-rule window carries the spike subtraction of its
// second quantitation, and alone keeps spike_subtracted set.
TEST_F(TotalRuleWindowTest, CopyIsSpikeSubtracted) {
  f.ch().spike_channel = 2;
  f.AddPeak(10, 4, total, 1);  // channel 2: same number 9
  ApplyPeakRules(f.ctx, f.ch());
  const auto peaks = f.Peaks();
  EXPECT_EQ(peaks[0]->quant_area, 21);
  EXPECT_EQ(peaks[0]->area, 25);
  EXPECT_EQ(peaks[0]->spike_subtracted, 1);
  EXPECT_EQ(peaks[1]->spike_subtracted, 0);
}

}  // namespace
}  // namespace corv
