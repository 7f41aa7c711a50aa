/*
 * Swaps characters or short sequences in text, each encoder paired with a decoder. The line-break
 * and comma pairs share ReplaceChars, which trades one character for one and so keeps the length.
 * The newline pair scans for two-character sequences instead.
 */
#include "core/TextEscapes.h"

namespace corv {

namespace {

std::string ReplaceChars(std::string_view text, char from_a, char to_a, char from_b, char to_b) {
  std::string out(text);
  for (char& c : out) {
    if (c == from_a)
      c = to_a;
    else if (c == from_b)
      c = to_b;
  }
  return out;
}

}  // namespace

std::string EncodeLineBreaks(std::string_view text) {
  return ReplaceChars(text, '\n', '\x01', '\r', '\x02');
}

std::string DecodeLineBreaks(std::string_view text) {
  return ReplaceChars(text, '\x01', '\n', '\x02', '\r');
}

std::string EscapeCommas(std::string_view text) {
  if (text.empty()) return "*";
  return ReplaceChars(text, ',', '_', ',', '_');
}

std::string UnescapeCommas(std::string_view text) {
  // Without a CR or LF find_first_of gives npos, and substr then takes the whole text.
  return ReplaceChars(text.substr(0, text.find_first_of("\r\n")), '_', ',', '_', ',');
}

std::string EscapeNewlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A lone CR or LF is copied unchanged; only the pair is replaced.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\\n";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string UnescapeNewlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += "\r\n";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace corv
