/*
 * Holds INI text as one byte string and indexes it by offsets, so lookups read the original bytes
 * and edits touch only the line concerned. Parse splits the text into lines and ParseLine records
 * sections and entries; Find resolves them to views, and Set changes the bytes and parses again.
 * Views from Find point into the document's bytes, so they must not be used after a successful
 * Set. The free functions at the end interpret a value's text and need no document.
 */
#include "method/ProfileDocument.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "core/Text.h"

namespace corv {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The blanks the platform trims around names and values.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// An all-blank text gives an empty view that still points into the source, which ParseLine needs
// to compute an offset for an empty value.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool HasLineBreakOrNul(std::string_view text) {
  // The explicit length 3 keeps the NUL in the set; without it the literal would end there.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A key that would read back as something else: a comment, a section header,
// or a shorter key cut at its '='.
bool IsWritableKey(std::string_view key) {
  return !key.empty() && key.front() != ';' && key.front() != '#' && key.front() != '[' &&
         key.find('=') == std::string_view::npos;
}

// Accepts hex letters whatever the base; ParseProfileInt stops at digits not below its own base.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Base announced by a "0x", "0o" or "0b" prefix at the start of `text`, or 10.
int PrefixBase(std::string_view text) {
  if (text.size() < 2 || text[0] != '0') return 10;
  switch (text[1]) {
    case 'x':
    case 'X':
      return 16;
    case 'o':
    case 'O':
      return 8;
    case 'b':
    case 'B':
      return 2;
    default:
      return 10;
  }
}

}  // namespace

ProfileDocument::ProfileDocument(std::string bytes) : bytes_(std::move(bytes)) {
  Parse();
}

void ProfileDocument::Parse() {
  sections_.clear();
  const size_t first_lf = bytes_.find('\n');
  newline_ = first_lf != std::string::npos && first_lf > 0 && bytes_[first_lf - 1] != '\r'
                 ? std::string_view("\n")
                 : std::string_view("\r\n");
  // The mark is not a blank, so unless skipped it would hide a section header on the first line.
  size_t pos = std::string_view(bytes_).starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  while (pos < bytes_.size()) {
    const size_t lf = bytes_.find('\n', pos);
    const size_t end = lf == std::string::npos ? bytes_.size() : lf;
    const size_t next = lf == std::string::npos ? bytes_.size() : lf + 1;
    // A CR is dropped only directly before an LF. For "a=1\r\n" at 0 the content ends at 3 and the
    // next line starts at 5.
    const size_t content_end =
        lf != std::string::npos && end > pos && bytes_[end - 1] == '\r' ? end - 1 : end;
    ParseLine(std::string_view(bytes_).substr(pos, content_end - pos), pos, next);
    pos = next;
  }
}

void ProfileDocument::ParseLine(std::string_view line, size_t line_begin, size_t next_line) {
  const std::string_view trimmed = Trim(line);
  // Returning here leaves insert_at alone, so a new key goes before blank lines and comments that
  // trail the section.
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') return;
  const auto span_of = [&](std::string_view part) {
    return Span{static_cast<size_t>(part.data() - bytes_.data()), part.size()};
  };
  if (trimmed.front() == '[') {
    const size_t close = trimmed.rfind(']');
    // The last ']' closes the name and text after it is ignored. A line without one is treated as
    // an ordinary line below.
    if (close != std::string_view::npos) {
      sections_.push_back({span_of(Trim(trimmed.substr(1, close - 1))), next_line, {}});
      return;
    }
  }
  if (sections_.empty()) return;
  Section& section = sections_.back();
  section.insert_at = next_line;
  // Splits at the first '=', so "path=a=b" has the value "a=b".
  const size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return;
  section.entries.push_back({span_of(Trim(trimmed.substr(0, equals))),
                             span_of(Trim(trimmed.substr(equals + 1))), line_begin,
                             line_begin + line.size()});
}

const ProfileDocument::Section* ProfileDocument::FindSection(std::string_view name) const {
  name = Trim(name);
  for (const Section& section : sections_)
    if (EqualsNoCase(Text(section.name), name)) return &section;
  return nullptr;
}

const ProfileDocument::Entry* ProfileDocument::FindEntry(const Section& section,
                                                         std::string_view key) const {
  key = Trim(key);
  for (const Entry& entry : section.entries)
    if (EqualsNoCase(Text(entry.key), key)) return &entry;
  return nullptr;
}

std::optional<std::string_view> ProfileDocument::Find(std::string_view section,
                                                      std::string_view key) const {
  // Only the first section of that name is searched; a key found just in a later duplicate counts
  // as missing.
  const Section* found_section = FindSection(section);
  if (found_section == nullptr) return std::nullopt;
  const Entry* entry = FindEntry(*found_section, key);
  if (entry == nullptr) return std::nullopt;
  return Text(entry->value);
}

bool ProfileDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value) ||
      !IsWritableKey(key))
    return false;
  const Section* found_section = FindSection(section);
  const Entry* entry = found_section ? FindEntry(*found_section, key) : nullptr;
  if (entry != nullptr) {
    // Built apart before bytes_ changes, because the key's text, and a value that came from Find,
    // are views into those bytes.
    std::string line(Text(entry->key));
    line.append("=").append(value);
    // Stops at content_end, so the line keeps its own ending: " Speed = 5\r\n" set to 7 becomes
    // "Speed=7\r\n".
    bytes_.replace(entry->line_begin, entry->content_end - entry->line_begin, line);
  } else {
    std::string lines;
    if (found_section == nullptr) lines.append("[").append(section).append("]").append(newline_);
    lines.append(key).append("=").append(value).append(newline_);
    InsertLines(found_section ? found_section->insert_at : bytes_.size(), lines);
  }
  // The edit may shift later offsets, so the whole index is rebuilt; found_section and entry are
  // invalid from here on.
  Parse();
  return true;
}

void ProfileDocument::InsertLines(size_t position, std::string_view lines) {
  const size_t body_begin =
      std::string_view(bytes_).starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  std::string text;
  // An unended last line is closed first, or the new text would join it. A file holding only the
  // byte-order mark counts as empty and gets no extra line end.
  if (position == bytes_.size() && bytes_.size() > body_begin && bytes_.back() != '\n')
    text.append(newline_);
  text.append(lines);
  bytes_.insert(position, text);
}

std::string_view UnquoteProfileValue(std::string_view value) {
  // The size test stops a lone quote from matching itself as both ends.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

int ParseProfileInt(std::string_view text, int default_value) {
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  bool negative = false;
  // The sign comes before the base prefix, so "-0x1F" is -31; a blank after the sign leaves no
  // digit and gives the default.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const int base = PrefixBase(text.substr(i));
  // The prefix's 0 is a digit: "0x" alone reads as 0.
  bool any_digit = base != 10;
  if (base != 10) i += 2;
  // Saturates one above INT_MAX so that INT_MIN stays reachable.
  constexpr uint64_t kCap = uint64_t{INT_MAX} + 1;
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i]);
    if (digit < 0 || digit >= base) break;
    any_digit = true;
    // Capping at each step keeps the product far inside 64 bits, however many digits follow.
    magnitude =
        std::min(kCap, magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit));
  }
  if (!any_digit) return default_value;
  // 2147483648 does not fit in an int, so INT_MIN is returned directly instead of by negation.
  if (negative) return magnitude >= kCap ? INT_MIN : -static_cast<int>(magnitude);
  return static_cast<int>(std::min<uint64_t>(magnitude, INT_MAX));
}

double ParseProfileReal(std::string_view text, double default_value) {
  text = Trim(text);
  if (text.starts_with('+')) {
    // from_chars accepts no leading '+', so it is removed here; the next test keeps "+-3" from
    // then reading as -3.
    text.remove_prefix(1);
    if (text.starts_with('-')) return default_value;
  }
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  (void)end;
  // A value out of range such as "1e999" is reported as an error, while "inf" and "nan" parse
  // successfully and need the isfinite test.
  if (error != std::errc{} || !std::isfinite(value)) return default_value;
  return value;
}

}  // namespace corv
