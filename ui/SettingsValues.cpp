#include "ui/SettingsValues.h"

#include <climits>
#include <cmath>

#include "core/NumberText.h"
#include "method/UserProfile.h"

namespace corv::ui {

namespace {
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
}  // namespace

char DialogDecimalPoint() {
  const std::string s = UserDecimalSeparator();
  return s.empty() ? '.' : s[0];
}

std::string ShowReal(double value, int decimals, char point) {
  std::string text = FormatFixed(value, decimals);
  for (size_t i = 1; i + 1 < text.size(); ++i)
    if (text[i] == '.' && IsDigit(text[i - 1]) && IsDigit(text[i + 1])) text[i] = point;
  return text;
}

std::string ShowMinutes(int32_t milli_minutes, char point) {
  return ShowReal(milli_minutes / 1000.0, 3, point);
}

int32_t MilliMinutes(double minutes) {
  const double x = minutes * 1000.0;
  const double rounded = x >= 0 ? x + 0.5 : x - 0.5;
  if (!(rounded > INT32_MIN && rounded < INT32_MAX)) return rounded > 0 ? INT32_MAX : INT32_MIN;
  return static_cast<int32_t>(rounded);  // cut toward zero after the half is added
}

bool ReadReal(std::string_view text, char point, double& value) {
  std::string s(text);
  if (point != '.')
    for (char& c : s)
      if (c == point) c = '.';
  double v = 0;
  if (!ParseLeadingReal(s, v)) return false;
  value = v;
  return true;
}

bool ReadMinutes(std::string_view text, char point, int32_t& milli_minutes) {
  double minutes = 0;
  if (!ReadReal(text, point, minutes)) return false;
  milli_minutes = MilliMinutes(minutes);
  return true;
}

int32_t ReadWhole(std::string_view text) {
  int64_t v = 0;
  if (!ParseLeadingInt(text, v) || v < 0 || v > INT32_MAX) return 0;
  return static_cast<int32_t>(v);
}

int32_t ReadSigned(std::string_view text) {
  int64_t v = 0;
  if (!ParseLeadingInt(text, v) || v < INT32_MIN || v > INT32_MAX) return 0;
  return static_cast<int32_t>(v);
}

int32_t ChannelChoice(bool checked, std::string_view text) {
  if (!checked) return -1;
  int64_t n = 0;
  if (!ParseLeadingInt(text, n) || n < 1 || n > 6) return -1;
  return static_cast<int32_t>(n - 1);
}

}  // namespace corv::ui
