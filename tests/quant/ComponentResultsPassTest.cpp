#include "quant/ComponentResultsPass.h"

#include <gtest/gtest.h>

#include "tests/quant/QuantFixture.h"

namespace corv {
namespace {

using test::LinearCurves;
using test::QuantFixture;

// The calls of one results pass in the engine's order: each record
// identified and quantitated when made, time slices, percentages,
// quantitation again, percentages again. The final amount carries the peak
// rules and the spike subtraction; quant_area and area percent carry the
// rules only.
TEST(ComponentResultsPassTest, OnePassInTheEnginesOrder) {
  QuantFixture f;
  LinearCurves curves(1.0);
  f.ctx.curves = &curves;
  f.ch().spike_channel = 2;
  ComponentEntry& a = f.AddRow(1, 100, 300, kLargestPeak);
  ComponentEntry& slice = f.AddRow(2, 400, 500);
  slice.time_slice = 1;
  f.AddPeak(5, 2, &f.AddRow(1, 0, 1, kLargestPeak, 1), 1);  // the spike channel's peak
  f.ch().samples.assign(40, 0);
  f.ch().sample_count = 40;
  f.ch().last_real_ipoint = f.ch().ipoints.Create(39, 0, kBased);
  f.ch().last_real_ipoint->baseline = 0;

  ComponentResultsPass pass(f.ctx);
  ResultsPass& results = pass;
  for (const auto& [apex, area] : {std::pair{9, 10.0}, std::pair{12, 4.0}, std::pair{27, 1.0}}) {
    PeakRecord& r = f.AddPeak(apex, area);
    r.component = results.Identify(f.ch(), r.apex);
    results.Quantitate(f.ch(), r);
  }
  results.AddTimeSliceRecords(f.ch());  // no signal: no record
  results.ComputePercentages(f.ch());
  for (PeakRecord& r : f.ch().peak_results) {
    if (r.component != nullptr) results.Quantitate(f.ch(), r);
  }
  results.ComputePercentages(f.ch());

  const auto peaks = f.Peaks();
  ASSERT_EQ(peaks.size(), 3u);
  EXPECT_EQ(peaks[0]->component, &a);
  EXPECT_EQ(peaks[0]->quant_area, 10);
  EXPECT_EQ(peaks[0]->spike_subtracted, 0);
  EXPECT_DOUBLE_EQ(peaks[0]->amount, 8);
  EXPECT_DOUBLE_EQ(peaks[0]->measure, 8);
  EXPECT_DOUBLE_EQ(peaks[0]->area_percent, 100.0 * 10 / 11);
  EXPECT_DOUBLE_EQ(peaks[0]->norm_percent, 100);
  EXPECT_EQ(peaks[1]->quant_area, NO_VALUE);  // the smaller peak of `a`
  EXPECT_EQ(peaks[2]->component, nullptr);    // 450 is the time slice's: not named by it
  EXPECT_EQ(peaks[2]->amount, -1);
  EXPECT_EQ(peaks[2]->norm_percent, -1);
}

}  // namespace
}  // namespace corv
