#pragma once
// The autosampler queue file (.QUE): a tagged text file of TYPE
// "AUTOSAMPLER" with the settings kept in the file, in this order:
//
//   <TYPE>=AUTOSAMPLER
//   <RESTART>=0
//   <FIRST>=1
//   <LAST>=0
//   <DELAY>=100
//   <REPEAT>=0
//   <MARK INTERVAL>=5
//   GAS1.CON,GAS1.CHR
//   *,BLANK.CHR
//
// then one body line per row: the control file ("*" for none), a comma and
// the data file name. Body lines are written "...\r\n" through the text-mode
// file, so that they end CR CR LF on disk as earlier installations' files
// do; the reader takes either ending.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/AutosamplerQueue.h"

namespace corv {

class Host;

inline constexpr std::string_view kQueueFileType = "AUTOSAMPLER";
inline constexpr std::string_view kDefaultQueueFile = "AUTO.QUE";
// Longest field of a body line, in characters.
inline constexpr size_t kQueueFieldMax = 256;

// The row a body line gives: two fields of printable ASCII other than the
// comma (each stops at the first other character, at most 256 of them)
// joined by a comma; "*" for the control file means none. A line with a
// control field and a comma but no data file name gives a row without one,
// as the writer writes such a row. Nothing when the line has no control
// field, no comma after it or a field longer than 256.
std::optional<QueueEntry> ParseQueueLine(std::string_view line);

// Whether a control or data file name reads back from a body line as it
// was written: at most 256 characters, printable ASCII other than the comma.
bool QueueNameKeepable(std::string_view name);

// The first row (1-based) with a name that QueueNameKeepable refuses, and
// that name; row 0 when every row can be written.
struct UnkeepableName {
  int row = 0;
  std::string name;
};
UnkeepableName FirstUnkeepableName(const std::vector<QueueEntry>& entries);

// The body line of a row, ending "\r\n".
std::string FormatQueueLine(const QueueEntry& entry);

// The data file name a control file gives its channel 1: the value of its
// first non-empty "<CHANNEL 1 FILE>=" line; nothing when there is none or
// the file cannot be read.
std::optional<std::string> ControlFileDataName(const std::string& control_path);
// The sample name a control file gives its channel 1: the value of its
// first "<CHANNEL 1 SAMPLE>=" line; nothing when there is none or the file
// cannot be read.
std::optional<std::string> ControlFileSampleName(const std::string& control_path);

// What reading a queue file came to.
struct QueueFileRead {
  // The whole file was read.
  bool complete = false;
  // A body line could not be read: the rows before it were kept, and this
  // is the row that line would have been (1-based), with its text as far as
  // it is printable.
  int bad_row = 0;
  std::string bad_text;
  // Rows that can run: the whole file, or the rows before a bad body line.
  bool usable() const { return complete || bad_row > 0; }
};

// Reads `path`: the file's settings into `settings` (a missing or bad value
// counts as 0, FIRST as 1) and its rows into `entries`, each row naming a
// control file taking its data file name from that file. False after the
// notice when the file cannot be opened ("File %s not found"), is of another
// kind ("File %s not correct type"), has a body line that cannot be read
// ("Can't read autosampler information in %s" with the row and its text:
// the rows before it stay) or
// memory runs out ("Out of memory"). The switches not kept in the file
// (remote start, reprocessing, pause) are left as they are.
QueueFileRead ReadQueueFile(const std::string& path, std::vector<QueueEntry>& entries,
                            QueueSettings& settings, Host& host);
// ReadQueueFile, true when the whole file was read.
bool LoadQueueFile(const std::string& path, std::vector<QueueEntry>& entries,
                   QueueSettings& settings, Host& host);

// Writes the queue to `path` through a temporary file. False after the
// write-error notice; the previous file stays. A queue with a name the
// reader could not take back is refused with a warning naming the row and
// the name, and nothing is written: the saved queue would load short.
bool SaveQueueFile(const std::string& path, const std::vector<QueueEntry>& entries,
                   const QueueSettings& settings, Host& host);

}  // namespace corv
