#pragma once
// The tooltip file: texts by key ("UserCalc110=...", "354=...") that give
// dialog controls their tooltips and replace any numbered text. Read as
// UTF-8 lines "key=text"; a line without "=" is ignored, keys are cut to
// 32 characters and lines to 1023, and the first entry of a key wins, also
// over later readings of the file.

#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/Messages.h"

namespace corv::ui {

class TooltipTable {
 public:
  static constexpr size_t kMaxKey = 32;
  static constexpr size_t kMaxLine = 1023;

  // Appends the entries of `path`; a missing file adds nothing. Keys made of
  // digits only also replace the numbered text of that number. Returns the
  // entries added.
  int ReadFile(const std::string& path);
  int Read(std::istream& in);

  // The raw text of `key` (escapes not expanded), when there is one.
  std::optional<std::string> Find(std::string_view key) const;
  size_t size() const { return entries_.size(); }
  void Clear() { entries_.clear(); }

 private:
  std::map<std::string, std::string, std::less<>> entries_;
};

// The process's table.
TooltipTable& Tooltips();

// "\n", "\t" and "\r" in a tooltip text become line feed, tab and carriage
// return.
std::string ExpandTooltipEscapes(std::string_view text);

// The text of key `prefix` followed by `number`: the tooltip file's entry
// with its escapes expanded; else, for an empty prefix, the numbered text of
// the string table; else nothing. Never used as a format.
std::string LookupString(std::string_view prefix, unsigned number);
// The numbered texts by number alone stay in reach beside it.
using corv::LookupString;

}  // namespace corv::ui
