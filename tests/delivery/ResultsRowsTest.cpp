// The results file read as database rows, without a database.

#include "delivery/ResultsRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/NumberText.h"
#include "quant/ResultColumn.h"
#include "tests/delivery/ResultsFixture.h"
#include "tests/support/TempDir.h"

namespace corv::test {
namespace {

// Checks how the lines of a results file turn into header and peak values, without a database
// behind them. Small builders make a valid header and valid peak cells in memory; a test changes
// one part, joins the cells and gives the result to the line parser or the peak-line parser. Other
// tests put files on disk, made by the results-file writer or filled with plain bytes, and read
// them back whole. The checks look values up by column name, while the edits go by position in the
// line, so the order of the cells matters to them.
size_t Header(std::string_view column) {
  for (size_t i = 0; i < kHeaderColumnCount; ++i)
    if (kHeaderColumns[i].name == column) return i;
  ADD_FAILURE() << column;
  return 0;
}

// The index fits both the column table and the parsed values. An unknown name marks the test as
// failed and yields 0, which keeps the lookup within the array.
size_t Peak(std::string_view column) {
  for (size_t i = 0; i < kPeakColumnCount; ++i)
    if (kPeakColumns[i].name == column) return i;
  ADD_FAILURE() << column;
  return 0;
}

// Twenty header lines as the writer makes them: texts "H1" .. "H20", with
// the run's date in line 6 and the integration parameters in line 15.
std::vector<std::string> HeaderLines() {
  std::vector<std::string> lines;
  // Line n holds "Hn" at index n - 1, so a check for "H19" or "H20" tells which line a value was
  // taken from.
  for (int i = 1; i <= 20; ++i) lines.push_back("H" + std::to_string(i));
  lines[5] = "03/05/2026 07:08:09";
  lines[14] = "95.0,60.0,  100.00, 1.000, 1.000,0";
  return lines;
}

// Lines as read from a file whose every line ends.
std::vector<ResultsLine> Ended(const std::vector<std::string>& texts) {
  std::vector<ResultsLine> lines;
  for (const std::string& t : texts) lines.push_back({t, true});
  return lines;
}

// For lines that must parse: a refusal is recorded with its line and reason, and the rows are
// returned all the same, so callers check the sizes before they index peaks.
ResultsRows Parsed(const std::vector<std::string>& texts, std::string_view folder) {
  ResultsRows rows;
  ResultsProblem problem;
  EXPECT_TRUE(ParseResultsLines(Ended(texts), folder, rows, problem))
      << problem.line << ": " << problem.what;
  return rows;
}

// The 42 cells of an unattended peak line, each column's kind with its
// built-in decimals: texts "T", integers 7, reals 1.5 with `separator`.
std::vector<std::string> PeakCells(const std::string& separator = ".") {
  std::vector<std::string> cells;
  for (const ResultColumn& c : ResultColumns()) {
    // Columns that belong to the whole run have no cell in a peak line; counting them would shift
    // the cells after them.
    if (c.run_level) continue;
    if (c.kind == ColumnKind::Text) {
      cells.push_back("\"T\"");
    } else if (c.kind == ColumnKind::Integer) {
      cells.push_back("7");
    } else {
      // The number of decimals is the column's own, which the parser relies on to split lines with
      // decimal commas: three decimals give 1.500, or 1,500 with a comma as separator. A number
      // without a point is left as it is.
      std::string number = FormatFixed(1.5, c.decimals);
      if (const size_t point = number.find('.'); point != std::string::npos)
        number.replace(point, 1, separator);
      cells.push_back(number);
    }
  }
  return cells;
}

// The comma is left out while the line is still empty, so the first cell must not be empty. Empty
// cells further on keep their place.
std::string Joined(const std::vector<std::string>& cells) {
  std::string line;
  for (const std::string& c : cells) line += (line.empty() ? "" : ",") + c;
  return line;
}

std::string PeakLine() {
  return Joined(PeakCells());
}

// For lines that must be accepted; a refusal is reported together with the line and the parser's
// reason.
std::array<SqlValue, kPeakColumnCount> PeakValues(const std::string& line) {
  std::array<SqlValue, kPeakColumnCount> values;
  std::string why;
  EXPECT_TRUE(ParsePeakLine(line, values, &why)) << line << ": " << why;
  return values;
}

TEST(ResultsRowsTest, WrittenFileGivesTheHeaderColumnsAndEveryPeak) {
  TempDir dir;
  ASSERT_TRUE(WriteFixtureResults(dir.File("RUN1.RES")));
  ResultsRows rows;
  ASSERT_EQ(ReadResultsRows(dir.File("RUN1.RES"), rows), ResultsReadStatus::Read);
  const auto& h = rows.header;
  EXPECT_EQ(h[Header("Lab Name")], "North Lab");
  EXPECT_EQ(h[Header("Analysis Date")], "03/05/2026 07:08:09");
  EXPECT_EQ(h[Header("Description")], "GC-1");
  EXPECT_EQ(h[Header("Integration")], "95.0,60.0,  100.00, 1.000, 1.000,0");
  EXPECT_EQ(h[Header("Control File")], "GAS.CON");
  // The folder of the results file with the file part of the data file.
  EXPECT_EQ(h[Header("Data File")], dir.File("RUN1.CHR"));
  EXPECT_EQ(h[Header("Sample")], "Sample A");
  EXPECT_EQ(h[Header("Operator")], "Ann");
  // The file has no comments line: the QC batch is the QC batch.
  EXPECT_EQ(h[Header("Comments")], "");
  EXPECT_EQ(h[Header("QC Batch")], "QC-7");

  ASSERT_EQ(rows.peaks.size(), 3u);
  // The second peak of the fixture: its apex is sample 120 at 1 Hz, which is 2.0 minutes, its area
  // is 10.0 * 2 and its amount 1.5 * 2.
  const auto& p = rows.peaks[1];
  EXPECT_EQ(std::get<std::string>(p[Peak("Component")]), "Comp 2");
  EXPECT_EQ(std::get<int64_t>(p[Peak("Number")]), 2);
  EXPECT_DOUBLE_EQ(std::get<double>(p[Peak("Retention")]), 2.0);
  EXPECT_DOUBLE_EQ(std::get<double>(p[Peak("Area")]), 20.0);
  EXPECT_DOUBLE_EQ(std::get<double>(p[Peak("External")]), 3.0);
  EXPECT_EQ(std::get<std::string>(p[Peak("Units")]), "ppm");
  // The MDL name in a real column is not a number.
  EXPECT_DOUBLE_EQ(std::get<double>(p[Peak("Asym 5")]), 0.0);
  EXPECT_EQ(std::get<std::string>(p[Peak("Alarm")]), "");
  // The line has more than 35 fields: all columns get a value.
  EXPECT_DOUBLE_EQ(std::get<double>(p[Peak("Calc 8")]), 0.0);
}

TEST(ResultsRowsTest, FileThatCannotBeOpenedIsNotRead) {
  TempDir dir;
  ResultsRows rows;
  int error = 0;
  EXPECT_EQ(ReadResultsRows(dir.File("MISSING.RES"), rows, &error), ResultsReadStatus::NotOpened);
  // The system's error code is handed on through the optional pointer, so a caller can tell a
  // missing file from one it may not read.
  EXPECT_EQ(error, ENOENT);
}

TEST(ResultsRowsTest, HeaderFormsAndPeakSection) {
  struct Case {
    const char* what;
    std::vector<std::string> after_header;  // lines after the twenty header lines
    std::string comments, qc_batch;
    size_t peaks;
  };
  const std::string peak = PeakLine();
  const Case cases[] = {
      {"unattended: empty line, marker, peaks", {"", "<PEAKS>", peak, peak}, "", "H20", 2},
      {"attended: rows without the marker are no peaks", {"", peak, peak}, "", "H20", 0},
      {"marker without the empty line", {"<PEAKS>", peak}, "", "H20", 1},
      {"a comments line before the QC batch", {"QC-9", "", "<PEAKS>", peak}, "H20", "QC-9", 1},
      {"peaks stop at a line of two characters", {"", "<PEAKS>", peak, "ab", peak}, "", "H20", 1},
      {"and at an empty line", {"", "<PEAKS>", peak, "", peak}, "", "H20", 1},
      {"a marker and nothing more", {"", "<PEAKS>"}, "", "H20", 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = HeaderLines();
    lines.insert(lines.end(), c.after_header.begin(), c.after_header.end());
    const ResultsRows rows = Parsed(lines, "/data");
    EXPECT_EQ(rows.header[Header("Comments")], c.comments) << c.what;
    EXPECT_EQ(rows.header[Header("QC Batch")], c.qc_batch) << c.what;
    // Lines up to 19 keep their meaning whether or not a comments line is present.
    EXPECT_EQ(rows.header[Header("Operator")], "H19") << c.what;
    EXPECT_EQ(rows.peaks.size(), c.peaks) << c.what;
  }
}

TEST(ResultsRowsTest, DataFileIsTheResultsFolderWithTheNamePart) {
  struct Case {
    std::string line17, folder, expected;
  };
  // The name part starts after the last slash or backslash, whichever system wrote the path, and
  // is joined to the folder with a slash. An empty folder gives the bare name, without a slash
  // before it.
  const Case cases[] = {
      {"C:\\RUNS\\RUN1.CHR", "/srv/ftp/GC1", "/srv/ftp/GC1/RUN1.CHR"},
      {"/home/lab/run2.chr", "/srv/ftp/GC1", "/srv/ftp/GC1/run2.chr"},
      {"RUN3.CHR", "", "RUN3.CHR"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = HeaderLines();
    lines[16] = c.line17;
    // The empty line ends the header; without it the twenty lines are refused as incomplete.
    lines.push_back("");
    EXPECT_EQ(Parsed(lines, c.folder).header[Header("Data File")], c.expected) << c.line17;
  }
  TempDir dir;
  const std::string here = "RUNX.RES";
  ASSERT_TRUE(WriteFixtureResults(dir.File(here)));
  ResultsRows rows;
  // Here the folder is not passed in but taken from the path of the results file itself.
  ASSERT_EQ(ReadResultsRows(dir.File(here), rows), ResultsReadStatus::Read);
  EXPECT_EQ(rows.header[Header("Data File")], dir.File("RUN1.CHR"));
}

TEST(ResultsRowsTest, PeakFieldsByKind) {
  // Quotes go from both ends of a text; a number field that is not one is 0.
  std::vector<std::string> cells = PeakCells();
  // One quote is taken from each end and no more, so a doubled quote leaves one on each side of
  // the name.
  cells[0] = "\"\"Ethane\"\"";
  cells[1] = "x7";
  // The number at the start of the field counts and the rest is dropped, giving 12.5, whereas "x7"
  // has no number at its start and gives 0. The quoted 3.5 below gives 0 as well, because it
  // begins with a quote.
  cells[2] = "12.5abc";
  cells[3] = "";
  cells[4] = "\" 3.5\"";
  const auto values = PeakValues(Joined(cells));
  EXPECT_EQ(std::get<std::string>(values[Peak("Component")]), "\"Ethane\"");
  EXPECT_EQ(std::get<int64_t>(values[Peak("Number")]), 0);
  EXPECT_DOUBLE_EQ(std::get<double>(values[Peak("Retention")]), 12.5);
  EXPECT_DOUBLE_EQ(std::get<double>(values[Peak("Height")]), 0.0);
  EXPECT_DOUBLE_EQ(std::get<double>(values[Peak("Area")]), 0.0);
  // These two cells were not touched; their values show that the empty height cell kept its place
  // and did not shift the later columns.
  EXPECT_DOUBLE_EQ(std::get<double>(values[Peak("Area Pct")]), 1.5);
  EXPECT_DOUBLE_EQ(std::get<double>(values[Peak("Calc 8")]), 1.5);
  // Integers beyond 32 bits are no numbers; a negative real stays negative.
  cells = PeakCells();
  cells[1] = "99999999999";
  cells[2] = "-0.12";
  const auto more = PeakValues(Joined(cells));
  EXPECT_EQ(std::get<int64_t>(more[Peak("Number")]), 0);
  EXPECT_DOUBLE_EQ(std::get<double>(more[Peak("Retention")]), -0.12);
}

TEST(ResultsRowsTest, TextsAreValidAndFitTheirColumns) {
  std::vector<std::string> lines = HeaderLines();
  lines[0] = std::string(300, 'x');
  // The byte 0xff cannot occur in UTF-8, so it is replaced by U+FFFD and the rest of the text is
  // kept.
  lines[1] = "bad \xff byte";
  lines.push_back("");
  lines.push_back("<PEAKS>");
  std::vector<std::string> cells = PeakCells();
  // 256 characters in 258 bytes. The cut leaves 255 characters, which are 256 bytes: the limit
  // counts characters, and a two-byte letter is not cut in half.
  cells[0] = "\"" + std::string(254, 'a') + "\u00e9\u00e9\"";
  lines.push_back(Joined(cells));
  const ResultsRows rows = Parsed(lines, "");
  EXPECT_EQ(rows.header[Header("Lab Name")], std::string(255, 'x'));
  EXPECT_EQ(rows.header[Header("Client")], "bad \uFFFD byte");
  ASSERT_EQ(rows.peaks.size(), 1u);
  EXPECT_EQ(std::get<std::string>(rows.peaks[0][Peak("Component")]),
            std::string(254, 'a') + "\u00e9");
}

TEST(ResultsRowsTest, OnlyAWholeResultsFileIsRead) {
  struct Case {
    const char* what;
    std::vector<std::string> texts;
    bool last_ended;
    size_t line;  // where the problem shows; 0 for a whole file
    const char* says;
  };
  const auto file = [](std::vector<std::string> after) {
    std::vector<std::string> lines = HeaderLines();
    lines.insert(lines.end(), after.begin(), after.end());
    return lines;
  };
  const auto edited = [&file](size_t index, std::string text) {
    std::vector<std::string> lines = file({""});
    lines[index] = std::move(text);
    return lines;
  };
  std::vector<std::string> cells = PeakCells();
  // One cell fewer and one cell more than the 42 of a peak line, then a text whose quote is never
  // closed.
  cells.pop_back();
  const std::string short_line = Joined(cells);
  cells = PeakCells();
  cells.push_back("1.5");
  const std::string long_line = Joined(cells);
  cells = PeakCells();
  cells[0] = "\"Open";
  const std::string open_text = Joined(cells);
  const Case cases[] = {
      {"whole", file({"", "<PEAKS>", PeakLine(), PeakLine()}), true, 0, ""},
      {"cut in the last peak line", file({"", "<PEAKS>", PeakLine(), PeakLine().substr(0, 30)}),
       false, 24, "the line has no end"},
      {"cut in a header line", {"Lab", "Cli"}, false, 2, "the line has no end"},
      {"header only in part", {"Lab", "Client"}, true, 2, "the header is not complete"},
      {"twenty lines and no empty line", HeaderLines(), true, 20, "the header is not complete"},
      {"no run date", edited(5, "yesterday"), true, 6, "not the run's date and time"},
      {"no integration line", edited(14, "AAAAAAAAAAAAA"), true, 15,
       "not the integration parameters"},
      {"comments line without the empty line", file({"QC-9", "more", "<PEAKS>", PeakLine()}), true,
       22, "the header does not end with an empty line"},
      {"a peak line short of a cell", file({"", "<PEAKS>", PeakLine(), short_line}), true, 24,
       "not a peak line of 42 cells"},
      {"a peak line with a cell too many", file({"", "<PEAKS>", long_line}), true, 23,
       "not a peak line of 42 cells"},
      {"a text without its end", file({"", "<PEAKS>", open_text}), true, 23,
       "not a peak line of 42 cells"},
  };
  for (const Case& c : cases) {
    std::vector<ResultsLine> lines = Ended(c.texts);
    // Only the last line can lack its end, which is how a file that was cut off while being
    // written or sent shows itself.
    lines.back().ended = c.last_ended;
    ResultsRows rows;
    ResultsProblem problem;
    EXPECT_EQ(ParseResultsLines(lines, "", rows, problem), c.line == 0) << c.what;
    EXPECT_EQ(problem.line, c.line) << c.what;
    EXPECT_NE(problem.what.find(c.says), std::string::npos) << c.what << ": " << problem.what;
  }
}

TEST(ResultsRowsTest, FilesBeyondTheBoundsAreNoResultsFiles) {
  TempDir dir;
  ResultsRows rows;
  // One byte over the limit is refused for its size alone, with a status of its own and not as a
  // malformed file.
  WriteFileBytes(dir.File("BIG.RES"), std::string(kMaxResultsFileBytes + 1, 'A'));
  EXPECT_EQ(ReadResultsRows(dir.File("BIG.RES"), rows), ResultsReadStatus::TooLarge);
  ResultsProblem problem;
  WriteFileBytes(dir.File("LONG.RES"), std::string(kMaxResultsLineBytes + 1, 'A') + "\r\n");
  EXPECT_EQ(ReadResultsRows(dir.File("LONG.RES"), rows, nullptr, &problem),
            ResultsReadStatus::NotResults);
  EXPECT_EQ(problem.line, 1u);
  std::string many;
  // The loop runs once more than the limit allows, so the problem must point at the first line
  // beyond it.
  for (size_t i = 0; i <= kMaxResultsLines; ++i) many += "A\r\n";
  WriteFileBytes(dir.File("MANY.RES"), many);
  EXPECT_EQ(ReadResultsRows(dir.File("MANY.RES"), rows, nullptr, &problem),
            ResultsReadStatus::NotResults);
  EXPECT_EQ(problem.line, kMaxResultsLines + 1);
}

TEST(ResultsRowsTest, PeakLinesWrittenWithADecimalCommaAreSplitWhereOnlyOneSplitFits) {
  struct Case {
    const char* what;
    std::string line;
    bool read;
    double retention, height;
  };
  // Every real with its built-in decimals: only one split gives each
  // column its own number of decimals.
  const std::string comma = Joined(PeakCells(","));
  std::vector<std::string> cells = PeakCells();
  // A comma inside a text is part of the text.
  cells[0] = "\"Ethane, cis\"";
  const std::string text_comma = Joined(cells);
  // Retention 1,5 and height 3 (precisions that are not the built-in ones):
  // 1|5,3 and 1,5|3 both give 42 cells.
  cells = PeakCells();
  // The line now has one comma too many for 42 cells, and neither reading gives both columns their
  // own decimals. The parser must refuse it, since a guess could store a wrong retention or
  // height.
  cells[2] = "1,5";
  cells[3] = "3";
  const std::string ambiguous = Joined(cells);
  const Case cases[] = {
      {"full stops", PeakLine(), true, 1.5, 1.5},
      {"decimal commas", comma, true, 1.5, 1.5},
      {"a comma inside a text", text_comma, true, 1.5, 1.5},
      {"two splits fit", ambiguous, false, 0, 0},
  };
  for (const Case& c : cases) {
    std::array<SqlValue, kPeakColumnCount> values;
    std::string why;
    EXPECT_EQ(ParsePeakLine(c.line, values, &why), c.read) << c.what << ": " << why;
    if (!c.read) {
      EXPECT_EQ(why, "numbers written with a decimal comma cannot be told apart") << c.what;
      // The values of a refused line have no meaning, so they are not looked at.
      continue;
    }
    EXPECT_DOUBLE_EQ(std::get<double>(values[Peak("Retention")]), c.retention) << c.what;
    EXPECT_DOUBLE_EQ(std::get<double>(values[Peak("Height")]), c.height) << c.what;
    EXPECT_EQ(std::get<int64_t>(values[Peak("Number")]), 7) << c.what;
    EXPECT_DOUBLE_EQ(std::get<double>(values[Peak("Calc 8")]), 1.5) << c.what;
  }
  // The text must come back whole: the comma between the quotes neither splits the cell nor counts
  // as a decimal comma.
  const auto with_comma = PeakValues(text_comma);
  EXPECT_EQ(std::get<std::string>(with_comma[Peak("Component")]), "Ethane, cis");
}

}  // namespace
}  // namespace corv::test
