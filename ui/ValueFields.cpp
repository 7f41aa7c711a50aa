/*
 * Converts between stored numbers and the text of dialog fields. Output goes through FormatFixed
 * and then swaps the point for the user's separator; input turns the separator back into a point
 * before parsing. The minutes functions build on these and scale by 1000.
 */
#include "ui/ValueFields.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "core/NumberText.h"
#include "method/UserProfile.h"

namespace corv::ui {

namespace {

bool IsDigit(char c) {
  // The cast matters: isdigit is undefined for negative values, which a plain char can hold in
  // UTF-8 text.
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

char DialogDecimalPoint() {
  const std::string sep = UserDecimalSeparator();
  return sep.empty() ? '.' : sep[0];
}

std::string WithDecimalPoint(std::string text, char decimal_point) {
  // The bounds guarantee a neighbour on both sides, so texts shorter than three characters pass
  // unchanged. With ',' "12.50" becomes "12,50".
  for (size_t i = 1; i + 1 < text.size(); ++i)
    if (text[i] == '.' && IsDigit(text[i - 1]) && IsDigit(text[i + 1])) text[i] = decimal_point;
  return text;
}

std::string FieldText(double value, int decimals, char decimal_point) {
  return WithDecimalPoint(FormatFixed(value, decimals), decimal_point);
}

bool ReadField(std::string_view text, char decimal_point, double& value) {
  std::string plain(text);
  if (decimal_point != '.')
    for (char& c : plain)
      if (c == decimal_point) c = '.';
  // Parsed into a local, so a failed read cannot touch `value`.
  double read = 0;
  if (!ParseLeadingReal(plain, read)) return false;
  value = read;
  return true;
}

bool ReadField(std::string_view text, char decimal_point, int32_t& value) {
  double read = 0;
  if (!ReadField(text, decimal_point, read)) return false;
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  // Drops the fraction toward zero, 2.9 to 2 and -2.9 to -2. Clamping comes before the cast,
  // because converting an out-of-range double to an integer is undefined.
  value = static_cast<int32_t>(std::trunc(std::clamp(read, kMin, kMax)));
  return true;
}

int32_t RoundScaled(double value, double scale) {
  // The product of a typed decimal and its scale can land a hair below the
  // half it stands for; a relative nudge puts it back.
  const double mm = value * scale;
  // A product of 1000.4999999999999 gains about 1e-9, passes 1000.5 and rounds to 1001, while
  // 1000.4 still gives 1000.
  const double nudged = mm + std::copysign(std::abs(mm) * 1e-12, mm);
  const double rounded = std::round(nudged);  // half away from zero
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(rounded, kMin, kMax));
}

int32_t MinutesToMm(double minutes) {
  return RoundScaled(minutes, 1000.0);
}

std::string MinutesText(int32_t mm, int decimals, char decimal_point) {
  return FieldText(mm / 1000.0, decimals, decimal_point);
}

bool ReadMinutes(std::string_view text, char decimal_point, int32_t& mm) {
  double minutes = 0;
  if (!ReadField(text, decimal_point, minutes)) return false;
  mm = MinutesToMm(minutes);
  return true;
}

}  // namespace corv::ui
