#include <gtest/gtest.h>

#include <vector>

#include "quant/CalibrationCurve.h"
#include "quant/CurveFit.h"
#include "quant/Quantitation.h"
#include "tests/quant/CalibrationFixture.h"
#include "tests/quant/QuantFixture.h"

namespace corv {
namespace {

TEST(CalibrationCurveTest, LookupWalksTheSegmentsInListOrder) {
  const std::vector<CurvePoint> curve = {{0, 0}, {10, 1}, {20, 2}, {40, 3}};
  struct Case {
    double response, amount;
  };
  const Case cases[] = {
      {-10, -1},  // before the first point: the first segment, extrapolated
      {0, 0},    {5, 0.5}, {10, 1},
      {30, 2.5}, {40, 3},  // at the last point: no segment holds it, the last one is used
      {60, 4},             // beyond: the last segment, extrapolated
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(CurveLookupAmount(curve, c.response), c.amount) << c.response;
    EXPECT_DOUBLE_EQ(InverseCurveLookup(curve, c.amount), c.response) << c.amount;
  }
}

TEST(CalibrationCurveTest, SmallCurves) {
  EXPECT_EQ(CurveLookupAmount(std::vector<CurvePoint>{}, 5), -1);
  EXPECT_EQ(InverseCurveLookup(std::vector<CurvePoint>{}, 5), -1);
  const std::vector<CurvePoint> one = {{4, 2}};
  EXPECT_EQ(CurveLookupAmount(one, 3), 6);  // y × r
  EXPECT_EQ(CurveLookupAmount(one, 10), 20);
  EXPECT_EQ(InverseCurveLookup(one, 7), 4);  // its own x
  // A flat stretch (one response for several amounts) gives its first amount.
  const std::vector<CurvePoint> flat = {{50, 1}, {50, 2}, {50, 3}};
  EXPECT_EQ(CurveLookupAmount(flat, 50), 2);
  EXPECT_EQ(CurveLookupAmount(flat, 10), 1);
}

TEST(CalibrationCurveTest, OneLevelLooksUpHalfTheAmountAtHalfTheResponse) {
  ComponentEntry c;
  c.calibration = test::Levels({{10, 50}});
  ASSERT_EQ(FitCurveToLevels(c.calibration, {}, {}), FitStatus::kFitted);
  EXPECT_NEAR(CurveLookupAmount(c, 25), 5, 1e-12);
  EXPECT_NEAR(CurveLookupAmount(c, 100), 20, 1e-9);  // extrapolated along the last segment
  EXPECT_NEAR(InverseCurveLookup(c, 5), 25, 1e-12);
}

// Quantitation without a curve seam of its own looks amounts up in each
// component's own curve; a component without one still gives no result.
TEST(CalibrationCurveTest, QuantitationUsesTheComponentsCurve) {
  test::QuantFixture f;
  ComponentEntry& calibrated = f.AddRow(1, 1000, 3000);
  calibrated.calibration = test::Levels({{10, 50}});
  ASSERT_EQ(FitCurveToLevels(calibrated.calibration, {}, {}), FitStatus::kFitted);
  ComponentEntry& bare = f.AddRow(2, 4000, 5000);
  PeakRecord& a = f.AddPeak(120, 25, &calibrated);
  PeakRecord& b = f.AddPeak(270, 25, &bare);
  f.ch().standard_weight = 2;
  Quantitate(f.ctx, a, f.ch());
  Quantitate(f.ctx, b, f.ch());
  EXPECT_NEAR(a.amount, 10, 1e-9);  // 5, diluted 2 / 1
  EXPECT_NEAR(a.measure, 10, 1e-9);
  EXPECT_EQ(b.amount, -1);
}

TEST(CalibrationCurveTest, DataloggerAmount) {
  Channel channel;
  ComponentEntry c;
  c.number = 4;
  channel.components.push_back(c);
  EXPECT_EQ(CalibratedAmount(channel, 4, 25), std::nullopt);  // no curve
  EXPECT_EQ(CalibratedAmount(channel, 5, 25), std::nullopt);  // no such component
  channel.components.front().calibration.curve = {{0, 0}, {50, 10}};
  EXPECT_EQ(CalibratedAmount(channel, 4, 25), 5);
}

}  // namespace
}  // namespace corv
