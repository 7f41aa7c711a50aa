/*
 * Parses four comma-separated edges into a local array and copies them out only after every check
 * has passed, so a rejected text leaves the caller's values as they were.
 */
#include "method/WindowPlace.h"

#include <array>
#include <charconv>

namespace corv {

bool ParseWindowPlace(std::string_view text, int& left, int& right, int& top, int& bottom) {
  std::array<int, 4> v{};
  size_t at = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    // from_chars accepts a minus sign but no plus.
    if (at < text.size() && text[at] == '+') ++at;
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), v[i]);
    if (ec != std::errc()) return false;  // no number, or beyond the int range
    at = static_cast<size_t>(end - text.data());
    if (i + 1 < v.size()) {
      // The comma must follow the digits directly: "10 ,20" is rejected.
      if (at >= text.size() || text[at] != ',') return false;
      ++at;
    }
  }
  if (v[1] <= v[0] || v[3] <= v[2]) return false;
  left = v[0], right = v[1], top = v[2], bottom = v[3];
  return true;
}

}  // namespace corv
