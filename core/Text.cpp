#include "core/Text.h"

namespace corv {

namespace {

// Length of the valid UTF-8 sequence at `s[i]`, or 0 when it is not valid.
size_t SequenceLength(std::string_view s, size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  size_t len = 0;
  // Smallest code point that needs this length; a lower result is an overlong form. C0 80 decodes
  // to 0, below 0x80, and is refused.
  uint32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  // The shift leaves the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
  uint32_t cp = b0 & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Checks nothing itself: `len` must be the nonzero result of SequenceLength for the same position.
uint32_t DecodeAt(std::string_view s, size_t i, size_t len) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (len == 1) return b0;
  uint32_t cp = b0 & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return cp;
}

}  // namespace

size_t Utf16Length(std::string_view utf8) {
  size_t units = 0;
  for (size_t i = 0; i < utf8.size();) {
    const size_t len = SequenceLength(utf8, i);
    // Four-byte sequences lie above U+FFFF and take a surrogate pair.
    units += len == 4 ? 2 : 1;
    i += len == 0 ? 1 : len;
  }
  return units;
}

std::string_view CutToUtf16Units(std::string_view utf8, size_t max_units) {
  size_t units = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    const size_t len = SequenceLength(utf8, i);
    const size_t need = len == 4 ? 2 : 1;
    // Stops before a character that does not fit whole: with max_units 3, "ab" and a four-byte
    // character give 2 + 2 > 3, so only "ab" is kept.
    if (units + need > max_units) break;
    units += need;
    i += len == 0 ? 1 : len;
  }
  return utf8.substr(0, i);
}

std::string_view CutToBytes(std::string_view utf8, size_t max_bytes) {
  if (utf8.size() <= max_bytes) return utf8;
  size_t i = 0;
  while (i < utf8.size()) {
    const size_t len = SequenceLength(utf8, i);
    const size_t step = len == 0 ? 1 : len;
    if (i + step > max_bytes) break;
    i += step;
  }
  return utf8.substr(0, i);
}

std::string SanitizeUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const size_t len = SequenceLength(utf8, i);
    if (len == 0) {
      // One U+FFFD for each bad byte, so the text can grow to three times its size.
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(utf8.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::string VisibleControlChars(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string valid = SanitizeUtf8(text);
  std::string out;
  out.reserve(valid.size());
  for (size_t i = 0; i < valid.size(); ++i) {
    const auto byte = static_cast<unsigned char>(valid[i]);
    if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else if (byte == 0xC2 && i + 1 < valid.size() &&
               static_cast<unsigned char>(valid[i + 1]) <= 0x9F) {
      // U+0080..U+009F: the byte after 0xC2 is the code point itself.
      const auto c1 = static_cast<unsigned char>(valid[++i]);
      out += "\\u00";
      out += kHex[c1 >> 4];
      out += kHex[c1 & 0x0F];
    } else {
      out += valid[i];
    }
  }
  return out;
}

uint32_t Utf16Sum(std::string_view utf8) {
  uint32_t sum = 0;
  for (size_t i = 0; i < utf8.size();) {
    const size_t len = SequenceLength(utf8, i);
    if (len == 0) {
      sum += 0xFFFD;
      ++i;
      continue;
    }
    const uint32_t cp = DecodeAt(utf8, i, len);
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 gives v = 0xF600, which adds 0xD83D and 0xDE00.
      const uint32_t v = cp - 0x10000;
      sum += 0xD800 + (v >> 10);
      sum += 0xDC00 + (v & 0x3FF);
    } else {
      sum += cp;
    }
    i += len;
  }
  return sum;
}

std::string ToUpperAscii(std::string_view text) {
  std::string out(text);
  // Bytes of multi-byte sequences are 0x80 or above and never match, so the text stays valid
  // UTF-8.
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Folding ASCII case keeps the length, so texts of different sizes cannot be equal.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

bool EndsWithNoCase(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() &&
         EqualsNoCase(text.substr(text.size() - ending.size()), ending);
}

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view TrimLineEnd(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace corv
