/*
 * Checks how a peak's area or height becomes a measure and an amount. Quantitate subtracts the
 * spike channel's peak where one applies, looks the response up in the curve, and then applies
 * dilution and the multiplier; a component tied to an internal standard is computed from the ratio
 * to that standard's peak. Dilution, SubtractSpike and FindInternalStandard are also called
 * directly. The curves are straight lines through the origin, so expected values can be worked out
 * by hand.
 */
#include "quant/Quantitation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/quant/QuantFixture.h"

namespace corv {
namespace {

using test::LinearCurves;
using test::QuantFixture;

// The result is value × standard / sample, as in 10 × 1 / 4 = 2.5. With a sample weight of 0 the
// standard weight is ignored as well, so 10 stays 10.
TEST(DilutionTest, Weights) {
  struct Case {
    double value, standard, sample, expected;
  };
  const std::vector<Case> cases = {
      {10, 1, 1, 10},  {10, 2, 1, 20},
      {10, 1, 4, 2.5}, {10, 2, 0, 10},  // a sample weight of 0 leaves results undiluted
      {-1, 2, 1, -1},                   // "no result" passes through
      {0, 2, 1, 0},
  };
  for (const Case& c : cases) {
    Channel channel;
    channel.standard_weight = c.standard;
    channel.sample_weight = c.sample;
    EXPECT_EQ(Dilution(c.value, channel), c.expected)
        << c.value << " " << c.standard << " " << c.sample;
  }
}

// External standard through a curve amount = 2 × response.
TEST(QuantitateTest, ExternalStandard) {
  struct Case {
    std::string what;
    bool curves = true;
    int measure_by = kMeasureArea;
    double standard_weight = 1;
    double multiplier = 1;
    double istd_amount = 0;
    // The measure is the diluted curve result before the multiplier. The amount comes after it,
    // and a component's own internal standard amount replaces the curve result in the amount only.
    double measure, amount;
  };
  const std::vector<Case> cases = {
      {"area", true, kMeasureArea, 1, 1, 0, 20, 20},
      {"no curve", false, kMeasureArea, 1, 1, 0, -1, -1},
      {"height in millivolts", true, kMeasureHeight, 1, 1, 0, 10, 10},
      {"diluted 2:1", true, kMeasureArea, 2, 1, 0, 40, 40},
      {"multiplier after measure", true, kMeasureArea, 1, 3, 0, 20, 60},
      {"multiplier 0 ignored", true, kMeasureArea, 1, 0, 0, 20, 20},
      {"negative multiplier ignored", true, kMeasureArea, 1, -2, 0, 20, 20},
      {"multiplier on no result", false, kMeasureArea, 1, 3, 0, -1, -3},
      {"an internal standard reports its amount", true, kMeasureArea, 1, 1, 50, 20, 50},
      {"... times the multiplier", true, kMeasureArea, 1, 2, 50, 20, 100},
      {"istd amount at 1e-5 is none", true, kMeasureArea, 1, 1, 1e-5, 20, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuantFixture f;
    LinearCurves curves(2.0);
    if (c.curves) f.ctx.curves = &curves;
    f.ch().standard_weight = c.standard_weight;
    ComponentEntry& row = f.AddRow(1, 0, 1000);
    row.measure_by = c.measure_by;
    row.multiplier = c.multiplier;
    row.istd_amount = c.istd_amount;
    PeakRecord& r = f.AddPeak(10, 10, &row);
    // Set in every case but used only when measuring by height, where 5000 counts as 5 mV and
    // gives 2 × 5 = 10.
    r.height = 5000;
    Quantitate(f.ctx, r, f.ch());
    EXPECT_DOUBLE_EQ(r.measure, c.measure);
    EXPECT_DOUBLE_EQ(r.amount, c.amount);
  }
}

// A peak the rules excluded looks nothing up in the curve.
TEST(QuantitateTest, ExcludedPeakHasNoAmount) {
  QuantFixture f;
  LinearCurves curves(-2.0);  // would make -1e11 a large amount
  f.ctx.curves = &curves;
  ComponentEntry& row = f.AddRow(1, 0, 1000);
  PeakRecord& r = f.AddPeak(10, 10, &row);
  // The raw area stays at 10, so the test also shows that an excluded peak does not fall back on
  // it.
  r.area = r.quant_area = NO_VALUE;
  Quantitate(f.ctx, r, f.ch());
  EXPECT_EQ(r.measure, -1);
  EXPECT_EQ(r.amount, -1);
}

TEST(QuantitateTest, NoComponent) {
  QuantFixture f;
  PeakRecord& r = f.AddPeak(10, 10);
  Quantitate(f.ctx, r, f.ch());
  EXPECT_EQ(r.measure, -1);
  EXPECT_EQ(r.amount, -1);
}

// Component 2 is computed against internal standard 9 (amount 4, peak area
// 20): its area 10 gives the ratio 0.5, the curve 1.0, the amount 4.
TEST(QuantitateTest, InternalStandard) {
  struct Case {
    std::string what;
    double istd_area;  // 0: no peak of the standard
    double istd_amount;
    double standard_weight;
    double multiplier;
    double amount;
  };
  // The amount is the curve result for the area ratio times the standard's amount, 1.0 × 4, then
  // times weight and multiplier: 8 when diluted, 12 with multiplier 3. A standard that cannot be
  // used gives 0, not −1.
  const std::vector<Case> cases = {
      {"valid", 20, 4, 1, 1, 4},
      {"diluted", 20, 4, 2, 1, 8},
      {"multiplier", 20, 4, 1, 3, 12},
      {"standard not detected", 0, 4, 1, 1, 0},
      {"not detected, multiplier still applies to 0", 0, 4, 1, 3, 0},
      {"standard's peak area at 1e-5 counts as none", 1e-5, 4, 1, 1, 0},
      {"standard without an amount", 20, 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuantFixture f;
    LinearCurves curves(2.0);
    f.ctx.curves = &curves;
    f.ch().standard_weight = c.standard_weight;
    ComponentEntry& istd = f.AddRow(9, 0, 100);
    istd.istd_amount = c.istd_amount;
    ComponentEntry& row = f.AddRow(2, 200, 300);
    row.istd_peak = 9;
    row.multiplier = c.multiplier;
    // An area of 0 means no peak record at all, whereas 1e-5 adds a record that is too small to
    // count.
    if (c.istd_area > 0) f.AddPeak(3, c.istd_area, &istd);
    PeakRecord& r = f.AddPeak(15, 10, &row);
    Quantitate(f.ctx, r, f.ch());
    // With an internal standard there is no separate measure, so it stays at −1 even when an
    // amount is found.
    EXPECT_EQ(r.measure, -1);
    EXPECT_DOUBLE_EQ(r.amount, c.amount);
  }
}

TEST(QuantitateTest, InternalStandardMissingFromTable) {
  QuantFixture f;
  LinearCurves curves(2.0);
  f.ctx.curves = &curves;
  ComponentEntry& row = f.AddRow(2, 200, 300);
  row.istd_peak = 9;
  PeakRecord& r = f.AddPeak(15, 10, &row);
  Quantitate(f.ctx, r, f.ch());
  EXPECT_EQ(r.amount, 0);
  // Here the table has no row 9 at all, so the component is null as well; callers must check for
  // that before using it.
  const InternalStandard istd = FindInternalStandard(f.ctx, row, f.ch());
  EXPECT_FALSE(istd.found);
  EXPECT_EQ(istd.component, nullptr);
}

// A peak merged from channel 2 is quantitated against the internal standard
// of channel 2's table and peaks, where its component lives.
TEST(QuantitateTest, InternalStandardOfAMergedPeakIsFoundInItsOwnChannel) {
  QuantFixture f;
  LinearCurves curves(1.0);
  f.ctx.curves = &curves;
  ComponentEntry& istd = f.AddRow(9, 0, 100, kLargestPeak, 1);
  istd.istd_amount = 6;
  ComponentEntry& row = f.AddRow(2, 200, 300, kLargestPeak, 1);
  row.istd_peak = 9;
  f.AddPeak(3, 30, &istd, 1);
  f.AddPeak(3, 99, &f.AddRow(9, 0, 100));  // channel 1 has a standard 9 of its own
  PeakRecord& copy = f.AddPeak(15, 10, &row);
  copy.merged = 1;
  // This index is zero-based, so 1 means the second channel. The first channel's standard of area
  // 99 must not be picked up.
  copy.source_channel = 1;
  Quantitate(f.ctx, copy, f.ch());
  EXPECT_DOUBLE_EQ(copy.amount, 2);  // 6 × 10 / 30
}

// Channel 1 subtracts channel 2's peak of the same component number.
TEST(SubtractSpikeTest, Cases) {
  struct Case {
    std::string what;
    // Counted from 1, with 0 for none, unlike the zero-based channel argument of AddRow and
    // AddPeak: spike channel 2 is the channel at index 1.
    int spike_channel;
    int spike_number;
    double spike_area;
    bool subtracted;
    double quant_area;
  };
  const std::vector<Case> cases = {
      {"same number", 2, 3, 4, true, 6},
      {"other number", 2, 4, 4, false, 10},
      {"spike peak without area", 2, 3, 0, false, 10},
      {"spike channel is this channel", 1, 3, 4, false, 10},
      {"no spike channel", 0, 3, 4, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuantFixture f;
    LinearCurves curves(2.0);
    f.ctx.curves = &curves;
    f.ch().spike_channel = c.spike_channel;
    ComponentEntry& row = f.AddRow(3, 0, 1000);
    const ComponentEntry& spike_row = f.AddRow(c.spike_number, 0, 1000, kLargestPeak, 1);
    f.AddPeak(10, c.spike_area, &spike_row, 1);
    // Without this peak the case where the spike channel is the channel itself would pass merely
    // because there was nothing to subtract.
    f.AddPeak(10, c.spike_area, &spike_row, 0);  // this channel's own peaks do not count
    PeakRecord& r = f.AddPeak(12, 10, &row);
    Quantitate(f.ctx, r, f.ch());
    EXPECT_EQ(r.spike_subtracted, c.subtracted ? 1 : 0);
    EXPECT_DOUBLE_EQ(r.quant_area, c.quant_area);
    // The curve is applied to the area left after subtraction: 2 × (10 − 4) = 12.
    EXPECT_DOUBLE_EQ(r.amount, 2 * c.quant_area);
  }
}

TEST(SubtractSpikeTest, TakesTheFirstUsableSpikePeakAndStartsFromTheArea) {
  QuantFixture f;
  f.ch().spike_channel = 2;
  ComponentEntry& row = f.AddRow(3, 0, 1000);
  PeakRecord& none = f.AddPeak(5, 0, &row, 1);
  none.quant_area = NO_VALUE;
  // The first spike peak has no value and is passed over, so this one is used: 10 − 1 = 9.
  // Subtracting the next peak too, or starting from the earlier 8, would give 7.
  f.AddPeak(6, 1, &row, 1);
  f.AddPeak(7, 2, &row, 1);
  PeakRecord& r = f.AddPeak(12, 10, &row);
  r.quant_area = 8;  // subtraction starts from `area` again
  SubtractSpike(f.ctx, r, f.ch());
  EXPECT_EQ(r.quant_area, 9);
  r.area = NO_VALUE;  // a peak the rules excluded is left alone
  r.quant_area = NO_VALUE;
  // Cleared by hand because the first call has set it; it must still be 0 after the second.
  r.spike_subtracted = 0;
  SubtractSpike(f.ctx, r, f.ch());
  EXPECT_EQ(r.quant_area, NO_VALUE);
  EXPECT_EQ(r.spike_subtracted, 0);
}

}  // namespace
}  // namespace corv
