/*
 * Turns typed text into whole numbers and channel indexes, parsing into 64 bits so that the range
 * is checked before narrowing.
 */
#include "ui/SettingsValues.h"

#include <climits>

#include "core/NumberText.h"

namespace corv::ui {

int32_t ReadWhole(std::string_view text) {
  int64_t v = 0;
  // 3000000000 exceeds INT32_MAX and gives 0; it is neither wrapped nor clamped.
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
