#include "quant/CurveFitMethods.h"

#include <array>
#include <cmath>

#include "core/NumberText.h"

namespace corv {

namespace {

// Weighted sums of the powers of X, and of Y times them.
struct Sums {
  double n = 0;                // Σw
  std::array<double, 5> x{};   // Σw·X^k, k = 0..4 (x[0] == n)
  std::array<double, 3> xy{};  // Σw·X^k·Y, k = 0..2
};

Sums SumPoints(std::span<const WeightedPoint> points) {
  Sums s;
  for (const WeightedPoint& p : points) {
    double power = p.weight;
    for (size_t k = 0; k < s.x.size(); ++k) {
      s.x[k] += power;
      if (k < s.xy.size()) s.xy[k] += power * p.y;
      power *= p.x;
    }
  }
  s.n = s.x[0];
  return s;
}

// A determinant that is 0 but for rounding: the normal equations of points
// that share one X give a tiny remainder instead of 0, and dividing by it
// would give a curve of noise.
bool IsSingular(double determinant, double scale) {
  return determinant == 0 || std::fabs(determinant) <= 1e-12 * std::fabs(scale);
}

Coefficients AverageCf(std::span<const WeightedPoint> points, const Sums& s, const FitLevelOne& one,
                       bool& made) {
  Coefficients k;
  if (s.x[1] <= 0) return k;  // A = 0
  const double n = s.n - (one.amount == 0 ? 1 : 0);
  if (!(n > 0)) {
    made = false;
    return k;
  }
  double sum = 0;
  for (const WeightedPoint& p : points)
    if (p.x != 0) sum += p.weight * (p.y / p.x);
  k.a = sum / n;
  return k;
}

Coefficients LeastSquaresOrigin(const Sums& s) {
  Coefficients k;
  if (s.x[2] > 0) k.a = s.xy[1] / s.x[2];
  return k;
}

// Y = A·X^p + B for p = 1 (line) or 2 (parabola): the straight-line formulas
// on X^p. Singular: the flat line at level 1's response.
Coefficients LineInPower(const Sums& s, int p, const FitLevelOne& one) {
  const double sxx = s.x[static_cast<size_t>(2 * p)];
  const double sx = s.x[static_cast<size_t>(p)];
  const double sxy = s.xy[static_cast<size_t>(p)];
  const double sy = s.xy[0];
  Coefficients k;
  const double d = s.n * sxx - sx * sx;
  if (IsSingular(d, s.n * sxx)) {
    k.b = one.averaged_response;
    return k;
  }
  k.a = (s.n * sxy - sx * sy) / d;
  k.b = (sxx * sy - sxy * sx) / d;
  return k;
}

Coefficients QuadraticOrigin(const Sums& s) {
  Coefficients k;
  const double g = s.x[3] * s.x[3] - s.x[4] * s.x[2];
  if (IsSingular(g, s.x[4] * s.x[2])) return k;
  k.a = (s.x[3] * s.xy[1] - s.xy[2] * s.x[2]) / g;
  k.b = -(s.x[4] * s.xy[1] - s.xy[2] * s.x[3]) / g;
  return k;
}

// The three normal equations
//   A·S4 + B·S3 + C·S2 = T2,  A·S3 + B·S2 + C·S1 = T1,  A·S2 + B·S1 + C·n = T0
// solved by elimination for A, then B, then C. A quotient whose denominator
// is 0 leaves that coefficient and the ones after it at 0.
Coefficients Quadratic(const Sums& s) {
  const double n = s.n, s1 = s.x[1], s2 = s.x[2], s3 = s.x[3], s4 = s.x[4];
  const double t0 = s.xy[0], t1 = s.xy[1], t2 = s.xy[2];
  // C eliminated: two equations in A and B.
  const double a11 = n * s4 - s2 * s2, a12 = n * s3 - s1 * s2, c1 = n * t2 - s2 * t0;
  const double a21 = a12, a22 = n * s2 - s1 * s1, c2 = n * t1 - s1 * t0;
  Coefficients k;
  const double da = a11 * a22 - a21 * a12;
  if (IsSingular(da, std::fabs(a11 * a22) + std::fabs(a21 * a12))) return k;
  k.a = (c1 * a22 - c2 * a12) / da;
  if (IsSingular(a22, n * s2)) return k;
  k.b = (c2 - a21 * k.a) / a22;
  if (n == 0) return k;
  k.c = (t0 - k.a * s2 - k.b * s1) / n;
  return k;
}

// ln Y = ln A + B·ln X over the points whose amount and response are above
// 0; the others have no logarithm and stay out of the sums.
std::optional<Coefficients> Power(std::span<const WeightedPoint> points) {
  double n = 0, su = 0, sv = 0, suu = 0, suv = 0;
  for (const WeightedPoint& p : points) {
    if (!(p.x > 0) || !(p.y > 0)) continue;
    const double u = std::log(p.x), v = std::log(p.y);
    n += p.weight;
    su += p.weight * u;
    sv += p.weight * v;
    suu += p.weight * u * u;
    suv += p.weight * u * v;
  }
  const double d = n * suu - su * su;
  if (n <= 0 || IsSingular(d, n * suu + su * su)) return std::nullopt;
  Coefficients k;
  k.b = (n * suv - su * sv) / d;
  k.a = std::exp((sv - k.b * su) / n);
  return k;
}

bool Finite(const Coefficients& k) {
  return std::isfinite(k.a) && std::isfinite(k.b) && std::isfinite(k.c);
}

// "%.4f" with the user's decimal separator.
void AppendNumber(std::string& out, double value, char decimal_point) {
  std::string number = FormatFixed(value, 4);
  for (char& c : number)
    if (c == '.') c = decimal_point;
  out += number;
}

}  // namespace

int EffectiveFitMethod(int32_t code) {
  return code >= 0 && code < kFitMethodCount ? code : kFitAverageCf;
}

std::string_view FitMethodText(int method) {
  switch (EffectiveFitMethod(method)) {
    case kFitLine:
      return "&Single line (Ax+B)";
    case kFitSegments:
      return "M&ultiple line segments";
    case kFitParabolic:
      return "&Parabolic (Ax2+B)";
    case kFitQuadraticOrigin:
      return "Quadratic through &origin (Ax2+Bx)";
    case kFitQuadratic:
      return "Quadratic (Ax2+Bx+C)";
    case kFitPower:
      return "Power (Ax^B)";
    case kFitLeastSquaresOrigin:
      return "Single line though origin (Ax) [least squares]";
    default:
      return "&Single &line through origin (Ax) [average CF]";
  }
}

int LeastPoints(int method) {
  switch (EffectiveFitMethod(method)) {
    case kFitSegments:
      return 0;
    case kFitLine:
    case kFitQuadraticOrigin:
    case kFitPower:
      return 2;
    case kFitParabolic:
    case kFitQuadratic:
      return 3;
    default:
      return 1;
  }
}

bool IsLinearMethod(int method) {
  const int m = EffectiveFitMethod(method);
  return m == kFitAverageCf || m == kFitLine || m == kFitLeastSquaresOrigin;
}

bool AddsOrigin(int method) {
  const int m = EffectiveFitMethod(method);
  return m == kFitLine || m == kFitParabolic || m == kFitQuadratic;
}

std::optional<Coefficients> FitCoefficients(int method, std::span<const WeightedPoint> points,
                                            const FitLevelOne& level_one) {
  const Sums s = SumPoints(points);
  std::optional<Coefficients> k;
  switch (EffectiveFitMethod(method)) {
    case kFitLine:
      k = LineInPower(s, 1, level_one);
      break;
    case kFitParabolic:
      k = LineInPower(s, 2, level_one);
      break;
    case kFitQuadraticOrigin:
      k = QuadraticOrigin(s);
      break;
    case kFitQuadratic:
      k = Quadratic(s);
      break;
    case kFitPower:
      k = Power(points);
      break;
    case kFitLeastSquaresOrigin:
      k = LeastSquaresOrigin(s);
      break;
    case kFitSegments:
      return std::nullopt;
    default: {
      bool made = true;
      k = AverageCf(points, s, level_one, made);
      if (!made) return std::nullopt;
    }
  }
  if (!k || !Finite(*k)) return std::nullopt;
  return k;
}

double CurveValue(int method, const Coefficients& k, double x) {
  switch (EffectiveFitMethod(method)) {
    case kFitLine:
      return k.a * x + k.b;
    case kFitParabolic:
      return k.a * x * x + k.b;
    case kFitQuadraticOrigin:
      return k.a * x * x + k.b * x;
    case kFitQuadratic:
      return k.a * x * x + k.b * x + k.c;
    case kFitPower:
      return k.a * std::pow(x, k.b);
    default:
      return k.a * x;
  }
}

std::string FormulaText(int method, const Coefficients& k, char decimal_point) {
  // "ª" stands for the square, as the formula texts have always shown it.
  static constexpr std::string_view kSquare = "\xC2\xAA";
  std::string out = "Y=";
  const int m = EffectiveFitMethod(method);
  if (m == kFitSegments) return {};
  AppendNumber(out, k.a, decimal_point);
  switch (m) {
    case kFitLine:
      out += "X+";
      AppendNumber(out, k.b, decimal_point);
      break;
    case kFitParabolic:
      out.append("X").append(kSquare).append("+");
      AppendNumber(out, k.b, decimal_point);
      break;
    case kFitQuadraticOrigin:
      out.append("X").append(kSquare).append("+");
      AppendNumber(out, k.b, decimal_point);
      out += "X";
      break;
    case kFitQuadratic:
      out.append("X").append(kSquare).append("+");
      AppendNumber(out, k.b, decimal_point);
      out += "X+";
      AppendNumber(out, k.c, decimal_point);
      break;
    case kFitPower:
      out += "X^";
      AppendNumber(out, k.b, decimal_point);
      break;
    default:
      out += "X";
  }
  return out;
}

}  // namespace corv
