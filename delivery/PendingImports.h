#pragma once
// Results files that were fetched (by a receive pass or a direct copy) but
// could not be loaded into the results database, because it was away or
// refused the import for a while. They wait in "DBPENDING.TXT" beside the
// FTP send queue and are loaded by the next receive pass or by
// `corvantile-cli db import --pending`; the local copy being up to date
// means no later pass would fetch, and so load, them again.
//
// The file: the kind line "<TYPE>=PENDING IMPORTS", then one line per file,
// the source, a tab and the local path (a backslash, tab, CR or LF in them
// written as \\, \t, \r, \n), CR LF line ends. Every change takes a lock
// file beside the list and replaces the list atomically, so two processes
// (the desktop program and a timer's `ftp receive`) never lose a line or
// load one file twice.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corv {

inline constexpr std::string_view kPendingImportsFileName = "DBPENDING.TXT";

struct PendingImport {
  std::string path;
  std::string source;
  bool operator==(const PendingImport&) const = default;
};

// The list that belongs beside the send queue at `queue_path`.
std::string PendingImportsBeside(const std::string& queue_path);

// The list's text and back; lines that are not entries are skipped, and a
// text without the kind line holds none.
std::string FormatPendingImports(const std::vector<PendingImport>& files);
std::vector<PendingImport> ParsePendingImports(std::string_view text);

// The files on the list at `list_path` (none when it is missing).
std::vector<PendingImport> ReadPendingImports(const std::string& list_path);

// Puts `file` on the list unless it is there already. False when the list
// could not be written (it is then as it was).
bool AddPendingImport(const std::string& list_path, const PendingImport& file);

// Takes every entry for the local file `path` off the list (a file loaded
// by other means, such as `db import`). False when the list could not be
// written.
bool RemovePendingImport(const std::string& list_path, const std::string& path);

// What loading one file answers: true when the database has it.
using ImportResults = std::function<bool(const std::string& path, const std::string& source)>;

enum class ReceivedImport { Imported, Pending, Refused };

// Loads a fetched results file with `import`. When that fails and the file
// is a whole results file (so the database, not the file, was at fault), it
// goes on the list; a file that is none is Refused and not kept, since
// loading the same bytes again would fail again. Unless Imported, `notice`
// gets what to tell the user.
ReceivedImport ImportOrKeepPending(const std::string& list_path, const PendingImport& file,
                                   const ImportResults& import, std::string* notice = nullptr);

// Loads the files on the list in order, holding the list's lock all along.
// A file that was loaded, has gone or is no whole results file leaves the
// list; the others stay. Answers how many stay; when any do, `notice` gets
// what to tell the user.
size_t RetryPendingImports(const std::string& list_path, const ImportResults& import,
                           std::string* notice = nullptr);

}  // namespace corv
