#pragma once
// Fitting a component's calibration curve to its levels and tabulating it.
//
// Each used level gives the point (LevelAmount, AveragedResponse), counted
// level_weight times (a weight of 0 leaves it out). The fitted methods need
// a least number of weighted points (LeastPoints) and tabulate the curve as
// 26 points (Y(Xk), Xk) at Xk = 1e-5 + k × Xmax / 25, k = 0..25, Xmax the
// largest weighted amount. The segments method joins the levels themselves,
// from the origin when level 1's amount is not 0.
//
// A fit that cannot be made changes nothing: the curve, the formula and the
// coefficients stay as they were.

#include "core/ComponentEntry.h"
#include "quant/CalibrationLevels.h"
#include "quant/CurveFitMethods.h"

namespace corv {

inline constexpr int kTabulatedPoints = 26;

struct FitOptions {
  // [Statistics] R2IncludeZero as the fit reads it (default 1): methods 1, 3
  // and 5 take the origin in as one more unweighted point when level 1's
  // amount is not 0.
  bool include_zero = true;
  char decimal_point = '.';  // of the numbers in the formula text
};

enum class FitStatus {
  kFitted,
  // Fewer weighted points than the method needs; also no level with an
  // amount above 0 to tabulate over, and systems no curve comes out of
  // (see FitCoefficients). Message 189, "Not enough data points".
  kNotEnoughPoints,
  kOutOfMemory,  // message 6
};

// Refits `cal.curve` and `cal.fit` from the levels with cal.fit_method.
FitStatus FitCurveToLevels(ComponentCalibration& cal, const AmountScale& scale,
                           const FitOptions& options);

}  // namespace corv
