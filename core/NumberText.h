#pragma once
// Numbers in files: written and read the same way whatever the user's
// locale, so a file written here reads back anywhere. Parsing follows the C
// library's scanf rules that the file formats were written for (leading
// blanks skipped, optional sign) but is bounded and never reads past its text.

#include <cstdint>
#include <string>
#include <string_view>

namespace corv {

// Appends `value` in decimal ("%d", "%ld").
void AppendInt(std::string& out, int64_t value);
// Appends `value` with `decimals` fixed decimals ("%f", "%lf" use 6).
void AppendFixed(std::string& out, double value, int decimals = 6);
std::string FormatFixed(double value, int decimals = 6);

// Reads an integer at `text[pos]` after skipping blanks (as "%d" does);
// advances `pos` past it. False when no digits follow.
bool ScanInt(std::string_view text, size_t& pos, int64_t& value);
// Reads a real at `text[pos]` after skipping blanks (as "%lf" does), finite
// values only; advances `pos`.
bool ScanReal(std::string_view text, size_t& pos, double& value);
// Consumes `literal` at `pos` when it is there.
bool ScanLiteral(std::string_view text, size_t& pos, std::string_view literal);

// The whole-text forms: leading blanks allowed, trailing text ignored.
bool ParseLeadingInt(std::string_view text, int64_t& value);
bool ParseLeadingReal(std::string_view text, double& value);

// An integer between `min` and `max`. A number outside them is no number:
// `pos` stays and the caller treats the field as bad, as for text that is
// not a number, rather than taking a value the file never held.
bool ScanIntInRange(std::string_view text, size_t& pos, int64_t min, int64_t max, int64_t& value);
// "%d" and "%ld" of the file formats: a signed 32-bit integer.
bool ScanInt32(std::string_view text, size_t& pos, int32_t& value);
bool ParseLeadingInt32(std::string_view text, int32_t& value);

}  // namespace corv
