#include "ui/TooltipTable.h"

#include <sstream>

#include "core/FileIO.h"
#include "core/Messages.h"

namespace corv::ui {

namespace {

// One line of at most kMaxLine characters; the rest of a longer line is
// skipped. False at the end of the input.
bool ReadBoundedLine(std::istream& in, std::string& line) {
  line.clear();
  bool any = false;
  // The character stays an int until after the EOF test, so a 0xFF byte is not taken for the end.
  for (int c = in.get(); c != EOF; c = in.get()) {
    any = true;
    if (c == '\n') return true;
    if (line.size() < TooltipTable::kMaxLine) line += static_cast<char>(c);
  }
  // True for a last line that has no newline, so its text is still used.
  return any;
}

bool AllDigits(std::string_view key) {
  // Nine digits at most keep the value within int, so std::stoi in Read cannot throw.
  if (key.empty() || key.size() > 9) return false;
  for (char c : key)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

int TooltipTable::Read(std::istream& in) {
  int added = 0;
  std::string line;
  bool first = true;
  while (ReadBoundedLine(in, line)) {
    // A UTF-8 byte order mark would otherwise become part of the first key.
    if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    first = false;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, std::min(eq, kMaxKey));
    std::string text = line.substr(eq + 1);
    // The first entry for a key wins. Keys are cut to kMaxKey before this test, so longer keys
    // with the same beginning count as duplicates.
    if (entries_.count(key) != 0) continue;
    if (AllDigits(key)) SetStringOverride(std::stoi(key), ExpandTooltipEscapes(text));
    entries_.emplace(std::move(key), std::move(text));
    ++added;
  }
  return added;
}

int TooltipTable::ReadFile(const std::string& path) {
  // Through the bounded reader the other files use: a FIFO, a device or a
  // folder is refused at once instead of holding start-up or being read for
  // ever, and each line is cut as it is read.
  InputFile file;
  if (!file.Open(path, false)) return 0;
  std::string text, line;
  while (file.ReadLine(line, kMaxLine + 1)) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    text += line;
    text += '\n';
  }
  std::istringstream in(text);
  return Read(in);
}

std::optional<std::string> TooltipTable::Find(std::string_view key) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

TooltipTable& Tooltips() {
  static TooltipTable table;
  return table;
}

std::string ExpandTooltipEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      // '\0' marks an unknown escape, whose backslash is then copied as it stands. A doubled
      // backslash is not an escape either: two backslashes and an n give one backslash and a
      // newline.
      const char replaced = next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : '\0';
      if (replaced != '\0') {
        out += replaced;
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string LookupString(std::string_view prefix, unsigned number) {
  const std::string key = std::string(prefix) + std::to_string(number);
  if (auto text = Tooltips().Find(key)) return ExpandTooltipEscapes(*text);
  // Only unprefixed numbers fall back to the string table; a missing prefixed key gives an empty
  // string.
  if (!prefix.empty()) return {};
  return FindString(static_cast<int>(number)).value_or(std::string());
}

}  // namespace corv::ui
