#pragma once
// The event file (.EVT): a tagged text file of TYPE "EVENT" with no other
// tagged lines, followed by one line per table row in table order, e.g.
//
//   A ON AT 500
//   PEAK SENSITIVITY 80.000000 AT 1200
//   DOS COMMAND "/opt/lab/notify.sh" AT 2000
//   SOUND AT 2500,done.wav
//   AUTOSAMPLER CONTROL "INJECT\nWAIT 10" AT 3000
//
// The last number of every line is the time in milli-minutes. Each body line
// is written with "\r\n" through the text-mode file, so it ends CR CR LF on
// disk as files of earlier installations do; readers accept either ending.
// Numbers are written and read the same way whatever the user's locale.

#include <optional>
#include <string>
#include <string_view>

#include "core/Channel.h"
#include "core/EventEntry.h"

namespace corv {

class Host;

// Longest body line read, in UTF-16 units; the rest of a longer line is
// dropped. Room for a text of full length (1999 units) with its keywords and
// time, so that every row written reads back.
inline constexpr size_t kEventLineMax = decltype(EventEntry::text)::kCapacity + 64;

// The row a body line describes, or nothing when the line matches no format.
// Formats are tried in a fixed order and the first whose fields all convert
// wins; keywords are upper case as written, a blank in a format matches any
// run of white space (also none), text after the last field is ignored.
// - Relay lines with a letter outside A..H match nothing.
// - Quoted texts (command, autosampler script) run to the next double quote;
//   in a script each backslash and "n" becomes CR LF.
// - A SOUND line needs only its time; the file name is the text after the
//   comma up to the first blank.
// - A number outside its field's range (32 bits) converts nothing, so its
//   line matches no format.
std::optional<EventEntry> ParseEventLine(std::string_view line);

// The body line of `row`, ending "\r\n"; empty for kinds outside 0..42. A
// script's line breaks are written as backslash and "n"; line breaks in a
// command or sound name become blanks so that the row stays one line.
std::string FormatEventLine(const EventEntry& row);

// Reads the file `event_file` (joined to `data_dir`) into the channel's
// table. False, with the table untouched, when `event_file` is empty, when
// the file cannot be opened (notice 137) or is not an event file (notice
// 138). Unknown lines are skipped. When memory runs out, "Out of memory" is
// shown, the rows read so far stay and the result is false.
bool ReadEventFile(Channel& channel, const std::string& data_dir, Host& host);

// Writes the channel's table to `path`. Any failure is shown as a file
// notice, the previous file at `path` stays, and the result is false.
bool WriteEventFile(const Channel& channel, const std::string& path, Host& host);

// After a control file load: every channel reads its event file, and a
// channel whose file cannot be read is left with an empty table.
void ReadAllEventFiles(ChannelTable& channels, const std::string& data_dir, Host& host);

}  // namespace corv
