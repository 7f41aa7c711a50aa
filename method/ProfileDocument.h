#pragma once
// The text of a Windows-style profile (INI) file, with the platform's rules
// for finding and changing a key. Lines are "[Section]" and "key=value";
// names compare without regard to ASCII case and the first matching section,
// then the first matching key within it, wins. Lines starting with ';' or '#'
// are comments. Changing a key rewrites only that key's line (or inserts one),
// so every other byte of the file - comments, blank lines, a byte-order mark,
// the line-end style - stays as it was.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corv {

class ProfileDocument {
 public:
  ProfileDocument() = default;
  explicit ProfileDocument(std::string bytes);

  // The file's bytes as they are (after Set, as they must be written).
  const std::string& bytes() const { return bytes_; }

  // The value of `key` in `section` with the blanks around it removed, or
  // nothing when the section or the key is missing. Lines without '=' and
  // lines before the first section are not keys.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

  // Replaces the first matching key's line in the first matching section with
  // "key=value" (keeping the key's spelling in the file), else adds the key
  // after the section's last key, else adds the section at the end. New lines
  // end as the file's first line does (CR LF in an empty file). Returns false
  // and changes nothing when the names or the value cannot stand on one line
  // and read back the same: a line break or NUL anywhere, an empty key, or a
  // key that contains '=' or would start a comment or a section.
  bool Set(std::string_view section, std::string_view key, std::string_view value);

 private:
  struct Span {
    size_t begin = 0;
    size_t size = 0;
  };
  struct Entry {
    Span key;
    Span value;
    size_t line_begin = 0;
    size_t content_end = 0;  // where the line's end (CR LF or LF) starts
  };
  struct Section {
    Span name;
    size_t insert_at = 0;  // just after the section's header or its last key line
    std::vector<Entry> entries;
  };

  void Parse();
  void ParseLine(std::string_view line, size_t line_begin, size_t next_line);
  const Section* FindSection(std::string_view name) const;
  const Entry* FindEntry(const Section& section, std::string_view key) const;
  std::string_view Text(Span span) const {
    return std::string_view(bytes_).substr(span.begin, span.size);
  }
  // Inserts `lines` (each already ended) at `position`, ending the file's
  // last line first when it has no line end.
  void InsertLines(size_t position, std::string_view lines);

  std::string bytes_;
  std::vector<Section> sections_;
  std::string_view newline_ = "\r\n";
};

// A profile value as the platform's string read returns it: one pair of
// matching double or single quotes around the whole value removed.
std::string_view UnquoteProfileValue(std::string_view value);

// The platform's profile integer rule: leading blanks, an optional sign, then
// digits in base 10, or base 16, 8 or 2 after "0x", "0o" or "0b"; reading
// stops at the first other character ("12abc" is 12). Nothing numeric at all
// gives `default_value`; values beyond the int range saturate.
int ParseProfileInt(std::string_view text, int default_value);

// A real in the "C" notation (point as separator), read as far as it goes
// ("3.5cm" is 3.5). Empty text, text that does not start with a number, and
// infinities or NaN give `default_value`.
double ParseProfileReal(std::string_view text, double default_value);

}  // namespace corv
