#pragma once
// Text helpers. Texts are UTF-8 in memory; the system's fixed fields and key
// sums count UTF-16 code units, so lengths here are measured in those units.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corv {

// Number of UTF-16 code units `utf8` takes. A byte that does not start a valid
// sequence counts as one unit (it becomes U+FFFD when converted).
size_t Utf16Length(std::string_view utf8);

// The longest prefix of `utf8` that fits in `max_units` UTF-16 code units,
// never ending inside a UTF-8 sequence or a surrogate pair.
std::string_view CutToUtf16Units(std::string_view utf8, size_t max_units);

// The longest prefix of at most `max_bytes` bytes that does not end inside a
// UTF-8 sequence.
std::string_view CutToBytes(std::string_view utf8, size_t max_bytes);

// `utf8` with every invalid byte replaced by U+FFFD, as the platform's
// UTF-8 decoder does.
std::string SanitizeUtf8(std::string_view utf8);

// Sum of the UTF-16 code units of `utf8`.
uint32_t Utf16Sum(std::string_view utf8);

// ASCII letters to upper case; other characters unchanged.
std::string ToUpperAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
// Whether `text` ends with `ending`, ASCII letters compared without case.
bool EndsWithNoCase(std::string_view text, std::string_view ending);

// A C0 control character or DEL.
inline bool IsControlChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7f;
}

// `text` as it may be shown on a terminal or in a notice: every control
// character (C0, DEL and the C1 range U+0080..U+009F, which terminals take as
// escape sequences too) written as \xHH or \u00HH, and invalid UTF-8 as
// U+FFFD. For texts that come from a peer (a server's
// reply, a database error) so that they cannot move the cursor, clear the
// screen or start a line of their own.
std::string VisibleControlChars(std::string_view text);

// `text` without the CR and LF characters at its end.
std::string_view TrimLineEnd(std::string_view text);

// `text` without the spaces at either end.
std::string_view TrimSpaces(std::string_view text);

// A text field of a record: holds at most N - 1 UTF-16 code units (N counts
// the terminator of the stored layout) and cuts every text written to it.
template <size_t N>
class FixedText {
 public:
  static constexpr size_t kCapacity = N - 1;

  FixedText() = default;
  FixedText(std::string_view text) { assign(text); }  // NOLINT: cut on conversion is the point
  FixedText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  void assign(std::string_view text) { text_ = CutToUtf16Units(text, kCapacity); }
  void clear() { text_.clear(); }

  const std::string& str() const { return text_; }
  const char* c_str() const { return text_.c_str(); }
  bool empty() const { return text_.empty(); }
  operator std::string_view() const { return text_; }  // NOLINT
  bool operator==(std::string_view other) const { return text_ == other; }

 private:
  std::string text_;
};

}  // namespace corv
