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
  // One value per kPeakColumns entry; a field the line lacks is NULL.
  std::vector<std::array<SqlValue, kPeakColumnCount>> peaks;
};

// A results file larger than this is not one.
inline constexpr int64_t kMaxResultsFileBytes = int64_t{64} << 20;

enum class ResultsReadStatus { Read, NotOpened, TooLarge };

// Reads the results file at `path`. The header is read as the results file
// writes it: twenty lines, then an empty line. A file whose 21st line holds
// text instead has a comments line before the QC batch, and is read so.
// Peak lines follow the "<PEAKS>" line, up to the first line of two
// characters or less; a file without that line gives no peaks. `error` is
// the system's error number when the file did not open.
ResultsReadStatus ReadResultsRows(const std::string& path, ResultsRows& rows, int* error = nullptr);

// The same over lines already read (without their line ends); `folder` is
// the results file's folder for the data-file rule.
ResultsRows ParseResultsLines(const std::vector<std::string>& lines, std::string_view folder);

// One peak line split at its commas into the values of kPeakColumns: texts
// without the double quotes at their ends, numbers read as the platform's
// text-to-number conversion reads them (0 for a field that is not one).
std::array<SqlValue, kPeakColumnCount> ParsePeakLine(std::string_view line);

}  // namespace corv
