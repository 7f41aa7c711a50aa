/*
 * Turns text from settings and from the FTP site into values the delivery code can use: folder
 * names, host and port, file kinds, and listing entries with size and time. Listings come in three
 * forms (machine facts, Unix style, DOS style); each is cut into lines by TakeLine. The Unix and
 * DOS line readers share ParseLines, while machine listings have a loop of their own. Times end as
 * seconds since 1970, with -1 for unknown or unreadable. Nothing here touches the network or keeps
 * state between calls, so the functions can be called in any order.
 */
#include "delivery/FtpNames.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "core/Channel.h"
#include "core/Text.h"

namespace corv {

namespace {

// The result is a view into the caller's text, so it lives no longer than that text. A carriage
// return is dropped only at the end.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// Five digits at most keep the sum below 100000, so it cannot overflow before the range check.
// `port` is written only on success, which lets callers set a default first.
bool ParsePort(std::string_view text, int& port) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  port = value;
  return true;
}

// Days from 1970-01-01 to a Gregorian date, counted in eras of 400 years, each 146097 days long.
// For 1970-01-01 the year becomes 1969, era 4, year of era 369, day of year 306, day of era
// 135080; 584388 + 135080 - 719468 gives 0.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // January and February count as the end of the year before, so a leap day is the last day of its
  // year and shifts no later month.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

// The first non-empty of the four fields names the folder; when all are empty the result is "/",
// the site's root. "Lab 1/a" gives "/LAB_1_A".
std::string FtpFolderName(const Channel& c) {
  std::string name;
  for (const std::string* text :
       {&c.lab_id.str(), &c.lab_name.str(), &c.client_id.str(), &c.client.str()}) {
    if (!text->empty()) {
      name = *text;
      break;
    }
  }
  // The folder is one path component on the site and, in direct-copy mode,
  // in the receive folder: separators, colons and control characters become
  // '_' as blanks do, and a name of dots alone would climb out.
  for (char& ch : name) {
    if (ch == ' ' || ch == '/' || ch == '\\' || ch == ':' || IsControlChar(ch))
      ch = '_';
    else
      ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  if (!name.empty() && name.find_first_not_of('.') == std::string::npos)
    name = std::string(name.size(), '_');
  return "/" + name;
}

std::string AddressForMessages(std::string_view address) {
  const size_t at = address.rfind('@');
  if (at == std::string_view::npos) return std::string(address);
  const size_t scheme = address.find("://");
  const size_t from = scheme != std::string_view::npos && scheme < at ? scheme + 3 : 0;
  return std::string(address.substr(0, from)) + std::string(address.substr(at + 1));
}

// Accepts "host", "host:2121", "[::1]:2121" and a bare IPv6 address. The port is 21 unless one is
// given. On false `host` may already have been overwritten, so use it only after true.
bool ParseFtpAddress(std::string_view address, std::string& host, int& port) {
  address = Trim(address);
  // A URL typed into the address field still names the server.
  if (address.size() > 6 && EqualsNoCase(address.substr(0, 6), "ftp://")) address.remove_prefix(6);
  while (!address.empty() && address.back() == '/') address.remove_suffix(1);
  port = 21;
  if (!address.empty() && address.front() == '[') {
    const size_t close = address.find(']');
    if (close == std::string_view::npos) return false;
    host = std::string(address.substr(1, close - 1));
    const std::string_view rest = address.substr(close + 1);
    if (!rest.empty() && (rest.front() != ':' || !ParsePort(rest.substr(1), port))) return false;
    return !host.empty();
  }
  const size_t colon = address.rfind(':');
  // More than one colon without brackets is a bare IPv6 address.
  if (colon != std::string_view::npos && address.find(':') == colon) {
    if (!ParsePort(address.substr(colon + 1), port)) return false;
    address = address.substr(0, colon);
  }
  host = std::string(address);
  // A slash left here means a path after the host, and an '@' means a login; both are refused
  // rather than passed on as part of the name.
  return !host.empty() && host.find_first_of(" /@") == std::string::npos;
}

// For names the site supplies, which must stay a single path component locally. Unlike
// FtpFolderName it refuses a bad name instead of repairing it, since a changed name would no
// longer match the file on the site.
bool IsSafeSiteName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return c == '/' || c == '\\' || c == ':' || IsControlChar(c); });
}

bool HasMethodFileExtension(std::string_view name) {
  static constexpr std::array<std::string_view, 7> kEndings{".CON", ".CPT", ".CAL", ".EVT",
                                                            ".TEM", ".FLO", ".GRA"};
  return std::any_of(kEndings.begin(), kEndings.end(),
                     [name](std::string_view e) { return EndsWithNoCase(name, e); });
}

bool IsChromatogramName(std::string_view name) {
  return EndsWithNoCase(name, ".CHR") || EndsWithNoCase(name, ".ASC");
}

bool IsResultsName(std::string_view name) {
  return EndsWithNoCase(name, ".RES");
}

// Reads YYYYMMDDHHMMSS, with an optional fraction that is ignored, as UTC: "19700102000001" gives
// 86401.
int64_t ParseListingTime(std::string_view text) {
  if (text.size() < 14) return -1;
  int64_t parts[6] = {};
  static constexpr int kWidths[6] = {4, 2, 2, 2, 2, 2};
  size_t pos = 0;
  for (int i = 0; i < 6; ++i) {
    for (int k = 0; k < kWidths[i]; ++k, ++pos) {
      if (text[pos] < '0' || text[pos] > '9') return -1;
      parts[i] = parts[i] * 10 + (text[pos] - '0');
    }
  }
  if (pos < text.size() && text[pos] != '.') return -1;
  const int64_t month = parts[1], day = parts[2];
  // Second 60 is let through for leap seconds; 23:59:60 yields the same value as midnight of the
  // next day.
  if (parts[0] < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || parts[3] > 23 ||
      parts[4] > 59 || parts[5] > 60)
    return -1;
  return DaysFromCivil(parts[0], static_cast<int>(month), static_cast<int>(day)) * 86400 +
         parts[3] * 3600 + parts[4] * 60 + parts[5];
}

// What one listing may hold: longer lines are skipped, further entries
// dropped.
constexpr size_t kMaxListingLine = 4096;
constexpr size_t kMaxListingEntries = 100000;

// Takes one line off the front of `text`. A blank line also comes back empty, so loops must test
// `text`, not the line, for the end.
std::string_view TakeLine(std::string_view& text) {
  const size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

namespace {

// Eighteen digits always fit in 64 bits. After false `value` may hold part of a number, so callers
// copy it only on true.
bool ParseCount(std::string_view text, int64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// The next blank-separated field of `line` from `pos`.
std::string_view NextField(std::string_view line, size_t& pos) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
  // `pos` ends on the blank after the field, or at the end of the line; a missing field comes back
  // empty.
  const size_t start = pos;
  while (pos < line.size() && line[pos] != ' ') ++pos;
  return line.substr(start, pos - start);
}

// "-rw-r--r-- 1 u g 2048 Jan 5 10:00 RUN 1.CHR" gives the name "RUN 1.CHR" and size 2048. The time
// stays -1, because this format shows either the year or the time of day, not both.
bool ReadUnixLine(std::string_view line, FtpEntry& entry) {
  if (line.size() < 10 || line.size() > kMaxListingLine) return false;
  const char kind = line.front();
  if (kind != '-' && kind != 'd' && kind != 'l') return false;
  // Eight fields (mode, links, owner, group, size, month, day, time or
  // year), then the name with its own blanks.
  size_t pos = 0;
  std::string_view fields[8];
  for (int field = 0; field < 8; ++field) fields[field] = NextField(line, pos);
  if (pos >= line.size() || fields[7].empty()) return false;
  // Just one blank is skipped, so a name that starts with blanks keeps them.
  std::string_view name = line.substr(pos + 1);
  // A link is listed as "name -> target"; the target is cut off. Its size stays unknown, since
  // only plain files have theirs read.
  if (kind == 'l') name = name.substr(0, name.find(" -> "));
  entry = {std::string(name), kind == 'd', -1, -1};
  if (int64_t size = 0; kind == '-' && ParseCount(fields[4], size)) entry.size = size;
  return true;
}

// "MM-DD-YY" (or YYYY) and "HH:MMAM" as seconds, taken as UTC.
int64_t ParseDosTime(std::string_view date, std::string_view time) {
  int64_t month = 0, day = 0, year = 0, hour = 0, minute = 0;
  if ((date.size() != 8 && date.size() != 10) || date[2] != '-' || date[5] != '-') return -1;
  if (!ParseCount(date.substr(0, 2), month) || !ParseCount(date.substr(3, 2), day) ||
      !ParseCount(date.substr(6), year))
    return -1;
  // Two-digit years turn at 70: 69 is 2069, 70 is 1970.
  if (date.size() == 8) year += year < 70 ? 2000 : 1900;
  if (time.size() != 7 || time[2] != ':' || !ParseCount(time.substr(0, 2), hour) ||
      !ParseCount(time.substr(3, 2), minute))
    return -1;
  const char half = static_cast<char>(std::toupper(static_cast<unsigned char>(time[5])));
  if ((half != 'A' && half != 'P') || std::toupper(static_cast<unsigned char>(time[6])) != 'M' ||
      hour < 1 || hour > 12 || minute > 59 || month < 1 || month > 12 || day < 1 || day > 31 ||
      year < 1970)
    return -1;
  // The remainder makes 12 AM hour 0 and 12 PM hour 12; 2 PM becomes 14.
  hour = hour % 12 + (half == 'P' ? 12 : 0);
  return DaysFromCivil(year, static_cast<int>(month), static_cast<int>(day)) * 86400 + hour * 3600 +
         minute * 60;
}

// "01-05-24 02:30PM 2048 RUN.CHR" gives size 2048 and time 1704465000. The third field is either
// "<DIR>" or the size; anything else there refuses the line.
bool ReadDosLine(std::string_view line, FtpEntry& entry) {
  if (line.size() > kMaxListingLine) return false;
  size_t pos = 0;
  const std::string_view date = NextField(line, pos);
  const std::string_view time = NextField(line, pos);
  const std::string_view kind = NextField(line, pos);
  const int64_t modified = ParseDosTime(date, time);
  if (modified < 0 || kind.empty()) return false;
  // One blank or more, then the name with its own blanks.
  while (pos < line.size() && line[pos] == ' ') ++pos;
  if (pos >= line.size()) return false;
  entry = {std::string(line.substr(pos)), kind == "<DIR>", modified, -1};
  if (int64_t size = 0; !entry.folder) {
    if (!ParseCount(kind, size)) return false;
    entry.size = size;
  }
  return true;
}

// `read` fills an entry or returns false. With `unread` given, refused lines are counted, except
// blank ones and the "total" line that heads Unix listings. The entry limit counts kept entries,
// not lines.
template <typename ReadLine>
std::vector<FtpEntry> ParseLines(std::string_view text, ReadLine read, int* unread) {
  std::vector<FtpEntry> entries;
  while (!text.empty() && entries.size() < kMaxListingEntries) {
    const std::string_view line = TakeLine(text);
    FtpEntry entry;
    if (!read(line, entry)) {
      if (unread != nullptr && !TrimSpaces(line).empty() && line.rfind("total ", 0) != 0) ++*unread;
      continue;
    }
    if (entry.name.empty() || entry.name == "." || entry.name == "..") continue;
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace

std::vector<FtpEntry> ParseUnixListing(std::string_view text) {
  return ParseLines(text, ReadUnixLine, nullptr);
}

std::vector<FtpEntry> ParseDosListing(std::string_view text) {
  return ParseLines(text, ReadDosLine, nullptr);
}

// For a listing whose style is not known beforehand. A nonzero `unread` lets the caller tell an
// unfamiliar format from an empty folder.
std::vector<FtpEntry> ParsePlainListing(std::string_view text, int& unread) {
  unread = 0;
  return ParseLines(
      text,
      [](std::string_view line, FtpEntry& e) {
        // No line fits both readers: a Unix line starts with '-', 'd' or 'l', a DOS line with its
        // date.
        return ReadUnixLine(line, e) || ReadDosLine(line, e);
      },
      &unread);
}

// The limit applies to the text as received, before control characters are made visible.
std::string ShowPeerText(std::string_view text) {
  constexpr size_t kMaxShown = 300;
  std::string shown = VisibleControlChars(text.substr(0, kMaxShown));
  if (text.size() > kMaxShown) shown += "...";
  return shown;
}

bool IsHiddenSiteName(std::string_view name) {
  return !name.empty() && name.front() == '.';
}

// "RUN.CHR" becomes ".RUN.CHR.part". The leading dot is what IsHiddenSiteName tests, and the
// ending keeps the name from matching any of the file kinds above; change these together.
std::string UploadTempName(std::string_view name) {
  return "." + std::string(name) + ".part";
}

// A line reads "type=file;size=2048;modify=20240105143000; RUN 1.CHR": facts up to the first
// blank, then the name with its own blanks and case. Without a blank the whole line is the name.
std::vector<FtpEntry> ParseMachineListing(std::string_view text) {
  std::vector<FtpEntry> entries;
  while (!text.empty() && entries.size() < kMaxListingEntries) {
    const std::string_view line = TakeLine(text);
    if (line.empty() || line.size() > kMaxListingLine) continue;
    FtpEntry entry;
    const size_t space = line.find(' ');
    std::string_view facts;
    if (space == std::string_view::npos) {
      entry.name = std::string(line);
    } else {
      facts = line.substr(0, space);
      entry.name = std::string(line.substr(space + 1));
    }
    bool skip = false;
    while (!facts.empty()) {
      const size_t semi = facts.find(';');
      const std::string_view fact = facts.substr(0, semi);
      facts = semi == std::string_view::npos ? std::string_view() : facts.substr(semi + 1);
      const size_t eq = fact.find('=');
      // `facts` has already moved on, so skipping a malformed fact cannot loop forever.
      if (eq == std::string_view::npos) continue;
      std::string key(fact.substr(0, eq));
      for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      std::string value(fact.substr(eq + 1));
      for (char& ch : value) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (key == "type") {
        // These types stand for the listed folder itself and its parent, not for something inside
        // it.
        if (value == "cdir" || value == "pdir") skip = true;
        entry.folder = value == "dir";
      } else if (key == "modify") {
        entry.modified = ParseListingTime(value);
      } else if (key == "size") {
        if (int64_t size = 0; ParseCount(value, size)) entry.size = size;
      }
    }
    if (!skip) entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace corv
