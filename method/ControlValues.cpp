/*
 * Converts colours, fonts, field lists and rates between their text in a control file and their
 * values. The parsers return an empty optional when there is nothing to store, which lets the
 * reader keep its field. They differ in strictness: a font must match in full, while a colour or a
 * field list may have other text after its numbers. Reading, writing and comparing fonts share one
 * member order, given by FontNumbers.
 */
#include "method/ControlValues.h"

#include <array>

#include "core/NumberText.h"

namespace corv {

namespace {

// The face name and the thirteen numbers of FontNumbers.
constexpr size_t kFontItems = 14;

// Rejects control characters, '~' and bytes above 127, whether char is signed or not.
bool IsFontCharacter(char c) {
  return c >= ' ' && c <= '}';
}

std::vector<std::string_view> SplitAtCommas(std::string_view text) {
  std::vector<std::string_view> items;
  size_t start = 0;
  for (size_t comma = text.find(','); comma != std::string_view::npos;
       comma = text.find(',', start)) {
    items.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  // The rest is added even when empty, so "a," gives two items and an empty text gives one. The
  // items are views into the text and must not outlive it.
  items.push_back(text.substr(start));
  return items;
}

// A whole item that is an integer within 32 bits (blanks before it allowed).
bool ParseWholeInt32(std::string_view item, int32_t& value) {
  size_t pos = 0;
  int64_t v = 0;
  // The scan must end at the end of the item, so "12x" is refused instead of read as 12.
  if (!ScanInt(item, pos, v) || pos != item.size()) return false;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// The thirteen numeric members in file order (const or not with the font).
template <typename Font>
auto FontNumbers(Font& f) {
  // This order is the file format, so moving a member changes how existing files are read. The
  // pointers lead into f, which must outlive the array.
  return std::array{&f.height,          &f.width,         &f.escapement,     &f.orientation,
                    &f.weight,          &f.italic,        &f.underline,      &f.strike_out,
                    &f.char_set,        &f.out_precision, &f.clip_precision, &f.quality,
                    &f.pitch_and_family};
}

std::optional<LogicalFont> ParseFont(std::string_view text) {
  for (char c : text)
    if (!IsFontCharacter(c)) return std::nullopt;
  const auto items = SplitAtCommas(text);
  // A comma inside the face name makes fifteen items, and the text is then no font.
  if (items.size() != kFontItems) return std::nullopt;
  LogicalFont font;
  font.face_name = items[0];
  const auto numbers = FontNumbers(font);
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (!ParseWholeInt32(items[i + 1], *numbers[i])) return std::nullopt;
  }
  return font;
}

}  // namespace

// A new numeric member takes part in the comparison only once FontNumbers lists it.
bool LogicalFont::operator==(const LogicalFont& other) const {
  const auto mine = FontNumbers(*this);
  const auto theirs = FontNumbers(other);
  for (size_t i = 0; i < mine.size(); ++i)
    if (*mine[i] != *theirs[i]) return false;
  return face_name.str() == other.face_name.str();
}

std::optional<Rgb> ParseRgb(std::string_view text) {
  int32_t r = 0, g = 0, b = 0;
  size_t pos = 0;
  const bool ok = ScanInt32(text, pos, r) && ScanLiteral(text, pos, ",") &&
                  ScanInt32(text, pos, g) && ScanLiteral(text, pos, ",") && ScanInt32(text, pos, b);
  if (!ok) return std::nullopt;
  // Keeps the low eight bits instead of clamping: 256 becomes 0 and -1 becomes 255.
  auto low_byte = [](int32_t v) { return static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFF); };
  return Rgb{low_byte(r), low_byte(g), low_byte(b)};
}

std::string FormatRgb(Rgb color) {
  std::string out;
  AppendInt(out, color.red);
  out += ',';
  AppendInt(out, color.green);
  out += ',';
  AppendInt(out, color.blue);
  return out;
}

std::optional<LogicalFont> ParseFontValue(std::string_view text) {
  // Empty text means no value, so the reader keeps its font; other text that fails to parse gives
  // the default font.
  if (text.empty()) return std::nullopt;
  if (auto font = ParseFont(text)) return font;
  return LogicalFont{};
}

std::string FormatFont(const LogicalFont& font) {
  std::string out = font.face_name.str();
  for (const int32_t* member : FontNumbers(font)) {
    out += ',';
    AppendInt(out, *member);
  }
  return out;
}

std::optional<FieldList> ParseFieldList(std::string_view text) {
  if (text.empty() || text[0] != 'F') return std::nullopt;
  FieldList fields;
  size_t pos = 1;
  size_t numbers = 0;
  int64_t column = 0;
  while (numbers < kFieldListMax && ScanInt(text, pos, column)) {
    ++numbers;
    // Columns out of range are dropped but still count toward kFieldListMax. If all are dropped,
    // the result is an empty list, not a missing one.
    if (column >= 0 && column < kResultColumnCount) fields.push_back(static_cast<int32_t>(column));
    if (!ScanLiteral(text, pos, ",")) break;
  }
  if (numbers == 0) return std::nullopt;
  return fields;
}

// An empty list gives a bare "F", which ParseFieldList takes as no value.
std::string FormatFieldList(const FieldList& fields) {
  std::string out = "F";
  for (size_t i = 0; i < fields.size() && i < kFieldListMax; ++i) {
    if (i > 0) out += ',';
    AppendInt(out, fields[i]);
  }
  return out;
}

// Only the leading number matters, so "100Hz" gives 100. The caller narrows it to 32 bits.
std::optional<int64_t> ParseRateValue(std::string_view text) {
  int64_t rate = 0;
  if (!ParseLeadingInt(text, rate)) return std::nullopt;
  return rate;
}

}  // namespace corv
