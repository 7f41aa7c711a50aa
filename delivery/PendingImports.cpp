/*
 * Keeps a list of received results files that could not be imported yet, and tries them again
 * later. ImportOrKeepPending tries a file at once and lists it if the import fails although the
 * file reads as results; RetryPendingImports goes through the list and writes back what still
 * waits. Each change reads the list, alters it and replaces it whole under one lock, so that an
 * entry added by another process in between is not lost. A list that cannot be read stops the
 * change instead of being overwritten.
 */
#include "delivery/PendingImports.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "delivery/ResultsDatabase.h"
#include "delivery/ResultsRows.h"

namespace corv {

namespace {

constexpr std::string_view kKindLine = "<TYPE>=PENDING IMPORTS";
constexpr size_t kMaxEntries = 100000;
// A list beyond this is not one this system wrote.
constexpr int64_t kMaxListBytes = int64_t{64} << 20;

// Every change renames a new list over the old one: the lock is on the
// file beside it.
LockFile ListLock(const std::string& list_path) {
  return LockFile(list_path + ".lock");
}

// The tab parts the two fields and the line feed ends an entry, so neither may stand in a field.
// The backslash is doubled as well: without that, "C:\temp" would come back with a tab in it.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Unescaped(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    // A character other than t, r or n after a backslash stands for itself, which turns a doubled
    // backslash back into one.
    out += next == 't' ? '\t' : next == 'r' ? '\r' : next == 'n' ? '\n' : next;
  }
  return out;
}

std::string_view NextLine(std::string_view& text) {
  const size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

// False when the list is there but cannot be read: it must then not be
// replaced by one that lacks its entries.
bool ReadList(const std::string& path, std::vector<PendingImport>& files) {
  files.clear();
  InputFile in;
  // A missing list is an empty one, so the first entry can create it.
  if (!in.Open(path, false)) return in.error() == ENOENT;
  const int64_t size = in.Size();
  if (size < 0 || size > kMaxListBytes) return false;
  std::string text(static_cast<size_t>(size), '\0');
  text.resize(in.Read(text.data(), text.size()));
  if (in.error() != 0) return false;
  files = ParsePendingImports(text);
  return true;
}

// Entries name their file absolutely: the desktop program and a timer's
// command may run in different folders.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  // The normal form is worked out from the text alone, so "a/../b.res" and "b.res" in one folder
  // become equal without the file having to exist.
  return ec ? path : absolute.lexically_normal().string();
}

bool WriteList(const std::string& path, const std::vector<PendingImport>& files) {
  OutputFile out;
  if (!out.Open(path, OutputFile::Mode::Replace, false)) return false;
  out.Write(FormatPendingImports(files));
  return out.Commit();
}

}  // namespace

std::string PendingImportsBeside(const std::string& queue_path) {
  const std::string name(kPendingImportsFileName);
  const bool has_folder = std::any_of(queue_path.begin(), queue_path.end(), IsPathSeparator);
  return has_folder ? JoinPath(FolderPart(queue_path), name) : name;
}

std::string FormatPendingImports(const std::vector<PendingImport>& files) {
  std::string text(kKindLine);
  text += "\r\n";
  for (const PendingImport& f : files) text += Escaped(f.source) + "\t" + Escaped(f.path) + "\r\n";
  return text;
}

std::vector<PendingImport> ParsePendingImports(std::string_view text) {
  std::vector<PendingImport> files;
  bool kind = false;
  while (!text.empty() && files.size() < kMaxEntries) {
    const std::string_view line = TrimLineEnd(NextLine(text));
    if (!kind) {
      // The first line must name the kind of list; with other text there, no entries are read.
      kind = line == kKindLine;
      if (!kind) return files;
      continue;
    }
    const size_t tab = line.find('\t');
    // An empty source is allowed, an empty path is not.
    if (tab == std::string_view::npos || tab + 1 == line.size()) continue;
    // The line holds the source, then the path; PendingImport takes them the other way round.
    files.push_back({Unescaped(line.substr(tab + 1)), Unescaped(line.substr(0, tab))});
  }
  return files;
}

std::vector<PendingImport> ReadPendingImports(const std::string& list_path) {
  if (!FileExists(list_path)) return {};
  const LockFile lock = ListLock(list_path);
  std::vector<PendingImport> files;
  ReadList(list_path, files);
  return files;
}

bool AddPendingImport(const std::string& list_path, const PendingImport& given) {
  const PendingImport file{Absolute(given.path), given.source};
  const LockFile lock = ListLock(list_path);
  std::vector<PendingImport> files;
  if (!lock.held() || !ReadList(list_path, files)) return false;
  // Already listed is success, and the list file is left untouched.
  if (std::find(files.begin(), files.end(), file) != files.end()) return true;
  files.push_back(file);
  return WriteList(list_path, files);
}

bool RemovePendingImport(const std::string& list_path, const std::string& given) {
  if (!FileExists(list_path)) return true;
  const std::string path = Absolute(given);
  const LockFile lock = ListLock(list_path);
  std::vector<PendingImport> files;
  if (!lock.held() || !ReadList(list_path, files)) return false;
  // Goes by path alone, so the entries for this file leave whatever their source.
  const auto gone = std::remove_if(files.begin(), files.end(),
                                   [&path](const PendingImport& f) { return f.path == path; });
  if (gone == files.end()) return true;
  files.erase(gone, files.end());
  return WriteList(list_path, files);
}

ReceivedImport ImportOrKeepPending(const std::string& list_path, const PendingImport& file,
                                   const ImportResults& import, std::string* notice) {
  RegisterResultsDatabaseTexts();
  if (import(file.path, file.source)) return ReceivedImport::Imported;
  ResultsRows rows;
  // The import failed. A file that reads as results is worth another try and waits; for one that
  // does not, trying again would not help, so it is refused and never listed.
  if (ReadResultsRows(file.path, rows) != ResultsReadStatus::Read) {
    if (notice) *notice = Message(msg::kReceivedNotResults, {file.path});
    return ReceivedImport::Refused;
  }
  const bool kept = AddPendingImport(list_path, file);
  if (notice)
    *notice =
        Message(kept ? msg::kImportPending : msg::kImportNotKept, {file.path, Absolute(list_path)});
  // Returned also when the entry could not be written; only the notice tells the two cases apart.
  return ReceivedImport::Pending;
}

size_t RetryPendingImports(const std::string& list_path, const ImportResults& import,
                           std::string* notice) {
  RegisterResultsDatabaseTexts();
  // No list, nothing waits: a pass leaves no lock file behind for nothing.
  if (!FileExists(list_path)) return 0;
  // Held until the new list is written, imports included, so an entry added meanwhile is not wiped
  // out. The import callback must therefore not change this list itself.
  const LockFile lock = ListLock(list_path);
  std::vector<PendingImport> files;
  if (!lock.held() || !ReadList(list_path, files)) {
    if (notice) *notice = Message(msg::kPendingListUnreadable, {Absolute(list_path)});
    return 0;
  }
  if (files.empty()) return 0;
  std::vector<PendingImport> kept;
  for (const PendingImport& f : files) {
    if (import(f.path, f.source)) continue;
    ResultsRows rows;
    // An entry whose import failed and whose file no longer reads as results is dropped from the
    // list.
    if (ReadResultsRows(f.path, rows) == ResultsReadStatus::Read) kept.push_back(f);
  }
  const bool written = kept.size() == files.size() || WriteList(list_path, kept);
  // If writing fails, the old list stays. Of 5 entries with 3 imported, 2 wait after a good write
  // but 5 after a failed one, and the next pass gives those 3 to the import again.
  const size_t waiting = written ? kept.size() : files.size();
  if (notice && waiting > 0)
    *notice =
        Message(msg::kImportsStillPending, {static_cast<int64_t>(waiting), Absolute(list_path)});
  return waiting;
}

}  // namespace corv
