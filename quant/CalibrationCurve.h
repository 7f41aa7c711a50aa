#pragma once
// Looking amounts up in a component's tabulated curve, and the curve as the
// quantitation and the datalogger reach it.
//
// The curve is a list of points (x response, y amount) joined by straight
// segments in list order. A response before the first point uses the first
// segment, one that no segment [x(i), x(i+1)) holds uses the last: both
// extrapolate linearly. A curve of one point is a line through the origin.

#include <optional>
#include <span>

#include "core/Channel.h"
#include "quant/QuantContext.h"

namespace corv {

// The amount for `response`; -1 when there is no curve. A segment whose two
// ends share their x gives its first point's y.
double CurveLookupAmount(std::span<const CurvePoint> curve, double response);
double CurveLookupAmount(const ComponentEntry& component, double response);

// The response for `amount`, the same walk with x and y exchanged; a single
// point gives its own x. -1 when there is no curve.
double InverseCurveLookup(std::span<const CurvePoint> curve, double amount);
double InverseCurveLookup(const ComponentEntry& component, double amount);

// Every component's own curve: what quantitation looks amounts up in.
class CalibrationCurves : public CurveLookup {
 public:
  double Amount(const ComponentEntry& component, double response) const override {
    return CurveLookupAmount(component, response);
  }
};

// The datalogger's calibrated value: the amount the curve of the channel's
// component numbered `number` gives for `x`. Nothing when the channel has no
// such component or the component has no curve. The acquisition hooks take
// it as calibrated_amount:
//   hooks.calibrated_amount = [&channels](int ch, int number, double x) {
//     return CalibratedAmount(channels[ch], number, x);
//   };
std::optional<double> CalibratedAmount(const Channel& channel, int number, double x);

}  // namespace corv
