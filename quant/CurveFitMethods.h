#pragma once
// The eight ways a calibration curve is fitted (Y the response, X the
// amount), each as its coefficients from weighted points, its value at an
// amount and its formula text.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corv {

enum FitMethod : int32_t {
  kFitAverageCf = 0,           // Y = A·X, A the mean of Yi/Xi
  kFitLine = 1,                // Y = A·X + B
  kFitSegments = 2,            // straight segments through the levels
  kFitParabolic = 3,           // Y = A·X² + B
  kFitQuadraticOrigin = 4,     // Y = A·X² + B·X
  kFitQuadratic = 5,           // Y = A·X² + B·X + C
  kFitPower = 6,               // Y = A·X^B
  kFitLeastSquaresOrigin = 7,  // Y = A·X by least squares
};
inline constexpr int kFitMethodCount = 8;

// The method a stored code is fitted with: any code outside 0..7 is fitted
// as the average calibration factor.
int EffectiveFitMethod(int32_t code);

// The text the recalibration type dialog shows for the method.
std::string_view FitMethodText(int method);

// The fewest weighted points the method needs (0 for the segments).
int LeastPoints(int method);

// Methods 0, 1 and 7 draw a straight line, which picks the linear r².
bool IsLinearMethod(int method);

// Methods 1, 3 and 5 add the origin to their points when R2IncludeZero is
// set and level 1's amount is not 0.
bool AddsOrigin(int method);

// One level's point, counted `weight` times in every sum.
struct WeightedPoint {
  double x = 0;  // amount
  double y = 0;  // response
  double weight = 1;
};

// A is the slope or leading coefficient; B the intercept (1), the constant
// (3), the linear coefficient (4, 5) or the exponent (6); C the constant (5).
struct Coefficients {
  double a = 0, b = 0, c = 0;
};

// What the coefficient formulas need besides the points.
struct FitLevelOne {
  double amount = 0;             // level 1's amount (average CF drops a point at 0)
  double averaged_response = 0;  // the flat line of a singular straight-line fit
};

// The coefficients of `method` (not the segments) over `points`. A singular
// system gives the zeros the method defines (line and parabola: A = 0 and B
// the level-1 response; quadratic through the origin: A = B = 0; quadratic:
// the coefficients not yet found are 0). Nothing when no curve can be made:
// the average CF with no point left to divide by, a power fit without two
// distinct positive points (logarithms of 0 or below are left out), or
// coefficients that are not finite.
std::optional<Coefficients> FitCoefficients(int method, std::span<const WeightedPoint> points,
                                            const FitLevelOne& level_one);

// Y at amount `x` on the method's curve.
double CurveValue(int method, const Coefficients& k, double x);

// "Y=%.4fX" and its kin, with `decimal_point` between the digits. The
// segments have no formula of their own (the caller uses message 190).
std::string FormulaText(int method, const Coefficients& k, char decimal_point);

}  // namespace corv
