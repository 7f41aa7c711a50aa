/*
 * Rebuilds a component's curve and fit summary from its calibration levels, in one of two ways.
 * The segments method joins the level points directly; the other methods collect weighted points,
 * solve for coefficients and sample the resulting formula. Both ways build the new curve and
 * summary in locals and move them into the component as the last step, so an early return or a
 * failed allocation leaves the old pair whole.
 */
#include "quant/CurveFit.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/Messages.h"

namespace corv {

namespace {

std::vector<WeightedPoint> WeightedPoints(const ComponentCalibration& cal, int used,
                                          const AmountScale& scale) {
  std::vector<WeightedPoint> points;
  for (int i = 0; i < used; ++i) {
    const uint32_t w = cal.level_weight[static_cast<size_t>(i)];
    if (w == 0) continue;
    points.push_back({LevelAmount(cal, i, scale), AveragedResponse(cal, i), double(w)});
  }
  return points;
}

// With no points this returns -HUGE_VAL, which the caller's test for an amount above 0 turns away.
double LargestAmount(const std::vector<WeightedPoint>& points) {
  double largest = -HUGE_VAL;
  for (const WeightedPoint& p : points) largest = std::max(largest, p.x);
  return largest;
}

// Segments: the origin (unless level 1 lies at amount 0), then every used
// level; no tabulation, no coefficients.
FitStatus FitSegments(ComponentCalibration& cal, int used, const AmountScale& scale) {
  // Curve points are stored as (response, amount), the reverse of the x, y order in WeightedPoint.
  std::vector<CurvePoint> curve;
  curve.reserve(static_cast<size_t>(used) + 1);
  if (LevelAmount(cal, 0, scale) != 0) curve.push_back({0, 0});
  bool any_amount = false;
  for (int i = 0; i < used; ++i) {
    const double amount = LevelAmount(cal, i, scale);
    any_amount = any_amount || amount > 0;
    curve.push_back({AveragedResponse(cal, i), amount});
  }
  if (!any_amount) return FitStatus::kNotEnoughPoints;
  CurveFitSummary fit{LookupString(msg::kMultiLineFormula), 0, 0, 0, false};
  cal.curve = std::move(curve);
  cal.fit = std::move(fit);
  return FitStatus::kFitted;
}

// The 26 points (Y(Xk), Xk); empty when a value is not finite.
std::vector<CurvePoint> Tabulate(int method, const Coefficients& k, double x_max) {
  std::vector<CurvePoint> curve;
  curve.reserve(kTabulatedPoints);
  for (int i = 0; i < kTabulatedPoints; ++i) {
    // For x_max = 50 the amounts run from 0.00001 in steps of 2 to 50.00001. Starting just above 0
    // matters to a power curve with a negative exponent, which is infinite at 0 and would be
    // rejected.
    const double x = 1e-5 + i * x_max / (kTabulatedPoints - 1);
    const double y = CurveValue(method, k, x);
    if (!std::isfinite(y)) return {};
    curve.push_back({y, x});
  }
  return curve;
}

FitStatus FitTabulated(ComponentCalibration& cal, int method, int used, const AmountScale& scale,
                       const FitOptions& options) {
  std::vector<WeightedPoint> points = WeightedPoints(cal, used, scale);
  const FitLevelOne one{LevelAmount(cal, 0, scale), AveragedResponse(cal, 0)};
  // Added before the weights are summed, so the origin counts toward the least number: one level
  // of weight 1 plus the origin makes 2, enough for a straight line.
  if (options.include_zero && AddsOrigin(method) && one.amount != 0) points.push_back({0, 0, 1});
  double n = 0;
  for (const WeightedPoint& p : points) n += p.weight;
  if (n < LeastPoints(method)) return FitStatus::kNotEnoughPoints;
  // Without an amount above 0 there is no range to tabulate over.
  const double x_max = LargestAmount(points);
  if (!(x_max > 0)) return FitStatus::kNotEnoughPoints;
  const std::optional<Coefficients> k = FitCoefficients(method, points, one);
  if (!k) return FitStatus::kNotEnoughPoints;
  std::vector<CurvePoint> curve = Tabulate(method, *k, x_max);
  if (curve.empty()) return FitStatus::kNotEnoughPoints;
  CurveFitSummary fit{FormulaText(method, *k, options.decimal_point), k->a, k->b, k->c,
                      IsLinearMethod(method)};
  cal.curve = std::move(curve);
  cal.fit = std::move(fit);
  return FitStatus::kFitted;
}

}  // namespace

FitStatus FitCurveToLevels(ComponentCalibration& cal, const AmountScale& scale,
                           const FitOptions& options) {
  const int method = EffectiveFitMethod(cal.fit_method);
  const int used = UsedLevels(cal);
  try {
    if (method == kFitSegments) return FitSegments(cal, used, scale);
    return FitTabulated(cal, method, used, scale, options);
  } catch (const std::bad_alloc&) {
    return FitStatus::kOutOfMemory;
  }
}

}  // namespace corv
