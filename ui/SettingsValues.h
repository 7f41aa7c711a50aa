#pragma once
// How the settings dialogs show numbers and read them back: minutes with
// three decimals for milli-minute times (stored rounded half away from
// zero), reals in the user's decimal separator that keep their old value
// when the text does not read, whole numbers that read as 0 when they are
// not numbers, and channel numbers 1..6 that give an index or none.

#include <cstdint>
#include <string>
#include <string_view>

namespace corv::ui {

// The first character of the user's decimal separator.
char DialogDecimalPoint();

// `value` with `decimals` decimals, "." replaced by `point`.
std::string ShowReal(double value, int decimals, char point);
// Milli-minutes as minutes with three decimals.
std::string ShowMinutes(int32_t milli_minutes, char point);

// Minutes to milli-minutes: x * 1000 rounded half away from zero.
int32_t MilliMinutes(double minutes);

// The number at the start of `text` with `point` read as the decimal point;
// false (and `value` untouched) when the text does not begin with a number.
bool ReadReal(std::string_view text, char point, double& value);
// A time in minutes into milli-minutes; false (untouched) when it does not read.
bool ReadMinutes(std::string_view text, char point, int32_t& milli_minutes);

// An unsigned whole number; text that is not one (or is negative) reads as 0.
int32_t ReadWhole(std::string_view text);
// A signed whole number; text that is not one reads as 0.
int32_t ReadSigned(std::string_view text);

// A channel number box with its check box: 1..6 gives 0..5, anything else
// (or unchecked) gives -1 (none).
int32_t ChannelChoice(bool checked, std::string_view text);

}  // namespace corv::ui
