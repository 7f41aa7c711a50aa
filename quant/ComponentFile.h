#pragma once
// The component file (.CPT): a tagged text file of TYPE "COMPONENT" followed
// by one line per table row, in table order, of 40 comma-separated fields:
//
//   1 number, 2 name, 3 window start, 4 window end, 5 istd amount, 6 units,
//   7 calibration file, 8 peak rule, 9 multiplier, 10 measure by, 11 istd peak,
//   12 expected, 13 ref peak, 14-16 measure alarm, low, high, 17-19 area
//   alarm, low, high, 20 sound, 21 relay, 22 relay number, 23 print,
//   24 command, 25 command text, 26 time slice, 27-29 signal alarm, low, high,
//   30 check during run, 31-38 Calc1-8, 39-40 text calculations 1-2.
//
// Reals are written with fixed decimals (%.2f, istd amount %.3f, multiplier
// %.8f) whatever the locale. In every text a comma is written as '_' and an
// empty text as "*"; on reading, a field starting with "*" is empty and only
// the calculation texts turn '_' back into ','. Each line is written with
// "\r\n" through the text-mode file, so it ends CR CR LF on disk as files of
// earlier installations do.
//
// The same table can follow the points of a chromatogram file: a
// "<TYPE>=COMPONENT" line and the row lines, read from and appended to that
// open file.

#include <functional>
#include <string>
#include <string_view>

#include "core/Channel.h"

namespace corv {

class Host;
class InputFile;
class OutputFile;
struct ChromatogramHooks;

inline constexpr std::string_view kComponentFileType = "COMPONENT";
inline constexpr int kComponentFields = 40;
// A line with fewer fields cannot be read.
inline constexpr int kComponentMinimumFields = 7;
// Bytes of a line that are looked at. A line is always consumed whole; this
// is room for every field at its longest (ten 500-unit calculation texts,
// reals of 300 digits), so that every row written reads back.
inline constexpr size_t kComponentLineLimit = 64 * 1024;

// The calibration file of each row (read after the table, written after
// it); the path is the component file's, whose directory holds them. Empty
// functions do nothing.
struct CalibrationFileHooks {
  std::function<void(ComponentEntry& row, const std::string& component_path)> read;
  std::function<bool(const ComponentEntry& row, const std::string& component_path)> write;
};

// Fills `row` from a body line (its line end may still be there), field by
// field, stopping at the first field that does not convert: an integer or
// real that does not start the field, an integer beyond 32 bits, or an
// empty text. Fields not reached
// keep the values `row` had. Texts are cut to their field sizes. Returns the
// number of fields converted.
int ParseComponentLine(std::string_view line, ComponentEntry& row);

// The body line of `row`, ending "\r\n". A text is cut at its first CR or LF
// so that the row stays one line (reading ends calculation texts there too).
std::string FormatComponentLine(const ComponentEntry& row);

// Loads the table of `path` into the channel, replacing it; returns the rows
// read. With `open_file`, reads the table that stands at the file position
// instead (a component section of a chromatogram file): its tagged block,
// when there is one, must be of TYPE "COMPONENT", and the file is left at the
// line that ended the table, in the mode it had.
// Failures: "File %s not found" when the file cannot be opened, "File %s not
// correct type", "Can't read components in %s" for a line with fewer than
// seven fields (the rows before it stay), "Out of memory" (the rows read so
// far stay). `out_of_memory`, when given, tells that case apart.
int ReadComponentFile(const std::string& path, Channel& channel, InputFile* open_file, Host& host,
                      const CalibrationFileHooks* calibration = nullptr,
                      bool* out_of_memory = nullptr);

// Writes the table to `path`: a new file in place of the old one, or, with
// `append`, a component section added to the end of the existing file. Then
// the calibration file of every row that names one. Write failures are shown
// with the file name; the previous file stays.
bool WriteComponentFile(const std::string& path, const Channel& channel, bool append, Host& host,
                        const CalibrationFileHooks* calibration = nullptr);

// Appends the table as a component section to an open text-mode file. False
// when a write failed; the owner of the file reports it.
bool WriteComponentSection(OutputFile& file, const Channel& channel);

// Plugs the component section into the chromatogram reader and writer (LOAD
// and SAVE CALIBRATION WITH DATA). `host` and `calibration` must outlive the
// hooks. Only running out of memory fails a chromatogram load: a section that
// cannot be read shows its notice and the load goes on.
void InstallComponentSectionHooks(ChromatogramHooks& hooks, Host& host,
                                  const CalibrationFileHooks* calibration = nullptr);

}  // namespace corv
