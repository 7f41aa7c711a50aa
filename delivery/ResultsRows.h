#pragma once
// A results file (.RES) read as the rows the results database stores: one
// run row of header texts and one row per peak line. Reading needs no
// database, so the importer's parsing is tested and fuzzed on its own.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corv {

// What a column of the results database holds.
enum class SqlKind { Integer, Real, Text };

// A value bound into a statement; monostate is NULL.
using SqlValue = std::variant<std::monostate, int64_t, double, std::string>;

// The most UTF-16 units a text column holds; longer texts are cut.
inline constexpr size_t kResultsTextLimit = 255;

struct ResultsColumn {
  std::string_view name;
  SqlKind kind;
  bool optional = false;  // stored only when the table has it
};

// The run row's header columns after "ID" and "Collection Folder", in
// binding order ("Lab Name" to "QC Batch").
inline constexpr size_t kHeaderColumnCount = 21;
extern const std::array<ResultsColumn, kHeaderColumnCount> kHeaderColumns;

// The peak row's columns after "Chromatogram ID": field k of a peak line
// (1-based) goes to column k - 1.
inline constexpr size_t kPeakColumnCount = 35;
extern const std::array<ResultsColumn, kPeakColumnCount> kPeakColumns;

struct ResultsRows {
  // "Lab Name" .. "QC Batch"; "Data File" already joined to the results
  // file's folder.
  std::array<std::string, kHeaderColumnCount> header;
  // One value per kPeakColumns entry (every peak line is whole).
  std::vector<std::array<SqlValue, kPeakColumnCount>> peaks;
};

// What one results file may hold: a file beyond these is not one.
inline constexpr int64_t kMaxResultsFileBytes = int64_t{16} << 20;
inline constexpr size_t kMaxResultsLineBytes = size_t{64} << 10;
inline constexpr size_t kMaxResultsLines = 100000;
// The cells of one peak line of the unattended form: every results column
// that is not run-level, in column order.
inline constexpr size_t kPeakLineCells = 42;

enum class ResultsReadStatus { Read, NotOpened, TooLarge, NotResults };

// Why a file is not a whole results file: the 1-based line where that shows
// (0 for the file as a whole) and what is wrong there.
struct ResultsProblem {
  size_t line = 0;
  std::string what;
};

// One line of a results file without its line end, and whether it had one.
struct ResultsLine {
  std::string text;
  bool ended = true;
};

// Reads the results file at `path`. Only a whole results file is read: the
// twenty header lines as the results file writes them (the run's date and
// time in line 6, the integration parameters in line 15), then an empty
// line; a file whose 21st line holds text instead has a comments line
// before the QC batch, and then the empty line. Peak lines follow the
// "<PEAKS>" line, up to the first line of two characters or less; a file
// without that line gives no peaks. Every line ends with a line end (a file
// cut in the middle of a line is not whole), and every peak line splits into
// the 42 cells of the unattended form. NotResults with `problem` set
// otherwise; `error` is the system's error number when the file did not open.
ResultsReadStatus ReadResultsRows(const std::string& path, ResultsRows& rows, int* error = nullptr,
                                  ResultsProblem* problem = nullptr);

// The same over lines already read; `folder` is the results file's folder
// for the data-file rule. False with `problem` set for a file that is not a
// whole results file (`rows` is then unspecified).
bool ParseResultsLines(const std::vector<ResultsLine>& lines, std::string_view folder,
                       ResultsRows& rows, ResultsProblem& problem);

// One peak line into the values of kPeakColumns: texts without the double
// quotes at their ends, numbers read as the platform's text-to-number
// conversion reads them (0 for a field that is not one). The line is split
// into its 42 cells at the commas between them; a text cell may hold commas.
// A line written where the decimal separator is a comma ("1,500" for 1.5)
// is read as well when only one split gives 42 cells (or only one gives
// every column its built-in decimals). False, with the reason in `why`,
// when the line cannot be split so.
bool ParsePeakLine(std::string_view line, std::array<SqlValue, kPeakColumnCount>& values,
                   std::string* why = nullptr);

}  // namespace corv
