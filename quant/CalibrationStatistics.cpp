/*
 * Derives the summary figures of one component's calibration from its levels, its curve and its
 * last fit, and changes none of them. CalibrationStatistics counts the used levels once and passes
 * that count to the helpers that loop over levels, while the slopes and the intercept come from
 * the curve points alone. The factor spread is computed in one place for both the full set and the
 * single percentage, so the two agree for the same calibration and scale.
 */
#include "quant/CalibrationStatistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "quant/CalibrationCurve.h"
#include "quant/ComponentTable.h"

namespace corv {

namespace {

// A factor whose amount is 0, or which overflows, counts as 0.
double CalibrationFactor(double response, double amount) {
  if (amount == 0) return 0;
  const double cf = response / amount;
  return std::isfinite(cf) ? cf : 0;
}

struct FactorSpread {
  double sd = 0;
  double rsd = 0;
};

FactorSpread FactorStatistics(const ComponentCalibration& cal, const AmountScale& scale, int used) {
  std::vector<double> cf;
  for (int i = 0; i < used; ++i)
    cf.push_back(CalibrationFactor(AveragedResponse(cal, i), LevelAmount(cal, i, scale)));
  double mean = 0;
  for (double f : cf) mean += f;
  // With no used level this is 0 / 0, a NaN, but the return below leaves before the mean is read.
  mean /= static_cast<double>(used);
  FactorSpread spread;
  if (used < 2) return spread;
  double squares = 0;
  for (double f : cf) squares += (f - mean) * (f - mean);
  // This is the sample deviation, hence used - 1. Factors 2 and 4 have mean 3 and squares 2, so sd
  // is 1.414 and rsd 47.1.
  spread.sd = std::sqrt(squares / (used - 1));
  if (mean != 0) spread.rsd = spread.sd / mean * 100;
  if (!std::isfinite(spread.rsd)) spread.rsd = 0;
  return spread;
}

void SlopeStatistics(const std::vector<CurvePoint>& curve, CalibrationStats& s) {
  if (curve.size() < 2) return;
  // If all segments are skipped, largest stays negative and linearity becomes 1.
  double sum = 0, largest = -HUGE_VAL;
  for (size_t i = 0; i + 1 < curve.size(); ++i) {
    const double dy = curve[i + 1].y - curve[i].y;
    if (dy == 0) continue;
    const double slope = (curve[i + 1].x - curve[i].x) / dy;
    sum += slope;
    largest = std::max(largest, slope);
  }
  // A skipped segment still counts in the divisor. Points (0, 0), (10, 5), (12, 5) as (response,
  // amount) give one slope of 2, an average of 2 / 2 = 1 and a linearity of 0.5.
  s.average_slope = sum / static_cast<double>(curve.size() - 1);
  s.linearity = largest > 0 ? s.average_slope / largest : 1;
}

double YIntercept(const ComponentCalibration& cal) {
  const auto& c = cal.curve;
  if (!cal.fit.linear || c.size() < 2 || c[1].y == c[0].y) return 0;
  // Extends the line through the first two points back to amount 0. Points (12, 2) and (22, 4)
  // have slope 5, so the result is 12 - 5 * 2 = 2.
  return c[0].x - (c[1].x - c[0].x) / (c[1].y - c[0].y) * c[0].y;
}

double LinearR2(const ComponentCalibration& cal, const AmountScale& scale, int used,
                bool include_zero) {
  // The origin has x = y = 0, so counting it adds only its weight of 1 to m and leaves the other
  // sums alone.
  double m = include_zero ? 1 : 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (int i = 0; i < used; ++i) {
    const double w = cal.level_weight[static_cast<size_t>(i)];
    const double x = AveragedResponse(cal, i), y = LevelAmount(cal, i, scale);
    m += w;
    sx += w * x;
    sy += w * y;
    sxx += w * x * x;
    syy += w * y * y;
    sxy += w * x * y;
  }
  const double fx = m * sxx - sx * sx, fy = m * syy - sy * sy;
  // Variances that are 0 but for rounding count as 0.
  if (fx <= 1e-12 * m * sxx || fy <= 1e-12 * m * syy) return 0;
  const double r = m * sxy - sx * sy;
  // No root is needed for the squared correlation. Points (1, 2) and (2, 4) with weight 1 give fx
  // = 1, fy = 4 and r = 2, so 4 / 4 = 1.
  return r * r / (fx * fy);
}

double CurveR2(const ComponentCalibration& cal, const AmountScale& scale, int used) {
  double sw = 0, swr = 0;
  for (int i = 0; i < used; ++i) {
    const double w = cal.level_weight[static_cast<size_t>(i)];
    sw += w;
    swr += w * AveragedResponse(cal, i);
  }
  if (sw <= 0) return 0;
  const double mean = swr / sw;
  double residual = 0, total = 0;
  for (int i = 0; i < used; ++i) {
    const double w = cal.level_weight[static_cast<size_t>(i)];
    const double fitted = InverseCurveLookup(cal.curve, LevelAmount(cal, i, scale));
    const double e = AveragedResponse(cal, i) - fitted;
    const double d = cal.levels[static_cast<size_t>(i)].response - mean;
    residual += w * e * e;
    total += w * d * d;
  }
  if (total == 0) return 0;
  // Goes below 0 when the curve misses the levels by more than total, and is returned like that.
  const double r2 = 1 - residual / total;
  return std::isfinite(r2) ? r2 : 0;
}

}  // namespace

CalibrationStats CalibrationStatistics(const ComponentCalibration& cal, const AmountScale& scale,
                                       bool include_zero) {
  CalibrationStats s;
  s.levels = UsedLevels(cal);
  const FactorSpread spread = FactorStatistics(cal, scale, s.levels);
  s.cf_sd = spread.sd;
  s.cf_rsd = spread.rsd;
  SlopeStatistics(cal.curve, s);
  s.y_intercept = YIntercept(cal);
  s.r2 =
      cal.fit.linear ? LinearR2(cal, scale, s.levels, include_zero) : CurveR2(cal, scale, s.levels);
  s.formula = cal.fit.formula;
  s.a = cal.fit.a;
  s.b = cal.fit.b;
  s.c = cal.fit.c;
  return s;
}

double CalibrationFactorRsd(const ComponentCalibration& cal, const AmountScale& scale) {
  return FactorStatistics(cal, scale, UsedLevels(cal)).rsd;
}

double CalibrationFactorRsd(const QuantContext& ctx, const ComponentEntry& component,
                            const Channel& fallback) {
  // Without a channel table the owner is -1, so ctx.channels is not dereferenced below.
  const int owner = ctx.channels != nullptr ? OwningChannel(*ctx.channels, &component) : -1;
  const Channel& table = owner >= 0 ? (*ctx.channels)[owner] : fallback;
  return CalibrationFactorRsd(component.calibration, AmountScaleOf(component, &table.components));
}

}  // namespace corv
