#include "quant/CalibrationCurve.h"

namespace corv {

namespace {

// What a lookup walks: the coordinate it searches and the one it returns.
struct Axis {
  double CurvePoint::*from;
  double CurvePoint::*to;
};

double OnSegment(const CurvePoint& p1, const CurvePoint& p2, double v, Axis axis) {
  const double f1 = p1.*axis.from, f2 = p2.*axis.from;
  const double t1 = p1.*axis.to, t2 = p2.*axis.to;
  if (f1 == f2) return t1;
  return (t2 - t1) * (v - f1) / (f2 - f1) + t1;
}

// The segment (index of its first point) that serves `v`: the first one
// when v lies before the first point, else the first that holds v, else the
// last. Needs at least two points.
size_t SegmentFor(std::span<const CurvePoint> curve, double v, Axis axis) {
  if (v < curve[0].*axis.from) return 0;
  for (size_t i = 0; i + 1 < curve.size(); ++i) {
    if (curve[i].*axis.from <= v && v < curve[i + 1].*axis.from) return i;
  }
  return curve.size() - 2;
}

}  // namespace

double CurveLookupAmount(std::span<const CurvePoint> curve, double response) {
  if (curve.empty()) return -1;
  if (curve.size() == 1) return curve[0].y * response;
  const Axis axis{&CurvePoint::x, &CurvePoint::y};
  const size_t i = SegmentFor(curve, response, axis);
  return OnSegment(curve[i], curve[i + 1], response, axis);
}

double CurveLookupAmount(const ComponentEntry& component, double response) {
  return CurveLookupAmount(component.calibration.curve, response);
}

double InverseCurveLookup(std::span<const CurvePoint> curve, double amount) {
  if (curve.empty()) return -1;
  if (curve.size() == 1) return curve[0].x;
  const Axis axis{&CurvePoint::y, &CurvePoint::x};
  const size_t i = SegmentFor(curve, amount, axis);
  return OnSegment(curve[i], curve[i + 1], amount, axis);
}

double InverseCurveLookup(const ComponentEntry& component, double amount) {
  return InverseCurveLookup(component.calibration.curve, amount);
}

std::optional<double> CalibratedAmount(const Channel& channel, int number, double x) {
  for (const ComponentEntry& c : channel.components) {
    if (c.number != number) continue;
    if (c.calibration.curve.empty()) return std::nullopt;
    return CurveLookupAmount(c, x);
  }
  return std::nullopt;
}

}  // namespace corv
