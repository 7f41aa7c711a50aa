/*
 * Checks the smoothing of integer samples, first on plain vectors and then on whole channels.
 * Settings from Filter go through Smoothed into SmoothSamples, and the result is compared with
 * values worked out by hand, with the bounds of each window, or with a plain reference loop. The
 * channel tests load and integrate channels of a shared table, then let SmoothChannel read one
 * channel, write another or the same one, and integrate what it wrote. A filter of width n covers
 * 2n + 1 samples, so the first and last n samples keep their values.
 */
#include "tools/Smoothing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "integration/Reintegrate.h"
#include "platform/HeadlessHost.h"

namespace corv {
namespace {

// An unexpected status is reported with the filter's own message but does not stop the test, so
// the caller still gets samples to compare.
std::vector<Sample> Smoothed(std::vector<Sample> samples, SmoothSettings s,
                             SmoothStatus expected = SmoothStatus::kSmoothed) {
  SmoothOutcome outcome;
  std::vector<Sample> out =
      SmoothSamples(samples, static_cast<int32_t>(samples.size()), s, outcome);
  EXPECT_EQ(outcome.status, expected) << outcome.message;
  return out;
}

// The leading 0 and 1 are the source and destination channels, which matter to SmoothChannel; the
// vector tests pass their samples directly. Types 0, 1 and 2 are the moving average, the Olympic
// average and Savitzky-Golay.
SmoothSettings Filter(int32_t type, int32_t width, int32_t order = 2, int32_t iterations = 1) {
  return {0, 1, type, width, order, iterations};
}

TEST(SmoothingTest, FiltersOnSmallSignals) {
  struct Case {
    const char* name;
    std::vector<Sample> in;
    SmoothSettings settings;
    std::vector<Sample> out;
  } cases[] = {
      {"linear data pass the moving average unchanged",
       {0, 3, 6, 9, 12},
       Filter(0, 1),
       {0, 3, 6, 9, 12}},
      {"the moving average truncates toward zero",
       {-1, -1, 0, 5, 5},
       Filter(0, 1),
       {-1, 0, 1, 3, 5}},
      {"the Olympic average drops the spike", {5, 100, 5, 5}, Filter(1, 1), {5, 5, 5, 5}},
      {"the Olympic average drops one of equal extremes",
       {1, 1, 1, 4, 4, 4},
       Filter(1, 1),
       {1, 1, 1, 4, 4, 4}},
      // 100 × (−3, 12, 17, 12, −3) / 35 = −8.6, 34.3, 48.6, 34.3, −8.6; the
      // negative outer values are held to their windows' smallest sample, 0.
      {"five-point Savitzky-Golay weights of order 2",
       {0, 0, 0, 0, 100, 0, 0, 0, 0},
       Filter(2, 2),
       {0, 0, 0, 34, 48, 34, 0, 0, 0}},
      {"order 3 smooths as order 2",
       {0, 0, 0, 0, 100, 0, 0, 0, 0},
       Filter(2, 2, 3),
       {0, 0, 0, 34, 48, 34, 0, 0, 0}},
      {"no more than 2n samples are left as they are", {7, 1, 9, 4}, Filter(0, 2), {7, 1, 9, 4}},
      {"iterations apply the filter again", {0, 0, 9, 0, 0}, Filter(0, 1, 2, 2), {0, 2, 3, 2, 0}},
  };
  // In the truncation case the second output is (-1 - 1 + 0) / 3 = -0.67, stored as 0, and the
  // fourth is (0 + 5 + 5) / 3 = 3.33, stored as 3. In the two-pass case the first pass gives 0 3 3
  // 3 0, and the second averages 0, 3, 3 to 2 and 3, 3, 3 to 3.
  for (const Case& c : cases) EXPECT_EQ(Smoothed(c.in, c.settings), c.out) << c.name;
}

TEST(SmoothingTest, FivePointCoefficients) {
  // On a symmetric window the cubic term adds nothing at the centre, so orders 2 and 3 share their
  // weights.
  for (int32_t order : {2, 3}) {
    const std::vector<float> c = SavitzkyGolayCoefficients(2, order);
    ASSERT_EQ(c.size(), 5u);
    const float expected[] = {-3, 12, 17, 12, -3};
    for (size_t k = 0; k < 5; ++k) EXPECT_NEAR(c[k] * 35, expected[k], 1e-4) << order << " " << k;
  }
  // Order 0 is the moving average; order 2n passes every sample through.
  for (float v : SavitzkyGolayCoefficients(3, 0)) EXPECT_NEAR(v, 1.0 / 7, 1e-6);
  // Three points fix a polynomial of order 2 exactly, so the fitted centre is the sample itself:
  // weight 1 for it and 0 for its neighbours.
  const std::vector<float> identity = SavitzkyGolayCoefficients(1, 2);
  EXPECT_NEAR(identity[1], 1, 1e-5);
  EXPECT_NEAR(identity[0], 0, 1e-5);
}

TEST(SmoothingTest, SavitzkyGolayStaysWithinEachWindow) {
  // Sharp steps make the polynomial overshoot; the result is held to the
  // range of the samples in each window.
  std::vector<Sample> in;
  // Plateaus of seven samples alternate between 0 and about 100000; the 13 * i makes each high
  // sample differ, so a bound taken from the wrong window can show.
  for (int i = 0; i < 200; ++i) in.push_back((i / 7) % 2 == 0 ? 0 : 100000 + 13 * i);
  for (const SmoothSettings& s : {Filter(2, 3, 4), Filter(2, 10, 4, 3), Filter(2, 2, 4)}) {
    const std::vector<Sample> out = Smoothed(in, s);
    // One pass at a time, so each window is the previous pass's.
    std::vector<Sample> prev = in;
    SmoothSettings once = s;
    once.iterations = 1;
    for (int k = 0; k < s.iterations; ++k) {
      const std::vector<Sample> next = Smoothed(prev, once);
      // Limits i to positions with a whole window, since the ends are copied and not filtered.
      for (int i = s.width; i + s.width < 200; ++i) {
        const auto window =
            std::minmax_element(prev.begin() + i - s.width, prev.begin() + i + s.width + 1);
        ASSERT_GE(next[static_cast<size_t>(i)], *window.first) << i;
        ASSERT_LE(next[static_cast<size_t>(i)], *window.second) << i;
      }
      prev = next;
    }
    // Chained single passes must equal one call with all its iterations, so a pass may depend on
    // nothing but the samples the previous one produced.
    EXPECT_EQ(out, prev);
  }
}

// Savitzky-Golay written plainly: each output summed tap by tap in
// double from the single-precision coefficients, held to its window's range
// and truncated toward zero.
std::vector<Sample> PlainSavitzkyGolay(std::vector<Sample> x, int32_t n, int32_t order,
                                       int32_t iterations) {
  // The weights come from the same function the tests above check by value, so a mismatch here
  // points at the summing, holding or truncating.
  const std::vector<float> c = SavitzkyGolayCoefficients(n, order);
  const int32_t size = static_cast<int32_t>(x.size());
  for (int32_t pass = 0; pass < iterations; ++pass) {
    // Starting from a copy keeps the first and last n samples, which the loop below does not
    // reach.
    std::vector<Sample> y = x;
    for (int32_t i = n; i < size - n; ++i) {
      // The order of additions is part of the expected result: the centre first, then each pair
      // summed before it joins the total. Another order can round differently and change a
      // truncated sample.
      double v = static_cast<double>(c[n]) * x[i];
      for (int32_t k = 1; k <= n; ++k)
        v += static_cast<double>(c[n - k]) * x[i - k] + static_cast<double>(c[n + k]) * x[i + k];
      const auto [lo, hi] = std::minmax_element(x.begin() + i - n, x.begin() + i + n + 1);
      // Holding the sum to the window before the cast also keeps it within the range of Sample;
      // near ±2147483647 an overshoot would not fit.
      v = std::clamp(v, static_cast<double>(*lo), static_cast<double>(*hi));
      y[i] = static_cast<Sample>(std::trunc(v));
    }
    // The new samples replace the old ones only after a full pass, so no window mixes values of
    // two passes.
    x = y;
  }
  return x;
}

TEST(SmoothingTest, SavitzkyGolayMatchesAPlainSumBitForBit) {
  struct Case {
    // The number of filtered outputs is size - 2 * width: 5 - 4 = 1 in the second case and 33 - 24
    // = 9 in the last.
    int32_t width, order, iterations, size;
    Sample amplitude;  // samples are drawn from ±amplitude
  } cases[] = {
      {10, 4, 3, 5000, 100000},        // the usual filter, many blocks
      {2, 2, 1, 5, 1000},              // a single output
      {1, 0, 2, 1030, 2147483647},     // the whole range of Samples
      {7, 5, 4, 1027, 2147483647},     // blocks that end short
      {25, 6, 2, 1100, 50000},         // outputs fewer than a full block at the end
      {300, 2, 2, 1700, 1000000},      // a window wider than a block
      {3, 6, 1, 600, 30000},           // order 2n: the samples pass through
      {12, 3, 5, 2 * 12 + 9, 500000},  // fewer outputs than one vector
  };
  for (const Case& c : cases) {
    // A fixed seed per case makes the generator's sequence repeat, so a failure can be run again.
    std::mt19937 random(static_cast<uint32_t>(c.width * 1000 + c.size));
    std::uniform_int_distribution<Sample> draw(-c.amplitude, c.amplitude);
    std::vector<Sample> in(static_cast<size_t>(c.size));
    for (Sample& v : in) v = draw(random);
    // Isolated spikes, so some sums overshoot their window.
    for (int32_t i = 0; i < c.size; i += 37)
      in[static_cast<size_t>(i)] = (i % 74) ? c.amplitude : 0;
    const std::vector<Sample> out = Smoothed(in, Filter(2, c.width, c.order, c.iterations));
    EXPECT_EQ(out, PlainSavitzkyGolay(in, c.width, c.order, c.iterations))
        << c.width << " " << c.order << " " << c.iterations << " " << c.size;
  }
}

TEST(SmoothingTest, SettingsWithoutAFilterChangeNothingAndSayWhy) {
  const std::vector<Sample> in = {1, 5, 2, 8, 3, 9, 4};
  struct Case {
    SmoothSettings settings;
    SmoothStatus status;
    const char* message;
  } cases[] = {
      {Filter(2, 1, 3), SmoothStatus::kRejected,
       "Savitzky-Golay order 3 needs a filter width of at least 2"},
      {Filter(2, 1, -1), SmoothStatus::kRejected,
       "No Savitzky-Golay coefficients for order -1 and width 1"},
      {Filter(0, 1, 2, 0), SmoothStatus::kRejected, "Iterations must be at least 1 (0 given)"},
      {Filter(7, 1), SmoothStatus::kRejected, "Unknown smoothing method 7"},
      {Filter(0, 0), SmoothStatus::kNothingToSmooth, ""},
      {Filter(0, -2), SmoothStatus::kNothingToSmooth, ""},
  };
  // SmoothSamples is called directly because the message is compared too. Order 3 needs at least
  // four samples, more than the three of width 1, hence the rejection; a width of 0 or less is no
  // error, just nothing to smooth.
  for (const Case& c : cases) {
    SmoothOutcome outcome;
    EXPECT_EQ(SmoothSamples(in, 7, c.settings, outcome), in);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.message, c.message);
  }
}

class SmoothChannelTest : public ::testing::Test {
 protected:
  ChannelTable table;
  HeadlessHost host;
  // Holds the address of host, which is declared before it and so outlives it.
  IntegrationContext context{{}, nullptr, &host};

  // Fills channel k and integrates it, so that it has peaks and integration points to compare
  // later. The capacity must not be below the number of samples, or the resize would cut them
  // while the count stayed larger.
  void Load(int k, std::vector<Sample> samples, int32_t capacity) {
    Channel& c = table[k];
    c.sample_count = static_cast<int32_t>(samples.size());
    samples.resize(static_cast<size_t>(capacity), 77);  // stale data past the count
    c.samples = samples;
    c.capacity = capacity;
    c.run_length = 3000;
    c.integrate = 1;
    c.area_reject = 0.1;
    Reintegrate(table, k, context);
  }
};

TEST_F(SmoothChannelTest, IntoAnotherChannelLeavesTheSourceAlone) {
  // A peak of height 1000 centred on sample 30, with 40 added to the odd samples. Sample 31
  // becomes 969 + 40 = 1009, higher than the true apex, so finding the apex at 30 depends on the
  // smoothing.
  std::vector<Sample> signal;
  for (int i = 0; i < 60; ++i)
    signal.push_back(static_cast<Sample>(1000 * std::exp(-0.5 * std::pow((i - 30) / 4.0, 2))) +
                     (i % 2) * 40);
  Load(0, signal, 80);
  // The destination starts with room for three samples, so it has to take over the source's
  // capacity of 80.
  Load(2, {1, 2, 3}, 3);
  const size_t source_peaks = table[0].peak_results.size();
  const size_t source_points = table[0].ipoints.size();
  const std::vector<Sample> source = table[0].samples;

  const SmoothOutcome outcome = SmoothChannel(table, {0, 2, kSavitzkyGolay, 3, 2, 3}, context);
  ASSERT_EQ(outcome.status, SmoothStatus::kSmoothed);
  EXPECT_EQ(table[0].samples, source);
  EXPECT_EQ(table[0].peak_results.size(), source_peaks);
  EXPECT_EQ(table[0].ipoints.size(), source_points);
  const Channel& d = table[2];
  EXPECT_EQ(d.capacity, 80);
  EXPECT_EQ(d.sample_count, 60);
  EXPECT_EQ(d.run_length, 3000);
  EXPECT_EQ(d.samples.size(), 80u);
  // The rest of the destination is cleared; the source's stale 77s must not come along.
  for (size_t i = 60; i < 80; ++i) EXPECT_EQ(d.samples[i], 0) << i;
  SmoothOutcome expected;
  EXPECT_EQ(std::vector<Sample>(d.samples.begin(), d.samples.begin() + 60),
            std::vector<Sample>(SmoothSamples(signal, 60, {0, 2, 2, 3, 2, 3}, expected)));
  // Nothing here integrates channel 2 again, so this peak shows that SmoothChannel did. The size
  // is asserted before the first peak is read.
  ASSERT_EQ(d.peak_results.size(), 1u);
  EXPECT_EQ(d.peak_results.begin()->apex, 30);
}

TEST_F(SmoothChannelTest, RejectedSettingsAndEmptySourcesLeaveTheDestination) {
  Load(1, {4, 4, 4, 9, 4}, 5);
  const std::vector<Sample> kept = table[1].samples;
  const size_t points = table[1].ipoints.size();
  EXPECT_EQ(SmoothChannel(table, {0, 1, kMovingAverage, 1, 2, 1}, context).status,
            SmoothStatus::kNothingToSmooth);  // channel 1 holds nothing
  // Order 5 needs a width of at least 3, and the source is also the destination, so a rejection
  // must come before any sample is written.
  EXPECT_EQ(SmoothChannel(table, {1, 1, kSavitzkyGolay, 1, 5, 1}, context).status,
            SmoothStatus::kRejected);
  EXPECT_EQ(table[1].samples, kept);
  EXPECT_EQ(table[1].ipoints.size(), points);
  // In place with good settings.
  EXPECT_EQ(SmoothChannel(table, {1, 1, kOlympic, 1, 2, 1}, context).status,
            SmoothStatus::kSmoothed);
  // The window 4, 9, 4 loses its 9 and one 4, which leaves 4; the end samples were 4 already.
  EXPECT_EQ(table[1].samples, (std::vector<Sample>{4, 4, 4, 4, 4}));
}

}  // namespace
}  // namespace corv
