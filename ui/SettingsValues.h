#pragma once
// How the settings dialogs show numbers and read them back: minutes with
// three decimals for milli-minute times (stored rounded half away from
// zero), reals in the user's decimal separator that keep their old value
// when the text does not read, whole numbers that read as 0 when they are
// not numbers, and channel numbers 1..6 that give an index or none.

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/ValueFields.h"

namespace corv::ui {

// The shared number fields under the names the settings dialogs use.
inline std::string ShowReal(double value, int decimals, char point) {
  return FieldText(value, decimals, point);
}
// Milli-minutes as minutes with three decimals.
inline std::string ShowMinutes(int32_t milli_minutes, char point) {
  return MinutesText(milli_minutes, 3, point);
}
inline int32_t MilliMinutes(double minutes) {
  return MinutesToMm(minutes);
}
inline bool ReadReal(std::string_view text, char point, double& value) {
  return ReadField(text, point, value);
}

// An unsigned whole number; text that is not one (or is negative) reads as 0.
int32_t ReadWhole(std::string_view text);
// A signed whole number; text that is not one reads as 0.
int32_t ReadSigned(std::string_view text);

// A channel number box with its check box: 1..6 gives 0..5, anything else
// (or unchecked) gives -1 (none).
int32_t ChannelChoice(bool checked, std::string_view text);

}  // namespace corv::ui
