/*
 * Splits, joins and rewrites path text without touching the disk. The split rests on one backward
 * scan for a separator or ':'; the folder, join and extension functions take the file part from it
 * and work out their cut from its length. ShortenProgramPath and ExpandProgramPath are a pair: the
 * first swaps the program directory for a short prefix, the second puts the directory back.
 * Results are new strings, so callers' views are not kept.
 */
#include "core/Paths.h"

namespace corv {

namespace {

bool IsNameEnd(char c) {
  return IsPathSeparator(c) || c == ':';
}

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string WithForwardSlashes(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string_view WithoutTrailingSeparators(std::string_view path) {
  while (!path.empty() && IsPathSeparator(path.back())) path.remove_suffix(1);
  return path;
}

// Whether `path` starts with `dir`, separators compared alike.
bool StartsWithDirectory(std::string_view path, std::string_view dir) {
  if (path.size() < dir.size()) return false;
  for (size_t i = 0; i < dir.size(); ++i) {
    // The characters may differ only when both are separators, so "C:\corv" matches "C:/corv".
    const bool both_separators = IsPathSeparator(path[i]) && IsPathSeparator(dir[i]);
    if (path[i] != dir[i] && !both_separators) return false;
  }
  return true;
}

// Start of the last `count` UTF-8 characters of `text` (0 when it has fewer).
size_t StartOfLastCharacters(std::string_view text, size_t count, size_t& found) {
  size_t i = text.size();
  found = 0;
  while (i > 0 && found < count) {
    --i;
    // UTF-8 continuation bytes (10xxxxxx) are stepped over uncounted, so the scan stops on the
    // first byte of a character and a cut there never splits one.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++found;
  }
  return i;
}

}  // namespace

bool IsPathSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsAbsolutePath(std::string_view name) {
  return (!name.empty() && IsPathSeparator(name[0])) || (name.size() >= 2 && name[1] == ':');
}

std::string EnsureTrailingSeparator(std::string_view path) {
  std::string out(path);
  // An empty path stays empty; a lone '/' would turn a relative name into one at the root.
  if (!out.empty() && !IsNameEnd(out.back())) out += '/';
  return out;
}

std::string FileNamePart(std::string_view path) {
  size_t start = path.size();
  while (start > 0 && !IsNameEnd(path[start - 1])) --start;
  return std::string(path.substr(start));
}

std::string FolderPart(std::string_view path) {
  // The file part is a suffix, so the difference is where it starts: for "/a/b.txt" 8 - 5 = 3, and
  // dropping the separator leaves "/a".
  const size_t dir_length = path.size() - FileNamePart(path).size();
  if (dir_length == 0) return ".";
  // The root keeps its separator; elsewhere the separator goes.
  return std::string(path.substr(0, dir_length == 1 ? 1 : dir_length - 1));
}

std::string JoinPath(std::string_view dir, std::string_view name, std::string_view default_dir) {
  if (!default_dir.empty()) return EnsureTrailingSeparator(default_dir) + FileNamePart(name);
  if (dir.empty() || IsAbsolutePath(name)) return std::string(name);
  return EnsureTrailingSeparator(dir) + std::string(name);
}

std::string ShortenProgramPath(std::string_view path, std::string_view program_dir) {
  // With the trailing separators gone, "/opt/corv/" and "/opt/corv" behave alike, and the
  // separator check below can look at the first character after the prefix.
  const std::string_view dir = WithoutTrailingSeparators(program_dir);
  if (program_dir.empty() || !StartsWithDirectory(path, dir)) return std::string(path);
  std::string_view rest = path.substr(dir.size());
  if (rest.empty() || !IsPathSeparator(rest[0])) return std::string(path);  // "/opt/corv2"
  while (!rest.empty() && IsPathSeparator(rest[0])) rest.remove_prefix(1);
  if (rest.empty()) return std::string(path);  // the directory itself
  return ".\\" + WithForwardSlashes(rest);
}

std::string ExpandProgramPath(std::string_view path, std::string_view program_dir) {
  const bool short_form = path.size() >= 2 && path[0] == '.' && IsPathSeparator(path[1]);
  if (!short_form || program_dir.empty()) return std::string(path);
  return EnsureTrailingSeparator(program_dir) + WithForwardSlashes(path.substr(2));
}

std::string ToNativePath(std::string_view path) {
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') path.remove_prefix(2);
  return WithForwardSlashes(path);
}

std::string ReplaceExtension3(std::string_view path, std::string_view extension) {
  const size_t name_start = path.size() - FileNamePart(path).size();
  size_t found = 0;
  // Only the file part is searched, so the cut never reaches into the folder. "/d/RUN.CHR" has
  // name_start 3 and start 4: the first 7 bytes, "/d/RUN.", are kept.
  const size_t start = StartOfLastCharacters(path.substr(name_start), 3, found);
  if (found < 3) return std::string(path) + "." + std::string(extension);
  return std::string(path.substr(0, name_start + start)) + std::string(extension);
}

}  // namespace corv
