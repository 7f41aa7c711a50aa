#pragma once
// How dialogs show and read numbers: the user's decimal separator on screen,
// minutes shown with their decimals and kept as milli-minutes rounded half
// away from zero, and a field whose text does not read as a number leaving
// the stored value as it was.

#include <cstdint>
#include <string>
#include <string_view>

namespace corv::ui {

// The first character of the user's decimal separator ("." when unknown).
char DialogDecimalPoint();

// Every "." that stands between two digits becomes `decimal_point`.
std::string WithDecimalPoint(std::string text, char decimal_point);

// `value` with `decimals` fixed decimals and the user's separator.
std::string FieldText(double value, int decimals, char decimal_point);

// Reads a number typed with `decimal_point` (a "." is accepted too). Leading
// blanks are skipped and text after the number is ignored; false when no
// number stands at the start, `value` unchanged.
bool ReadField(std::string_view text, char decimal_point, double& value);
bool ReadField(std::string_view text, char decimal_point, int32_t& value);

// `value` × `scale` rounded half away from zero (a typed decimal that lands
// a hair below its half still counts as the half), held within 32 bits.
int32_t RoundScaled(double value, double scale);

// Minutes to milli-minutes, rounded half away from zero and held within
// the 32-bit range: 0.0004 gives 0, 0.0005 gives 1, -0.0005 gives -1.
int32_t MinutesToMm(double minutes);

// A field of minutes: its text shown with `decimals`, read back into
// milli-minutes; an unreadable text keeps `mm` and gives false.
std::string MinutesText(int32_t mm, int decimals, char decimal_point);
bool ReadMinutes(std::string_view text, char decimal_point, int32_t& mm);

}  // namespace corv::ui
