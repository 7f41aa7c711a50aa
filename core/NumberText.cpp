/*
 * Writes numbers to text and scans them back with charconv and hand-written loops, so the C locale
 * has no effect. The Scan functions work at a caller's position and move it only on success, which
 * lets a caller try another reading from the same place; the ParseLeading functions start at 0 and
 * ignore whatever follows the number.
 */
#include "core/NumberText.h"

#include <charconv>
#include <cmath>

namespace corv {

namespace {
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
}  // namespace

void AppendInt(std::string& out, int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot fail.
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

void AppendFixed(std::string& out, double value, int decimals) {
  // The largest doubles have 309 digits before the point; with sign and point that leaves room for
  // 89 decimals. A result that does not fit is written as "0".
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) {
    out += "0";
    return;
  }
  out.append(buf, end);
}

std::string FormatFixed(double value, int decimals) {
  std::string out;
  AppendFixed(out, value, decimals);
  return out;
}

bool ScanInt(std::string_view text, size_t& pos, int64_t& value) {
  size_t i = pos;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t digits_start = i;
  uint64_t magnitude = 0;
  bool overflow = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    // Tests before multiplying, so the magnitude never wraps. After an overflow the remaining
    // digits are still consumed, leaving the position behind the whole number.
    if (magnitude > (UINT64_MAX - digit) / 10) overflow = true;
    if (!overflow) magnitude = magnitude * 10 + digit;
    ++i;
  }
  if (i == digits_start) return false;
  // Out-of-range numbers saturate, as strtol does.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (overflow || magnitude > limit) magnitude = limit;
  // Negating in unsigned arithmetic lets a magnitude of 2^63 become INT64_MIN, which a signed
  // negation could not reach.
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  pos = i;
  return true;
}

bool ScanReal(std::string_view text, size_t& pos, double& value) {
  size_t i = pos;
  while (i < text.size() && IsBlank(text[i])) ++i;
  size_t start = i;
  if (i < text.size() && text[i] == '+') start = ++i;  // from_chars takes no plus sign
  if (start < text.size() && text[start] == '+') return false;
  double v = 0;
  auto [end, ec] = std::from_chars(text.data() + start, text.data() + text.size(), v,
                                   std::chars_format::general);
  // Out-of-range and non-finite values are refused: no file we write holds them.
  if (ec != std::errc() || !std::isfinite(v)) return false;
  value = v;
  pos = static_cast<size_t>(end - text.data());
  return true;
}

bool ScanLiteral(std::string_view text, size_t& pos, std::string_view literal) {
  // Blanks are not skipped. The position must not lie beyond the end of the text, or substr
  // throws.
  if (text.substr(pos, literal.size()) != literal) return false;
  pos += literal.size();
  return true;
}

bool ParseLeadingInt(std::string_view text, int64_t& value) {
  size_t pos = 0;
  return ScanInt(text, pos, value);
}

bool ScanIntInRange(std::string_view text, size_t& pos, int64_t min, int64_t max, int64_t& value) {
  // Scans with a copy, so a number that reads well but is out of range leaves the caller's
  // position unmoved.
  size_t end = pos;
  int64_t v = 0;
  if (!ScanInt(text, end, v) || v < min || v > max) return false;
  value = v;
  pos = end;
  return true;
}

bool ScanInt32(std::string_view text, size_t& pos, int32_t& value) {
  int64_t v = 0;
  if (!ScanIntInRange(text, pos, INT32_MIN, INT32_MAX, v)) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool ParseLeadingInt32(std::string_view text, int32_t& value) {
  size_t pos = 0;
  return ScanInt32(text, pos, value);
}

bool ParseLeadingReal(std::string_view text, double& value) {
  size_t pos = 0;
  return ScanReal(text, pos, value);
}

}  // namespace corv
