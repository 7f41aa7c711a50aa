// Statistics of fitted calibrations. The expected values come from an
// independent computation (Python) of the tabulated curve, the slopes, the
// calibration factors and both r² formulas.
#include <gtest/gtest.h>

#include "quant/CalibrationStatistics.h"
#include "quant/CurveFit.h"
#include "tests/quant/CalibrationFixture.h"

namespace corv {
namespace {

using test::Levels;

constexpr double kTol = 1e-9;

ComponentCalibration Fitted(ComponentCalibration cal, bool include_zero) {
  EXPECT_EQ(FitCurveToLevels(cal, {}, {.include_zero = include_zero}), FitStatus::kFitted);
  return cal;
}

TEST(CalibrationStatisticsTest, StraightLineWithAndWithoutTheOriginInR2) {
  const ComponentCalibration cal = Fitted(Levels({{1, 12}, {2, 22, 3}, {3, 35}}, kFitLine), false);
  const CalibrationStats s = CalibrationStatistics(cal, {}, false);
  EXPECT_NEAR(s.average_slope, 11.5, kTol);
  EXPECT_NEAR(s.linearity, 1, kTol);
  EXPECT_NEAR(s.y_intercept, -0.4, kTol);
  EXPECT_EQ(s.levels, 3);
  EXPECT_NEAR(s.cf_sd, 0.50917507721731547, kTol);  // CFs 12, 11, 11.6667: weights ignored
  EXPECT_NEAR(s.cf_rsd, 4.4063227836113841, kTol);
  EXPECT_NEAR(s.r2, 0.98989520958083832, kTol);
  EXPECT_EQ(s.formula, "Y=11.5000X+-0.4000");
  EXPECT_NEAR(s.a, 11.5, kTol);

  // R2IncludeZero counts one more point at the origin.
  EXPECT_NEAR(CalibrationStatistics(cal, {}, true).r2, 0.99603079143613182, kTol);
}

TEST(CalibrationStatisticsTest, AverageCalibrationFactorWithABlankLevel) {
  const ComponentCalibration cal =
      Fitted(Levels({{0, 0}, {1, 10}, {2, 22}, {4, 40}}, kFitAverageCf), true);
  const CalibrationStats s = CalibrationStatistics(cal, {}, false);
  EXPECT_NEAR(s.average_slope, 31.0 / 3, kTol);
  EXPECT_NEAR(s.y_intercept, 0, 1e-12);
  EXPECT_EQ(s.levels, 4);
  EXPECT_NEAR(s.cf_sd, 5.1881274720911268, kTol);  // the blank's CF counts as 0
  EXPECT_NEAR(s.cf_rsd, 66.943580285046806, kTol);
  EXPECT_NEAR(s.r2, 0.99665379665379661, kTol);
}

TEST(CalibrationStatisticsTest, CurvedFitsUseTheResidualsOfTheCurve) {
  const ComponentCalibration parabola =
      Fitted(Levels({{1, 5}, {2, 11}, {3, 21}, {4, 35}}, kFitParabolic), true);
  CalibrationStats s = CalibrationStatistics(parabola, {}, false);
  EXPECT_NEAR(s.average_slope, 8.4138351724137905, kTol);
  EXPECT_NEAR(s.linearity, 0.51020533110885047, kTol);
  EXPECT_EQ(s.y_intercept, 0);  // not a linear fit
  EXPECT_NEAR(s.cf_rsd, 25.720163937179802, kTol);
  EXPECT_NEAR(s.r2, 0.99588712800746648, kTol);
  EXPECT_EQ(CalibrationStatistics(parabola, {}, true).r2, s.r2);  // the origin plays no part

  const ComponentCalibration quadratic =
      Fitted(Levels({{1, 6}, {2, 11}, {3, 18}, {5, 38}}, kFitQuadratic), true);
  s = CalibrationStatistics(quadratic, {}, false);
  EXPECT_NEAR(s.average_slope, 7.4683502650957259, kTol);
  EXPECT_NEAR(s.linearity, 0.68248541373965266, kTol);
  EXPECT_NEAR(s.cf_sd, 0.91423921012683163, kTol);
  EXPECT_NEAR(s.r2, 0.99793872540992801, kTol);
}

TEST(CalibrationStatisticsTest, HistoryAveragingChangesFactorsAndFit) {
  // Replace: the current responses alone. Average: each with the previous one.
  ComponentCalibration cal = Levels({{1, 12}, {2, 24}}, kFitLeastSquaresOrigin);
  cal.levels[0].previous1 = 8;
  cal.levels[1].previous1 = 16;
  ComponentCalibration replaced = Fitted(cal, true);
  EXPECT_NEAR(replaced.fit.a, 12, kTol);
  EXPECT_NEAR(CalibrationStatistics(replaced, {}, false).cf_sd, 0, kTol);
  cal.history_use = 1;
  ComponentCalibration averaged = Fitted(cal, true);
  EXPECT_NEAR(averaged.fit.a, 10, kTol);  // responses 10 and 20
}

TEST(CalibrationStatisticsTest, DegenerateCalibrations) {
  // No curve at all: nothing to take slopes from, r² 0, one level.
  const ComponentCalibration empty;
  CalibrationStats s = CalibrationStatistics(empty, {}, false);
  EXPECT_EQ(s.average_slope, 0);
  EXPECT_EQ(s.linearity, 1);
  EXPECT_EQ(s.levels, 1);
  EXPECT_EQ(s.cf_sd, 0);
  EXPECT_EQ(s.cf_rsd, 0);
  EXPECT_EQ(s.r2, 0);

  // A flat singular line: every response equal, so the variance of X is 0.
  const ComponentCalibration flat = Fitted(Levels({{10, 50, 2}}, kFitLine), false);
  s = CalibrationStatistics(flat, {}, false);
  EXPECT_EQ(s.r2, 0);
  EXPECT_EQ(s.linearity, 1);  // every slope 0

  // Levels at amount 0 give factors of 0, whose mean 0 has no relative SD.
  ComponentCalibration zeros = Levels({{0, 5}});
  EXPECT_EQ(CalibrationStatistics(zeros, {}, false).cf_rsd, 0);
  // All weights 0: no weighted mean for the curve r².
  ComponentCalibration unweighted = Levels({{1, 5, 0}, {2, 11, 0}}, kFitParabolic);
  unweighted.curve = {{0, 0}, {11, 2}};
  EXPECT_EQ(CalibrationStatistics(unweighted, {}, false).r2, 0);
}

TEST(CalibrationStatisticsTest, RsdOfAComponentInTheChannelsTables) {
  Channel channel;
  ComponentEntry istd;
  istd.number = 1;
  istd.istd_amount = 2;
  channel.components.push_back(istd);
  ComponentEntry c;
  c.number = 2;
  c.calibration = Levels({{1, 10}, {2, 22}, {4, 40}});
  channel.components.push_back(c);
  const ComponentEntry& row = channel.components.back();
  EXPECT_NEAR(CalibrationFactorRsd(QuantContext{}, row, channel), 5.5872606695770228, kTol);
  channel.components.back().istd_peak = 1;  // amount ratios: CFs double, spread alike
  EXPECT_NEAR(CalibrationFactorRsd(QuantContext{}, row, channel), 5.5872606695770228, kTol);
}

}  // namespace
}  // namespace corv
