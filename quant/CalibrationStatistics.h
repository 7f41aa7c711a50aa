#pragma once
// The statistics of a component's calibration, as the statistics dialog, the
// calibration print-out and results column 14 show them.

#include <string>

#include "core/Channel.h"
#include "quant/CalibrationLevels.h"
#include "quant/QuantContext.h"

namespace corv {

struct CalibrationStats {
  // Mean of the slopes (Δresponse / Δamount) between consecutive curve
  // points whose amounts differ, over (points − 1); 0 with fewer than two.
  double average_slope = 0;
  // The response at amount 0 on a linear fit (from its first two points), else 0.
  double y_intercept = 0;
  // average_slope / the largest slope; 1 when that is not above 0.
  double linearity = 1;
  int levels = 1;  // UsedLevels
  // Calibration factors (averaged response / amount, 0 at amount 0) of the
  // used levels, each level once whatever its weight: their standard
  // deviation (0 with fewer than two levels) and that as a percentage of
  // their mean (0 when the mean is 0).
  double cf_sd = 0;
  double cf_rsd = 0;
  // Linear fit: the squared correlation of (averaged response, amount) over
  // the weighted points, with one more point counted at the origin when
  // R2IncludeZero is set; 0 when either variance is 0. Other fits:
  // 1 − Σw(averaged response − InverseCurveLookup(amount))² /
  //     Σw(current response − weighted mean of averaged responses)²,
  // 0 when the denominator is 0.
  double r2 = 0;
  std::string formula;         // the text of the last fit
  double a = 0, b = 0, c = 0;  // the coefficients of the last fit
};

// `include_zero` is [Statistics] R2IncludeZero as the statistics read it
// (default 0).
CalibrationStats CalibrationStatistics(const ComponentCalibration& cal, const AmountScale& scale,
                                       bool include_zero);

// The relative SD of the calibration factors in percent (results column 14).
double CalibrationFactorRsd(const ComponentCalibration& cal, const AmountScale& scale);
// The same for a row of one of the channels' tables (`fallback`'s table when
// no channel holds it), whose internal standard scales its amounts.
double CalibrationFactorRsd(const QuantContext& ctx, const ComponentEntry& component,
                            const Channel& fallback);

}  // namespace corv
