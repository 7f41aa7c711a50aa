// Every fit method on small level sets. The expected coefficients and curve
// points come from an independent weighted least-squares solution (normal
// equations solved by pivoting elimination, in Python) and by hand where the
// data lie exactly on the model.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Messages.h"
#include "quant/CurveFit.h"
#include "tests/quant/CalibrationFixture.h"

namespace corv {
namespace {

using test::Levels;

// Absolute tolerance for coefficients; ExpectPoint scales it for large responses.
constexpr double kTol = 1e-9;

FitOptions NoOrigin() {
  return {.include_zero = false};
}

// Fits with the amounts unscaled. The default options let the origin join as an extra point in the
// methods that accept one.
FitStatus Fit(ComponentCalibration& cal, FitOptions options = {}) {
  return FitCurveToLevels(cal, AmountScale{}, options);
}

// In a curve point x is the response and y the amount, the reverse of the formula, where Y is the
// response to amount X. The tolerance on x is relative above 1 and absolute below it.
void ExpectPoint(const CurvePoint& p, double x, double y) {
  EXPECT_NEAR(p.x, x, kTol * std::max(1.0, std::fabs(x)));
  EXPECT_NEAR(p.y, y, 1e-12);
}

TEST(CurveFitTest, AverageCalibrationFactorOfOneLevel) {
  ComponentCalibration cal = Levels({{10, 50}}, kFitAverageCf);
  ASSERT_EQ(Fit(cal), FitStatus::kFitted);
  EXPECT_DOUBLE_EQ(cal.fit.a, 5);
  // The curve has 25 equal steps from amount 1e-5, each the largest amount / 25. Here the step is
  // 0.4, so point 5 lies at 2.00001 and the last at 10.00001.
  ASSERT_EQ(cal.curve.size(), 26u);
  ExpectPoint(cal.curve.front(), 5e-5, 1e-5);
  ExpectPoint(cal.curve.back(), 50.00005, 10.00001);
  ExpectPoint(cal.curve[5], 5 * (1e-5 + 2), 1e-5 + 2);
  EXPECT_EQ(cal.fit.formula, "Y=5.0000X");
  EXPECT_TRUE(cal.fit.linear);
}

TEST(CurveFitTest, AverageCalibrationFactorLeavesABlankLevelOut) {
  // CFs 10, 11, 10 over n = 4 − 1 points: the blank at amount 0 adds 0.
  ComponentCalibration cal = Levels({{0, 0}, {1, 10}, {2, 22}, {4, 40}}, kFitAverageCf);
  ASSERT_EQ(Fit(cal), FitStatus::kFitted);
  EXPECT_NEAR(cal.fit.a, 31.0 / 3, kTol);
  // A code outside 0..7 is fitted the same way.
  ComponentCalibration other = Levels({{0, 0}, {1, 10}, {2, 22}, {4, 40}}, 9);
  ASSERT_EQ(Fit(other), FitStatus::kFitted);
  EXPECT_NEAR(other.fit.a, 31.0 / 3, kTol);
}

TEST(CurveFitTest, LeastSquaresThroughTheOriginCountsWeights) {
  // A = Σw·x·y / Σw·x² = (10 + 44 + 2·160) / (1 + 4 + 2·16) = 374 / 37.
  ComponentCalibration cal = Levels({{1, 10}, {2, 22}, {4, 40, 2}}, kFitLeastSquaresOrigin);
  ASSERT_EQ(Fit(cal), FitStatus::kFitted);
  EXPECT_NEAR(cal.fit.a, 374.0 / 37, kTol);
  // 374 / 37 = 10.108108..., shown with four decimals.
  EXPECT_EQ(cal.fit.formula, "Y=10.1081X");
  ExpectPoint(cal.curve.back(), 374.0 / 37 * 4.00001, 4.00001);
}

TEST(CurveFitTest, StraightLineWithAndWithoutTheOrigin) {
  ComponentCalibration cal = Levels({{1, 12}, {2, 22}}, kFitLine);
  ASSERT_EQ(Fit(cal), FitStatus::kFitted);  // R2IncludeZero 1: (0, 0) joins
  // Sums over (0, 0), (1, 12), (2, 22): n 3, Σx 3, Σy 34, Σx² 5, Σxy 56. A = (3·56 − 3·34) / (3·5
  // − 3²) = 66 / 6 = 11 and B = (34 − 11·3) / 3 = 1/3.
  EXPECT_NEAR(cal.fit.a, 11, kTol);
  EXPECT_NEAR(cal.fit.b, 1.0 / 3, kTol);
  ASSERT_EQ(Fit(cal, NoOrigin()), FitStatus::kFitted);
  EXPECT_NEAR(cal.fit.a, 10, kTol);
  EXPECT_NEAR(cal.fit.b, 2, kTol);
  EXPECT_EQ(cal.fit.formula, "Y=10.0000X+2.0000");
  // A blank level 1 is the origin already: it is not added a second time.
  ComponentCalibration blank = Levels({{0, 0}, {1, 12}, {2, 22}}, kFitLine);
  ASSERT_EQ(Fit(blank), FitStatus::kFitted);
  EXPECT_NEAR(blank.fit.a, 11, kTol);
}

TEST(CurveFitTest, AWeightOfThreeCountsThreeTimesIncludingN) {
  ComponentCalibration cal = Levels({{1, 12}, {2, 22, 3}, {3, 35}}, kFitLine);
  ASSERT_EQ(Fit(cal, NoOrigin()), FitStatus::kFitted);
  // With level 2 counted three times, n is 5, Σx 10, Σy 113, Σx² 22 and Σxy 249: A = (5·249 −
  // 10·113) / (5·22 − 10²) = 115 / 10 and B = (113 − 115) / 5. Leaving n at 3 would give other
  // coefficients.
  EXPECT_NEAR(cal.fit.a, 11.5, kTol);
  EXPECT_NEAR(cal.fit.b, -0.4, kTol);
  ExpectPoint(cal.curve[0], -0.399885, 1e-5);
  ExpectPoint(cal.curve[10], 13.400115, 1.20001);
  ExpectPoint(cal.curve[25], 34.100115, 3.00001);
  // A weight of 0 leaves a level out of every sum.
  ComponentCalibration out = Levels({{1, 12}, {2, 22}, {3, 99, 0}}, kFitLine);
  ASSERT_EQ(Fit(out, NoOrigin()), FitStatus::kFitted);
  EXPECT_NEAR(out.fit.a, 10, kTol);
  EXPECT_NEAR(out.curve.back().y, 2.00001, 1e-12);  // tabulated up to the largest weighted amount
}

// The model is A·X² + B without a linear term, so it is a straight line fit over X². With the
// origin, n is 5, ΣX² 30, ΣY 72, ΣX⁴ 354 and ΣX²Y 798, which gives A = 1830 / 870 = 61 / 29.
TEST(CurveFitTest, Parabola) {
  ComponentCalibration cal = Levels({{1, 5}, {2, 11}, {3, 21}, {4, 35}}, kFitParabolic);
  ASSERT_EQ(Fit(cal, NoOrigin()), FitStatus::kFitted);  // exactly Y = 2X² + 3
  EXPECT_NEAR(cal.fit.a, 2, kTol);
  EXPECT_NEAR(cal.fit.b, 3, kTol);
  EXPECT_EQ(cal.fit.formula, "Y=2.0000X\xC2\xAA+3.0000");
  EXPECT_FALSE(cal.fit.linear);
  ASSERT_EQ(Fit(cal), FitStatus::kFitted);  // with the origin
  EXPECT_NEAR(cal.fit.a, 61.0 / 29, kTol);
  EXPECT_NEAR(cal.fit.b, 1.7793103448275862, kTol);
  ExpectPoint(cal.curve[0], 1.7793103450379328, 1e-5);
  ExpectPoint(cal.curve[25], 35.43465103469309, 4.00001);
}

TEST(CurveFitTest, QuadraticThroughTheOrigin) {
  ComponentCalibration exact = Levels({{1, 3}, {2, 8}, {3, 15}}, kFitQuadraticOrigin);
  // Without a constant term the model passes through (0, 0) by itself, so the default options
  // change nothing.
  ASSERT_EQ(Fit(exact), FitStatus::kFitted);  // Y = X² + 2X; the origin is never added
  EXPECT_NEAR(exact.fit.a, 1, kTol);
  EXPECT_NEAR(exact.fit.b, 2, kTol);
  EXPECT_EQ(exact.fit.formula, "Y=1.0000X\xC2\xAA+2.0000X");

  ComponentCalibration cal = Levels({{1, 3}, {2, 9}, {4, 24}}, kFitQuadraticOrigin);
  ASSERT_EQ(Fit(cal), FitStatus::kFitted);
  // Σx² 21, Σx³ 73, Σx⁴ 273, Σxy 117 and Σx²y 423 give the determinant 273·21 − 73² = 404, so A =
  // 342 / 404 and B = 1062 / 404.
  EXPECT_NEAR(cal.fit.a, 0.84653465346534607, kTol);
  EXPECT_NEAR(cal.fit.b, 2.6287128712871306, kTol);
  ExpectPoint(cal.curve[0], 2.6287213366336654e-05, 1e-5);
  ExpectPoint(cal.curve[25], 24.059499950579699, 4.00001);
}

TEST(CurveFitTest, Quadratic) {
  ComponentCalibration cal = Levels({{1, 6}, {2, 11}, {3, 18}, {5, 38}}, kFitQuadratic);
  ASSERT_EQ(Fit(cal, NoOrigin()), FitStatus::kFitted);  // exactly Y = X² + 2X + 3
  EXPECT_NEAR(cal.fit.a, 1, kTol);
  EXPECT_NEAR(cal.fit.b, 2, kTol);
  EXPECT_NEAR(cal.fit.c, 3, kTol);
  EXPECT_EQ(cal.fit.formula, "Y=1.0000X\xC2\xAA+2.0000X+3.0000");
  ASSERT_EQ(Fit(cal), FitStatus::kFitted);
  EXPECT_NEAR(cal.fit.a, 0.72385861561119613, kTol);
  EXPECT_NEAR(cal.fit.b, 3.8490427098674345, kTol);
  // The origin joins as one more point to approach, not as a constraint, so C does not become 0.
  EXPECT_NEAR(cal.fit.c, 0.48600883652431454, kTol);
  ExpectPoint(cal.curve[0], 0.48604732702379905, 1e-5);
  ExpectPoint(cal.curve[13], 15.386880254858829, 2.60001);
  ExpectPoint(cal.curve[25], 37.82779865250243, 5.00001);
}

TEST(CurveFitTest, PowerLeavesPointsWithoutLogarithmsOut) {
  // The blank level 1 has no logarithm and stays out of the sums.
  ComponentCalibration cal = Levels({{0, 0}, {1, 2}, {2, 5.6}, {4, 16, 2}}, kFitPower);
  ASSERT_EQ(Fit(cal), FitStatus::kFitted);
  // The line is fitted to ln Y = ln A + B·ln X, with the weight 2 applied to the logarithms and to
  // n (4 here). The default origin point has no logarithm either and adds nothing.
  EXPECT_NEAR(cal.fit.a, 1.9926670370118376, kTol);
  EXPECT_NEAR(cal.fit.b, 1.5013248338936138, kTol);
  EXPECT_EQ(cal.fit.formula, "Y=1.9927X^1.5013");
  ExpectPoint(cal.curve[0], 6.2059827948064796e-08, 1e-5);
  ExpectPoint(cal.curve[25], 15.970701155310405, 4.00001);
}

TEST(CurveFitTest, SegmentsJoinTheLevels) {
  ComponentCalibration cal = Levels({{1, 10, 0}, {2, 20}, {3, 35}}, kFitSegments);
  ASSERT_EQ(Fit(cal), FitStatus::kFitted);  // weights do not matter
  // The curve is the origin followed by the three levels themselves, not the 26 tabulated points
  // of the other methods. Level 1 stays in it despite its weight of 0.
  ASSERT_EQ(cal.curve.size(), 4u);
  ExpectPoint(cal.curve[0], 0, 0);
  ExpectPoint(cal.curve[1], 10, 1);
  ExpectPoint(cal.curve[3], 35, 3);
  EXPECT_EQ(cal.fit.formula, "Y=<multi-line>");
  // No single set of coefficients describes the segments, so code that needs a value must use the
  // curve points.
  EXPECT_EQ(cal.fit.a, 0);
  EXPECT_FALSE(cal.fit.linear);
  ComponentCalibration blank = Levels({{0, 0}, {2, 20}}, kFitSegments);
  ASSERT_EQ(Fit(blank), FitStatus::kFitted);
  EXPECT_EQ(blank.curve.size(), 2u);  // level 1 is the origin
}

// Weights count toward the least number of points, so one level of weight 2 or 3 passes that check
// and reaches the solver with a determinant of 0. The fit still succeeds: the line and the
// parabola fall back to the mean response as constant, the quadratics to coefficients of 0.
TEST(CurveFitTest, SingularSystemsGiveTheirFlatCurves) {
  // One level counted twice: two points with one amount.
  ComponentCalibration line = Levels({{10, 50, 2}}, kFitLine);
  ASSERT_EQ(Fit(line, NoOrigin()), FitStatus::kFitted);
  EXPECT_EQ(line.fit.a, 0);
  EXPECT_EQ(line.fit.b, 50);
  for (const CurvePoint& p : line.curve) EXPECT_EQ(p.x, 50);  // flat

  ComponentCalibration parabola = Levels({{10, 50, 3}}, kFitParabolic);
  ASSERT_EQ(Fit(parabola, NoOrigin()), FitStatus::kFitted);
  EXPECT_EQ(parabola.fit.a, 0);
  EXPECT_EQ(parabola.fit.b, 50);

  ComponentCalibration origin = Levels({{10, 50, 2}}, kFitQuadraticOrigin);
  ASSERT_EQ(Fit(origin), FitStatus::kFitted);
  EXPECT_EQ(origin.fit.a, 0);
  EXPECT_EQ(origin.fit.b, 0);

  // Two amounts cannot fix three coefficients: rounding leaves a tiny
  // determinant that must still count as 0.
  ComponentCalibration quadratic = Levels({{0.1, 0.3, 2}, {0.7, 2.2}}, kFitQuadratic);
  ASSERT_EQ(Fit(quadratic, NoOrigin()), FitStatus::kFitted);
  EXPECT_EQ(quadratic.fit.a, 0);
  EXPECT_EQ(quadratic.fit.b, 0);
  EXPECT_EQ(quadratic.fit.c, 0);
}

TEST(CurveFitTest, FitsThatCannotBeMadeChangeNothing) {
  struct Case {
    const char* what;
    ComponentCalibration cal;
    FitOptions options;
  };
  // The blank case counts one weighted point, less one for the blank, which leaves a divisor of 0.
  // A singular power fit is refused, unlike the flat curves above. In the overflowing case the
  // exponent is ln(1e600) / ln 2, about 1993, and A then exceeds the range of a double.
  const Case cases[] = {
      {"parabola from two points", Levels({{1, 5}, {2, 11}}, kFitParabolic), NoOrigin()},
      {"line from one point", Levels({{1, 5}}, kFitLine), NoOrigin()},
      {"every weight 0", Levels({{1, 5, 0}, {2, 11, 0}}, kFitLeastSquaresOrigin), {}},
      {"empty levels, average CF", Levels({}, kFitAverageCf), {}},
      {"empty levels, segments", Levels({}, kFitSegments), {}},
      {"no amount above 0", Levels({{-2, 5}, {-1, 11}}, kFitLine), {}},
      {"blank level of weight 0 leaves nothing to divide by",
       Levels({{0, 0, 0}, {1, 10}}, kFitAverageCf),
       {}},
      {"power of one level counted twice", Levels({{10, 50, 2}}, kFitPower), {}},
      {"power without positive responses", Levels({{1, -5}, {2, -1}}, kFitPower), {}},
      {"power overflowing", Levels({{2e-5, 1e-300}, {4e-5, 1e300}}, kFitPower), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComponentCalibration cal = c.cal;
    // An old curve and fit are put in place first, so a refused fit that clears or partly writes
    // its results is caught.
    cal.curve = {{1, 2}, {3, 4}};
    cal.fit = {"Y=old", 7, 8, 9, true};
    EXPECT_EQ(Fit(cal, c.options), FitStatus::kNotEnoughPoints);
    ASSERT_EQ(cal.curve.size(), 2u);
    EXPECT_EQ(cal.curve[1].x, 3);
    EXPECT_EQ(cal.fit.formula, "Y=old");
    EXPECT_EQ(cal.fit.a, 7);
  }
}

TEST(CurveFitTest, FormulaUsesTheUserDecimalSeparator) {
  ComponentCalibration cal = Levels({{1, 12}, {2, 22}}, kFitLine);
  ASSERT_EQ(Fit(cal, {.include_zero = false, .decimal_point = ','}), FitStatus::kFitted);
  // The separator replaces the point in both numbers.
  EXPECT_EQ(cal.fit.formula, "Y=10,0000X+2,0000");
}

TEST(CurveFitTest, InternalStandardAmountsAreDividedByTheStandardsAmount) {
  ComponentCalibration cal = Levels({{10, 1}, {20, 2}}, kFitLeastSquaresOrigin);
  ASSERT_EQ(FitCurveToLevels(cal, AmountScale{true, 5}, {}), FitStatus::kFitted);
  // A = (2·1 + 4·2) / (2² + 4²) = 10 / 20. The curve is tabulated in ratios as well, so it ends at
  // 4.00001 rather than 20.00001.
  EXPECT_NEAR(cal.fit.a, 0.5, kTol);  // responses 1, 2 at amount ratios 2, 4
  EXPECT_NEAR(cal.curve.back().y, 4.00001, 1e-12);
}

TEST(CurveFitTest, MethodTable) {
  const int least[] = {1, 2, 0, 3, 2, 3, 2, 1};
  // The index is the method code, so reordering the codes breaks this table.
  for (int m = 0; m < kFitMethodCount; ++m) EXPECT_EQ(LeastPoints(m), least[m]) << m;
  EXPECT_EQ(FitMethodText(kFitLeastSquaresOrigin),
            "Single line though origin (Ax) [least squares]");
  // A code out of range is described as the average factor, matching how such a code is fitted.
  EXPECT_EQ(FitMethodText(-3), FitMethodText(kFitAverageCf));
  EXPECT_TRUE(IsLinearMethod(kFitLeastSquaresOrigin));
  EXPECT_FALSE(IsLinearMethod(kFitSegments));
}

}  // namespace
}  // namespace corv
