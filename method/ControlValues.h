#pragma once
// The value forms of the control file beyond plain numbers and texts:
// colours "%d,%d,%d", fonts of fourteen comma-separated members, results
// column lists "F1,5,12" and sample rates "10Hz". Each has a parser that
// says whether the text was taken and a formatter that writes it back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Text.h"

namespace corv {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

// A logical font description as the method stores it. All members zero (and
// no face name) selects the default font of the device.
struct LogicalFont {
  FixedText<32> face_name;  // at most 31 characters
  int32_t height = 0;
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 0;
  int32_t italic = 0;
  int32_t underline = 0;
  int32_t strike_out = 0;
  int32_t char_set = 0;
  int32_t out_precision = 0;
  int32_t clip_precision = 0;
  int32_t quality = 0;
  int32_t pitch_and_family = 0;
  bool operator==(const LogicalFont& other) const;
};

// Results column numbers (0..63) in display order, at most 49.
inline constexpr size_t kFieldListMax = 49;
inline constexpr int kResultColumnCount = 64;
using FieldList = std::vector<int32_t>;

// "r,g,b": taken only when all three numbers are there and fit in 32 bits;
// each is reduced to its low eight bits.
std::optional<Rgb> ParseRgb(std::string_view text);
std::string FormatRgb(Rgb color);

// What a font value gives: nothing (leave the font as it is) for an empty
// value, the font when it parses, and the default font when it is present
// but not a font: it must be made of the characters from space to '}' and
// split at commas into exactly fourteen items, the thirteen after the face
// name whole numbers.
std::optional<LogicalFont> ParseFontValue(std::string_view text);
std::string FormatFont(const LogicalFont& font);

// "F" and column numbers separated by commas. Nothing (leave the list as it
// is) for a value that is not "F" followed by at least one number, so "F"
// alone keeps the list in memory. Numbers outside 0..63 are dropped and
// reading stops after 49 numbers.
std::optional<FieldList> ParseFieldList(std::string_view text);
std::string FormatFieldList(const FieldList& fields);

// "%dHz" as read: the leading number (the "Hz" after it is not checked);
// nothing when there is no number.
std::optional<int64_t> ParseRateValue(std::string_view text);

}  // namespace corv
