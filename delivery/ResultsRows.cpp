#include "delivery/ResultsRows.h"

#include <algorithm>

#include "core/FileIO.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/Text.h"

namespace corv {

const std::array<ResultsColumn, kHeaderColumnCount> kHeaderColumns = {{
    {"Lab Name", SqlKind::Text},     {"Client", SqlKind::Text},
    {"Client ID", SqlKind::Text},    {"Collection Date", SqlKind::Text},
    {"Holding Time", SqlKind::Text}, {"Analysis Date", SqlKind::Text},
    {"Method", SqlKind::Text},       {"Lab ID", SqlKind::Text},
    {"Description", SqlKind::Text},  {"Column", SqlKind::Text},
    {"Carrier", SqlKind::Text},      {"Temperature", SqlKind::Text},
    {"Events", SqlKind::Text},       {"Components", SqlKind::Text},
    {"Integration", SqlKind::Text},  {"Control File", SqlKind::Text},
    {"Data File", SqlKind::Text},    {"Sample", SqlKind::Text},
    {"Operator", SqlKind::Text},     {"Comments", SqlKind::Text},
    {"QC Batch", SqlKind::Text},
}};

const std::array<ResultsColumn, kPeakColumnCount> kPeakColumns = {{
    {"Component", SqlKind::Text},
    {"Number", SqlKind::Integer},
    {"Retention", SqlKind::Real},
    {"Height", SqlKind::Real},
    {"Area", SqlKind::Real},
    {"Area Pct", SqlKind::Real},
    {"External", SqlKind::Real},
    {"Norm Area Pct", SqlKind::Real},
    {"Internal", SqlKind::Real},
    {"Units", SqlKind::Text},
    {"Internal WO", SqlKind::Real},
    {"Area uV", SqlKind::Real},
    {"Type", SqlKind::Text},
    {"Shift", SqlKind::Real},
    {"RSD", SqlKind::Real},
    {"TPM", SqlKind::Real},
    {"Cap Factor", SqlKind::Real},
    {"Asym 5", SqlKind::Real},
    {"Asym 10", SqlKind::Real},
    {"Width", SqlKind::Real},
    {"Width 50", SqlKind::Real},
    {"Temperature", SqlKind::Real},
    {"Resolution", SqlKind::Real},
    {"Alarm", SqlKind::Text},
    {"High", SqlKind::Real},
    {"Trailing 5", SqlKind::Real, true},
    {"Trailing 10", SqlKind::Real, true},
    {"Calc 1", SqlKind::Real, true},
    {"Calc 2", SqlKind::Real, true},
    {"Calc 3", SqlKind::Real, true},
    {"Calc 4", SqlKind::Real, true},
    {"Calc 5", SqlKind::Real, true},
    {"Calc 6", SqlKind::Real, true},
    {"Calc 7", SqlKind::Real, true},
    {"Calc 8", SqlKind::Real, true},
}};

namespace {

constexpr std::string_view kPeaksMarker = "<PEAKS>";
constexpr size_t kDataFileLine = 16;  // 0-based: header line 17
constexpr size_t kCommentsColumn = 19;
constexpr size_t kQcBatchColumn = 20;
// A line is kept up to this many bytes; the rest of a longer one is dropped.
constexpr size_t kMaxLineBytes = 64 << 10;

// Texts go to the database as valid UTF-8 (a server refuses anything else)
// and cut to what a text column holds.
std::string ColumnText(std::string_view text) {
  const std::string valid = SanitizeUtf8(text);
  return std::string(CutToUtf16Units(valid, kResultsTextLimit));
}

std::string WithoutQuotes(std::string_view field) {
  if (!field.empty() && field.front() == '"') field.remove_prefix(1);
  if (!field.empty() && field.back() == '"') field.remove_suffix(1);
  return ColumnText(field);
}

SqlValue FieldValue(SqlKind kind, std::string_view field) {
  switch (kind) {
    case SqlKind::Text:
      return WithoutQuotes(field);
    case SqlKind::Integer: {
      int32_t value = 0;
      if (!ParseLeadingInt32(field, value)) value = 0;
      return int64_t{value};
    }
    case SqlKind::Real: {
      double value = 0;
      if (!ParseLeadingReal(field, value)) value = 0;
      return value;
    }
  }
  return {};
}

// The folder of the results file joined with the file part of the data
// file's name; a results file named without a folder gives the name alone.
std::string DataFile(std::string_view folder, std::string_view line) {
  const std::string name = FileNamePart(line);
  return folder.empty() ? name : JoinPath(folder, name);
}

bool HasFolder(std::string_view path) {
  return std::any_of(path.begin(), path.end(), IsPathSeparator);
}

}  // namespace

std::array<SqlValue, kPeakColumnCount> ParsePeakLine(std::string_view line) {
  std::array<SqlValue, kPeakColumnCount> values;
  size_t k = 0;
  while (k < kPeakColumnCount) {
    const size_t comma = line.find(',');
    values[k] = FieldValue(kPeakColumns[k].kind, line.substr(0, comma));
    ++k;
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  return values;
}

ResultsRows ParseResultsLines(const std::vector<std::string>& lines, std::string_view folder) {
  ResultsRows rows;
  const auto line = [&lines](size_t i) -> std::string_view {
    return i < lines.size() ? std::string_view(lines[i]) : std::string_view();
  };
  // Twenty lines as the results file writes them; a 21st line with text in
  // it means the file carries a comments line before the QC batch.
  const std::string_view line21 = line(20);
  const bool with_comments = !line21.empty() && line21 != kPeaksMarker;
  const size_t header_lines = with_comments ? 21 : 20;
  for (size_t i = 0; i < 19; ++i) rows.header[i] = ColumnText(line(i));
  rows.header[kDataFileLine] = ColumnText(DataFile(folder, line(kDataFileLine)));
  if (with_comments) {
    rows.header[kCommentsColumn] = ColumnText(line(19));
    rows.header[kQcBatchColumn] = ColumnText(line21);
  } else {
    rows.header[kQcBatchColumn] = ColumnText(line(19));
  }

  size_t i = header_lines;
  while (i < lines.size() && lines[i] != kPeaksMarker) ++i;
  for (++i; i < lines.size() && lines[i].size() > 2; ++i)
    rows.peaks.push_back(ParsePeakLine(lines[i]));
  return rows;
}

ResultsReadStatus ReadResultsRows(const std::string& path, ResultsRows& rows, int* error) {
  InputFile file;
  if (!file.Open(ToNativePath(path), true)) {
    if (error) *error = file.error();
    return ResultsReadStatus::NotOpened;
  }
  if (file.Size() > kMaxResultsFileBytes) return ResultsReadStatus::TooLarge;
  std::vector<std::string> lines;
  std::string text;
  int64_t bytes = 0;
  while (file.ReadLine(text, kMaxLineBytes)) {
    bytes += static_cast<int64_t>(text.size());
    // A file that grows while it is read stops at the size it had.
    if (bytes > kMaxResultsFileBytes) return ResultsReadStatus::TooLarge;
    lines.emplace_back(TrimLineEnd(text));
  }
  rows = ParseResultsLines(lines, HasFolder(path) ? FolderPart(path) : std::string());
  return ResultsReadStatus::Read;
}

}  // namespace corv
