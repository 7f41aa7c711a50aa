/*
 * Exercises the fitting of two Gaussians to a measured channel. table[0] holds the measurement,
 * table[1] and table[2] the model peaks, table[3] their sum, table[4] the measurement minus that
 * sum, and table[5] the widened peaks with the residual added back. Create must come first, as it
 * takes the starting model from the integrated peaks; after it, either FindOptimum searches for
 * the widths, or Combine and CalculateRemainingBaseline prepare the residual that ChangeWidth
 * reuses.
 */
#include "tools/Deconvolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "integration/Reintegrate.h"
#include "platform/HeadlessHost.h"

namespace corv {
namespace {

class DeconvolutionTest : public ::testing::Test {
 protected:
  ChannelTable table;
  HeadlessHost host;
  IntegrationContext context{{}, nullptr, &host};

  void SetUp() override {
    for (Channel& c : table) {
      c.integrate = 1;
      c.area_reject = 0.1;
    }
  }
  // Channel 1 holding Gaussians (centre, height, sd), integrated.
  void LoadMeasured(std::initializer_list<GaussianPeak> peaks, int n = 200) {
    Channel& c = table[0];
    c.samples.assign(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
      double v = 0;
      for (const GaussianPeak& p : peaks)
        v += p.height * std::exp(-0.5 * std::pow((i - p.time) / p.sd, 2));
      // The cast drops the fraction. The peaks used lie far enough apart that the sample at each
      // centre still equals the given height.
      c.samples[static_cast<size_t>(i)] = static_cast<Sample>(v);
    }
    c.capacity = c.sample_count = n;
    // Create works from the peak results, so the samples alone would not be enough.
    Reintegrate(table, 0, context);
  }
  static int64_t Sum(const Channel& c) {
    // The 64-bit start value sets the type of the running sum and keeps large areas from
    // overflowing.
    return std::accumulate(c.samples.begin(), c.samples.begin() + c.sample_count, int64_t{0});
  }
};

// For 0, 2, 0, 2 the differences are 2, -2, 2 with mean 2/3; their squared deviations add up to
// 96/9, and dividing by the count of 3 gives 32/9. A steady slope has equal differences and so
// counts as 0, as do inputs with fewer than two samples.
TEST(BaselineDeviationTest, StandardDeviationOfTheSuccessiveDifferences) {
  struct Case {
    std::vector<Sample> samples;
    double expected;
  } cases[] = {
      {{}, 0},
      {{5}, 0},
      {{1, 2, 3, 4}, 0},
      {{0, 2, 0, 2}, std::sqrt(32.0 / 9)},
  };
  for (const Case& k : cases) {
    Channel c;
    c.samples = k.samples;
    c.capacity = c.sample_count = static_cast<int32_t>(k.samples.size());
    EXPECT_NEAR(BaselineDeviation(c), k.expected, 1e-12) << k.samples.size();
  }
}

// Widening sd 5 by 5 doubles it, so the height halves from 1000 to 500. Narrowing by 5 leaves a
// width of 0, which must give 0 rather than a division by zero.
TEST(GaussianSampleTest, WidthChangeKeepsTheAreaAndAZeroWidthGivesNothing) {
  const GaussianPeak peak{50, 1000, 5};
  EXPECT_EQ(GaussianSample(peak, 0, 50), 1000);
  EXPECT_EQ(GaussianSample(peak, 5, 50), 500);
  EXPECT_EQ(GaussianSample(peak, -5, 50), 0);
  EXPECT_EQ(GaussianSample({50, 1000, 0}, 0, 50), 0);
}

TEST_F(DeconvolutionTest, FewerThanTwoPeaksSayWhyAndChangeNothing) {
  LoadMeasured({{60, 5000, 6}});
  ASSERT_EQ(table[0].peak_results.size(), 1u);
  Deconvolution tool(table, context);
  EXPECT_EQ(tool.Create(), "Channel 1 needs two peaks to deconvolve (it has 1)");
  for (int k = 1; k < kChannelCount; ++k) EXPECT_TRUE(table[k].samples.empty()) << k;
  EXPECT_EQ(tool.model().peaks[0].time, 0);
}

TEST_F(DeconvolutionTest, CreateThenFindOptimumLowersTheDeviation) {
  LoadMeasured({{60, 5000, 6}, {130, 3000, 8}});
  Deconvolution tool(table, context);
  ASSERT_EQ(tool.Create(), "");
  EXPECT_EQ(tool.model().peaks[0].time, 60);
  EXPECT_EQ(tool.model().peaks[0].height, 5000);
  EXPECT_EQ(tool.model().peaks[1].time, 130);
  // Create takes position and height from the measurement but starts from a fixed width of 10,
  // leaving the true 6 and 8 for the search to find.
  EXPECT_EQ(tool.model().peaks[0].sd, 10);
  EXPECT_EQ(table[1].sample_count, 200);
  EXPECT_EQ(table[1].samples[60], 5000);
  EXPECT_EQ(table[2].samples[130], 3000);
  tool.Combine();
  // The residual is built from the sum channel, so Combine has to run before this to give a
  // meaningful starting deviation.
  const double start = tool.CalculateRemainingBaseline();

  const Deconvolution::SearchResult r = tool.FindOptimum();
  EXPECT_FALSE(r.limit_reached);
  EXPECT_LT(r.deviation, start / 10);
  EXPECT_GT(r.improvements, 0);
  // Strictly greater, because the search ends with a pass that brings no improvement yet still
  // counts its trials.
  EXPECT_GT(r.iterations, 12 * r.improvements);  // every pass tries twelve moves
  EXPECT_NEAR(tool.model().peaks[0].sd, 6, 0.05);
  EXPECT_NEAR(tool.model().peaks[1].sd, 8, 0.05);
  EXPECT_EQ(tool.CountersText(), "Iterations=" + std::to_string(r.iterations) +
                                     ", Improvements=" + std::to_string(r.improvements));
  EXPECT_EQ(tool.model().deviation, r.deviation);
  // The channels hold the model the search ended with.
  for (int i : {40, 60, 125, 150}) {
    EXPECT_EQ(table[3].samples[static_cast<size_t>(i)],
              table[1].samples[static_cast<size_t>(i)] + table[2].samples[static_cast<size_t>(i)]);
    EXPECT_EQ(table[4].samples[static_cast<size_t>(i)],
              table[0].samples[static_cast<size_t>(i)] - table[3].samples[static_cast<size_t>(i)]);
  }
}

TEST_F(DeconvolutionTest, FindOptimumStopsAtItsEvaluationLimit) {
  LoadMeasured({{60, 5000, 6}, {130, 3000, 8}});
  Deconvolution tool(table, context);
  ASSERT_EQ(tool.Create(), "");
  const Deconvolution::SearchResult r = tool.FindOptimum(30);
  EXPECT_TRUE(r.limit_reached);
  EXPECT_EQ(r.iterations, 30);
  EXPECT_EQ(r.improvements, 2);  // two full passes of 12 and their moves, then 4 of a third
  // Both widths start at 10, and each of the two improvements narrows one peak by 0.1, so the sum
  // falls from 20 to 19.8.
  EXPECT_NEAR(tool.model().peaks[0].sd + tool.model().peaks[1].sd, 19.8, 1e-9);
  // The limit strikes in the middle of a pass, so this shows that the residual channel matches the
  // accepted model and not the last move tried.
  EXPECT_NEAR(tool.model().deviation, BaselineDeviation(table[4]), 1e-12);
}

TEST_F(DeconvolutionTest, IncreaseWidensThePeaksKeepingTheirAreas) {
  LoadMeasured({{60, 5000, 6}, {130, 3000, 8}});
  Deconvolution tool(table, context);
  ASSERT_EQ(tool.Create(), "");
  tool.Combine();
  tool.CalculateRemainingBaseline();
  const int64_t area1 = Sum(table[1]), area2 = Sum(table[2]);
  // A copy, so that the comparison below can reveal a change to the channel.
  const std::vector<Sample> residual = table[4].samples;
  // Each step adds 0.1 to the width, taking sd from 10 to 10.3 and the first peak's height from
  // 5000 to about 4854.
  for (int k = 0; k < 3; ++k) tool.ChangeWidth(1);
  EXPECT_NEAR(tool.model().width_change, 0.3, 1e-12);
  EXPECT_LT(table[1].samples[60], 5000);
  // Sample 75 lies 15 from the centre, 1.5 times the starting sd of 10. The old curve gives about
  // 1623 there and the wider one about 1681, so the flank rises while the top sinks.
  EXPECT_GT(table[1].samples[75], static_cast<Sample>(5000 * std::exp(-0.5 * 1.5 * 1.5)));
  // Truncation loses at most one unit per sample.
  EXPECT_NEAR(static_cast<double>(Sum(table[1])), static_cast<double>(area1), 200);
  EXPECT_NEAR(static_cast<double>(Sum(table[2])), static_cast<double>(area2), 200);
  EXPECT_EQ(table[4].samples, residual);  // the earlier fit's residual
  for (size_t i = 0; i < 200; ++i) {
    EXPECT_EQ(table[5].samples[i], table[1].samples[i] + table[2].samples[i] + residual[i]) << i;
  }
  EXPECT_FALSE(table[5].peak_results.empty());
  // Three steps back in one call must cancel the three single steps.
  tool.ChangeWidth(-3);
  EXPECT_NEAR(tool.model().width_change, 0, 1e-12);
}

}  // namespace
}  // namespace corv
