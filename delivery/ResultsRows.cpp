#include "delivery/ResultsRows.h"

#include <algorithm>

#include "core/FileIO.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "quant/ResultColumn.h"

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

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

constexpr std::string_view kPeaksMarker = "<PEAKS>";
constexpr size_t kDataFileLine = 16;  // 0-based: header line 17
constexpr size_t kCommentsColumn = 19;
constexpr size_t kQcBatchColumn = 20;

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

namespace {

// One comma-separated piece of a peak line; a quoted one is a whole text
// cell, quotes included.
struct Token {
  std::string_view text;
  bool quoted = false;
};

// Splits at the commas outside texts. A text runs from its opening quote to
// the next quote that a comma or the line's end follows (the writer does
// not escape quotes inside texts). False when a text has no such end.
bool Tokenize(std::string_view line, std::vector<Token>& tokens) {
  size_t at = 0;
  while (true) {
    if (tokens.size() > 2 * kPeakLineCells) return false;
    if (at < line.size() && line[at] == '"') {
      size_t end = at + 1;
      while (true) {
        end = line.find('"', end);
        if (end == std::string_view::npos) return false;
        if (end + 1 == line.size() || line[end + 1] == ',') break;
        ++end;
      }
      tokens.push_back({line.substr(at, end + 1 - at), true});
      at = end + 1;
    } else {
      const size_t comma = line.find(',', at);
      tokens.push_back({line.substr(at, comma == std::string_view::npos ? comma : comma - at)});
      at = comma == std::string_view::npos ? line.size() : comma;
    }
    if (at == line.size()) return true;
    ++at;  // the comma
  }
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// The whole part of a number as "%.*f" writes it: an optional minus, then
// 0 or digits without a leading zero.
bool IsWholePart(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  return AllDigits(text) && (text.size() == 1 || text.front() != '0');
}

struct CellKind {
  ColumnKind kind;
  int decimals;
};

const std::array<CellKind, kPeakLineCells>& PeakLineCells() {
  static const std::array<CellKind, kPeakLineCells> cells = [] {
    std::array<CellKind, kPeakLineCells> out{};
    size_t k = 0;
    for (const ResultColumn& c : ResultColumns())
      if (!c.run_level && k < out.size()) out[k++] = {c.kind, c.decimals};
    return out;
  }();
  return cells;
}

// How many tokens cell `cell` can take from `tokens[at]` on: bit 0 set when
// one, bit 1 when two (a number whose decimal comma split it). With
// `exact`, a number must carry the column's own decimals.
unsigned CellTakes(const std::vector<Token>& tokens, size_t at, size_t cell, bool exact) {
  const CellKind& kind = PeakLineCells()[cell];
  const Token& t = tokens[at];
  switch (kind.kind) {
    case ColumnKind::Text:
      return t.quoted ? 1u : 0u;
    case ColumnKind::Integer:  // "%d" holds no comma whatever the locale
      return t.quoted ? 0u : 1u;
    case ColumnKind::Real:
      break;
  }
  if (t.quoted || t.text.empty()) return 1u;  // the MDL name, or no value
  const size_t point = t.text.find('.');
  const size_t decimals = static_cast<size_t>(std::max(kind.decimals, 0));
  bool alone = true;
  if (exact && point != std::string_view::npos)
    alone = t.text.size() - point - 1 == decimals;
  else if (exact && IsWholePart(t.text))
    alone = decimals == 0;
  const bool split = IsWholePart(t.text) && at + 1 < tokens.size() && !tokens[at + 1].quoted &&
                     AllDigits(tokens[at + 1].text) &&
                     (!exact || tokens[at + 1].text.size() == decimals);
  return (alone ? 1u : 0u) | (split ? 2u : 0u);
}

// ways[at][cell]: in how many ways (0, 1, or 2 for more) tokens[at..] make
// cells[cell..].
using Ways = std::vector<std::array<uint8_t, kPeakLineCells + 1>>;

Ways CountSplits(const std::vector<Token>& tokens, bool exact) {
  Ways ways(tokens.size() + 1);
  for (auto& row : ways) row.fill(0);
  ways[tokens.size()][kPeakLineCells] = 1;
  for (size_t at = tokens.size(); at-- > 0;)
    for (size_t cell = kPeakLineCells; cell-- > 0;) {
      const unsigned takes = CellTakes(tokens, at, cell, exact);
      int n = 0;
      if (takes & 1u) n += ways[at + 1][cell + 1];
      if ((takes & 2u) && at + 2 <= tokens.size()) n += ways[at + 2][cell + 1];
      ways[at][cell] = static_cast<uint8_t>(std::min(n, 2));
    }
  return ways;
}

// The cells of the one split that `ways` counts.
std::vector<std::string> CellsOf(const std::vector<Token>& tokens, const Ways& ways, bool exact) {
  std::vector<std::string> cells;
  size_t at = 0;
  for (size_t cell = 0; cell < kPeakLineCells; ++cell) {
    const unsigned takes = CellTakes(tokens, at, cell, exact);
    if ((takes & 1u) && ways[at + 1][cell + 1] > 0) {
      cells.emplace_back(tokens[at].text);
      at += 1;
    } else {
      cells.push_back(std::string(tokens[at].text) + "." + std::string(tokens[at + 1].text));
      at += 2;
    }
  }
  return cells;
}

bool IsRunDate(std::string_view line) {
  // "%02d/%02d/%04d %02d:%02d:%02d"
  static constexpr std::string_view kForm = "00/00/0000 00:00:00";
  if (line.size() != kForm.size()) return false;
  for (size_t i = 0; i < kForm.size(); ++i)
    if (kForm[i] == '0' ? !IsDigit(line[i]) : line[i] != kForm[i]) return false;
  return true;
}

// Six numbers with commas between them; blanks pad them, and a file written
// where the decimal separator is a comma has more commas.
bool IsIntegrationLine(std::string_view line) {
  const auto number_char = [](char c) {
    return IsDigit(c) || c == ',' || c == '.' || c == ' ' || c == '-' || c == '+';
  };
  return std::count(line.begin(), line.end(), ',') >= 5 &&
         std::all_of(line.begin(), line.end(), number_char);
}

bool Refuse(ResultsProblem& problem, size_t line, std::string what) {
  problem.line = line;
  problem.what = std::move(what);
  return false;
}

}  // namespace

bool ParsePeakLine(std::string_view line, std::array<SqlValue, kPeakColumnCount>& values,
                   std::string* why) {
  std::vector<Token> tokens;
  if (!Tokenize(line, tokens) || tokens.size() < kPeakLineCells) {
    if (why) *why = "not a peak line of " + std::to_string(kPeakLineCells) + " cells";
    return false;
  }
  bool exact = false;
  Ways ways = CountSplits(tokens, false);
  if (ways[0][0] != 1) {
    const int splits = ways[0][0];
    exact = true;
    ways = CountSplits(tokens, true);
    if (ways[0][0] != 1) {
      if (why)
        *why = splits == 0 ? "not a peak line of " + std::to_string(kPeakLineCells) + " cells"
                           : "numbers written with a decimal comma cannot be told apart";
      return false;
    }
  }
  const std::vector<std::string> cells = CellsOf(tokens, ways, exact);
  for (size_t k = 0; k < kPeakColumnCount; ++k)
    values[k] = FieldValue(kPeakColumns[k].kind, cells[k]);
  return true;
}

bool ParseResultsLines(const std::vector<ResultsLine>& lines, std::string_view folder,
                       ResultsRows& rows, ResultsProblem& problem) {
  rows = ResultsRows{};
  for (size_t i = 0; i < lines.size(); ++i)
    if (!lines[i].ended) return Refuse(problem, i + 1, "the line has no end (the file is cut)");
  const auto line = [&lines](size_t i) -> std::string_view {
    return i < lines.size() ? std::string_view(lines[i].text) : std::string_view();
  };
  if (lines.size() < 21) return Refuse(problem, lines.size(), "the header is not complete");
  if (!IsRunDate(line(5))) return Refuse(problem, 6, "not the run's date and time");
  if (!IsIntegrationLine(line(14))) return Refuse(problem, 15, "not the integration parameters");
  // Twenty lines as the results file writes them; a 21st line with text in
  // it means the file carries a comments line before the QC batch.
  const std::string_view line21 = line(20);
  const bool with_comments = !line21.empty() && line21 != kPeaksMarker;
  size_t i = with_comments ? 21 : 20;
  for (size_t k = 0; k < 19; ++k) rows.header[k] = ColumnText(line(k));
  rows.header[kDataFileLine] = ColumnText(DataFile(folder, line(kDataFileLine)));
  if (with_comments) {
    rows.header[kCommentsColumn] = ColumnText(line(19));
    rows.header[kQcBatchColumn] = ColumnText(line21);
    if (i >= lines.size() || (!line(i).empty() && line(i) != kPeaksMarker))
      return Refuse(problem, i + 1, "the header does not end with an empty line");
  } else {
    rows.header[kQcBatchColumn] = ColumnText(line(19));
  }
  while (i < lines.size() && lines[i].text != kPeaksMarker) ++i;
  for (++i; i < lines.size() && lines[i].text.size() > 2; ++i) {
    std::array<SqlValue, kPeakColumnCount> values;
    std::string why;
    if (!ParsePeakLine(lines[i].text, values, &why)) return Refuse(problem, i + 1, why);
    rows.peaks.push_back(std::move(values));
  }
  return true;
}

ResultsReadStatus ReadResultsRows(const std::string& path, ResultsRows& rows, int* error,
                                  ResultsProblem* problem) {
  ResultsProblem own;
  ResultsProblem& why = problem ? *problem : own;
  InputFile file;
  if (!file.Open(ToNativePath(path), true)) {
    if (error) *error = file.error();
    return ResultsReadStatus::NotOpened;
  }
  if (file.Size() > kMaxResultsFileBytes) return ResultsReadStatus::TooLarge;
  std::vector<ResultsLine> lines;
  std::string text;
  int64_t bytes = 0;
  while (file.ReadLine(text, kMaxResultsLineBytes + 2)) {
    bytes += static_cast<int64_t>(text.size());
    // A file that grows while it is read stops at the size it had.
    if (bytes > kMaxResultsFileBytes) return ResultsReadStatus::TooLarge;
    const std::string_view body = TrimLineEnd(text);
    if (body.size() > kMaxResultsLineBytes) {
      Refuse(why, lines.size() + 1, "the line is longer than a results file's lines");
      return ResultsReadStatus::NotResults;
    }
    if (lines.size() == kMaxResultsLines) {
      Refuse(why, lines.size() + 1, "more lines than a results file holds");
      return ResultsReadStatus::NotResults;
    }
    lines.push_back({std::string(body), !text.empty() && text.back() == '\n'});
  }
  if (file.error() != 0) {
    if (error) *error = file.error();
    return ResultsReadStatus::NotOpened;
  }
  if (!ParseResultsLines(lines, HasFolder(path) ? FolderPart(path) : std::string(), rows, why))
    return ResultsReadStatus::NotResults;
  return ResultsReadStatus::Read;
}

}  // namespace corv
