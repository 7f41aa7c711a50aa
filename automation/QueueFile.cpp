/*
 * Turns an autosampler queue file into rows and settings and back again. Reading takes the tagged
 * header first, then the settings, then one row per body line, and finally asks the control file
 * each row names for its data file name, which replaces the one in the queue line. Writing checks
 * that every name can be read back before it opens the file, then writes header, settings and rows
 * through one writer and commits last. Reader and writer share the same character and length
 * rules, so a change to one must be made in the other.
 */
#include "automation/QueueFile.h"

#include <new>

#include "automation/QueueTexts.h"
#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/TaggedFile.h"
#include "core/Text.h"
#include "platform/Host.h"

namespace corv {

namespace {

// Room for two full fields, the comma and a CR CR LF ending; a longer line
// cannot be a row and fails on its first field anyway.
constexpr size_t kQueueLineLimit = 2 * kQueueFieldMax + 8;
// A control file's lines: its longest values (comments, formulas) fit.
constexpr size_t kControlLineLimit = 20'000;
constexpr std::string_view kChannelOneFile = "<CHANNEL 1 FILE>=";

// Scanning a row and checking a name before a save both use this test, so a name accepted for
// writing is not cut short on reading. The comma is excluded because it separates the two fields;
// spaces are allowed.
bool IsFieldChar(char c) {
  return c >= 0x20 && c <= 0x7e && c != ',';
}

// A field at `pos`: false when it is empty or longer than the bound.
bool ScanField(std::string_view line, size_t& pos, std::string& field) {
  // The loop may step one character past the bound, which is how a field that is too long is told
  // from one that just fits: 256 characters followed by a comma stop at 256 and pass, while a
  // 257th makes the distance 257 and fails.
  const size_t start = pos;
  while (pos < line.size() && IsFieldChar(line[pos]) && pos - start <= kQueueFieldMax) ++pos;
  if (pos - start > kQueueFieldMax) return false;
  field.assign(line.substr(start, pos - start));
  return !field.empty();
}

// A value that does not parse as a number gives the fallback, so a damaged setting does not stop
// the queue from loading.
int32_t IntValue(TaggedList& list, std::string_view key, int32_t fallback) {
  const std::string text = list.Take(key);
  int32_t value = 0;
  return ParseLeadingInt32(text, value) ? value : fallback;
}

// The settings the file keeps, in file order.
void ReadSettings(TaggedList& list, QueueSettings& s) {
  s.restart = IntValue(list, "RESTART", 0) != 0;
  // Rows count from 1, hence the fallback of 1 here where the other settings fall back to 0.
  s.first_row = IntValue(list, "FIRST", 1);
  s.last_row = IntValue(list, "LAST", 0);
  s.delay = IntValue(list, "DELAY", 0);
  s.repeat = IntValue(list, "REPEAT", 0);
  s.mark_interval = IntValue(list, "MARK INTERVAL", 0);
}

// A bad line as a message may show it: its printable ASCII, the rest as
// "?", cut to the length a row could have.
std::string PrintablePart(std::string_view line) {
  // Works byte by byte, so a character stored in several bytes shows as several question marks.
  // The line end is trimmed first, otherwise it would show as question marks too.
  std::string out;
  for (char c : TrimLineEnd(line).substr(0, kQueueLineLimit))
    out += c >= 0x20 && c <= 0x7e ? c : '?';
  return out;
}

std::string IntText(int64_t value) {
  std::string out;
  AppendInt(out, value);
  return out;
}

}  // namespace

// Text after the second field is ignored: "A.CON,B.CHR,x" gives A.CON and B.CHR. A line end is no
// field character, so the line may be passed with or without it.
std::optional<QueueEntry> ParseQueueLine(std::string_view line) {
  size_t pos = 0;
  std::string control;
  if (!ScanField(line, pos, control)) return std::nullopt;
  if (pos >= line.size() || line[pos] != ',') return std::nullopt;
  ++pos;
  std::string data;
  // An absent data name is accepted, as in "A.CON,": the scan is skipped when no field character
  // follows the comma. Once a name has begun, only its length can make the line fail.
  if (pos < line.size() && IsFieldChar(line[pos]) && !ScanField(line, pos, data))
    return std::nullopt;
  QueueEntry entry;
  if (control != "*") entry.control_file = control;
  entry.data_file = data;
  return entry;
}

bool QueueNameKeepable(std::string_view name) {
  if (name.size() > kQueueFieldMax) return false;
  for (char c : name)
    if (!IsFieldChar(c)) return false;
  return true;
}

// Within a row the control file is checked before the data file, so the control file's name is the
// one reported when both are refused. Empty names pass.
UnkeepableName FirstUnkeepableName(const std::vector<QueueEntry>& entries) {
  for (size_t i = 0; i < entries.size(); ++i)
    for (const std::string_view name : {entries[i].control_file.str(), entries[i].data_file.str()})
      if (!QueueNameKeepable(name)) return {static_cast<int>(i + 1), std::string(name)};
  return {};
}

std::string FormatQueueLine(const QueueEntry& entry) {
  const std::string_view control =
      entry.control_file.empty() ? std::string_view("*") : entry.control_file.str();
  std::string line;
  // The bound of the loop below leaves out the last two characters, which are the row's own CR LF;
  // without that the ending would turn into spaces.
  line.append(control).append(",").append(entry.data_file.str()).append("\r\n");
  // A line break in a name would end the row early and start another.
  for (size_t i = 0; i + 2 < line.size(); ++i)
    if (line[i] == '\r' || line[i] == '\n') line[i] = ' ';
  return line;
}

namespace {

// The value of the first line of `control_path` that begins with `prefix`
// (and is not blank, when `skip_blank`).
std::optional<std::string> FirstValue(const std::string& control_path, std::string_view prefix,
                                      bool skip_blank) {
  InputFile file;
  if (!file.Open(ToNativePath(control_path), true)) return std::nullopt;
  std::string line;
  while (file.ReadLine(line, kControlLineLimit)) {
    // The prefix includes the closing ">=", so whatever follows it is the value.
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string_view value = TrimLineEnd(std::string_view(line).substr(prefix.size()));
    // With skip_blank a value of spaces only is passed over and the search goes on. The value
    // returned keeps its spaces; just the line end is removed.
    if (!skip_blank || !TrimSpaces(value).empty()) return std::string(value);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ControlFileDataName(const std::string& control_path) {
  return FirstValue(control_path, kChannelOneFile, true);
}

// A blank sample name counts as an answer: the result is then an empty string, not nullopt, and
// later lines are not searched.
std::optional<std::string> ControlFileSampleName(const std::string& control_path) {
  return FirstValue(control_path, "<CHANNEL 1 SAMPLE>=", false);
}

QueueFileRead ReadQueueFile(const std::string& path, std::vector<QueueEntry>& entries,
                            QueueSettings& settings, Host& host) {
  queue_text::RegisterQueueTexts();
  QueueFileRead read;
  InputFile file;
  if (!file.Open(ToNativePath(path), true)) {
    ReportOpenError(host, file.error(), path,
                    Message(msg::kFileNotFound, {std::string_view(path)}));
    return read;
  }
  TaggedList list;
  const int header = ReadTaggedHeader(file, path, kQueueFileType, false, list, host);
  if (header != kTaggedRead) return read;
  // Settings are replaced as soon as the header has been accepted, before any row is read, so they
  // hold the file's values even when a later row is bad.
  ReadSettings(list, settings);
  std::vector<QueueEntry> rows;
  read.complete = true;
  try {
    std::string line;
    while (file.ReadLine(line, kQueueLineLimit)) {
      // A blank line or one starting with a control character ends the rows normally and leaves
      // the read complete. The cast matters where char is signed: a byte of 0x80 or above would be
      // negative and pass for a control character, ending the list without a notice instead of
      // being reported as a bad row.
      if (line.empty() || static_cast<unsigned char>(line[0]) < 0x20) break;
      std::optional<QueueEntry> row = ParseQueueLine(line);
      if (!row) {
        read.complete = false;
        // Rows holds the good rows so far, so after three of them the bad line is row 4.
        read.bad_row = static_cast<int>(rows.size()) + 1;
        read.bad_text = PrintablePart(line);
        ShowFileNotice(host, Message(queue_text::kCantRead, {std::string_view(path)}) + "\n" +
                                 Message(queue_text::kUnreadableRow,
                                         {int64_t{read.bad_row}, std::string_view(read.bad_text)}));
        break;
      }
      rows.push_back(std::move(*row));
    }
    // Runs after a bad line as well, since the break above leaves just the reading loop; the rows
    // kept get their names in the same way. When the control file gives no name, the one from the
    // queue line stays.
    for (QueueEntry& row : rows) {
      if (row.control_file.empty()) continue;
      if (auto name = ControlFileDataName(row.control_file.str())) row.data_file = *name;
    }
  } catch (const std::bad_alloc&) {
    host.Warn(Message(msg::kOutOfMemory));
    read = {};
  }
  entries = std::move(rows);
  return read;
}

bool LoadQueueFile(const std::string& path, std::vector<QueueEntry>& entries,
                   QueueSettings& settings, Host& host) {
  return ReadQueueFile(path, entries, settings, host).complete;
}

bool SaveQueueFile(const std::string& path, const std::vector<QueueEntry>& entries,
                   const QueueSettings& settings, Host& host) {
  queue_text::RegisterQueueTexts();
  // Must come before the file is opened, so that a refused queue leaves the disk untouched.
  if (const UnkeepableName bad = FirstUnkeepableName(entries); bad.row > 0) {
    host.Warn(Message(queue_text::kUnwritableName, {int64_t{bad.row}, std::string_view(bad.name)}));
    return false;
  }
  host.Trace("Saving autosampler queue " + path + "...");
  OutputFile file;
  if (!file.Open(ToNativePath(path), "wt")) {
    ReportWriteError(host, file.error(), path);
    return false;
  }
  TaggedWriter writer(file, path, false, host);
  bool ok = writer.WriteType(kQueueFileType) &&
            writer.WriteValue("RESTART", IntText(settings.restart ? 1 : 0)) &&
            writer.WriteValue("FIRST", IntText(settings.first_row)) &&
            writer.WriteValue("LAST", IntText(settings.last_row)) &&
            writer.WriteValue("DELAY", IntText(settings.delay)) &&
            writer.WriteValue("REPEAT", IntText(settings.repeat)) &&
            writer.WriteValue("MARK INTERVAL", IntText(settings.mark_interval));
  // The first failed write clears ok, which ends the loop and keeps Commit from being reached.
  for (auto row = entries.begin(); ok && row != entries.end(); ++row)
    ok = writer.WriteBody(FormatQueueLine(*row));
  if (!ok || !writer.Commit()) return false;
  host.Trace("..saved");
  return true;
}

}  // namespace corv
