// The results file read as database rows, without a database.

#include "delivery/ResultsRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/delivery/ResultsFixture.h"
#include "tests/support/TempDir.h"

namespace corv::test {
namespace {

size_t Header(std::string_view column) {
  for (size_t i = 0; i < kHeaderColumnCount; ++i)
    if (kHeaderColumns[i].name == column) return i;
  ADD_FAILURE() << column;
  return 0;
}

size_t Peak(std::string_view column) {
  for (size_t i = 0; i < kPeakColumnCount; ++i)
    if (kPeakColumns[i].name == column) return i;
  ADD_FAILURE() << column;
  return 0;
}

// Twenty header lines as the writer makes them: "H1" .. "H20".
std::vector<std::string> HeaderLines() {
  std::vector<std::string> lines;
  for (int i = 1; i <= 20; ++i) lines.push_back("H" + std::to_string(i));
  return lines;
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
  EXPECT_EQ(error, ENOENT);
}

TEST(ResultsRowsTest, HeaderFormsAndPeakSection) {
  struct Case {
    const char* what;
    std::vector<std::string> after_header;  // lines after the twenty header lines
    std::string comments, qc_batch;
    size_t peaks;
  };
  const std::string peak = "\"A\",1,1.0";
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
    const ResultsRows rows = ParseResultsLines(lines, "/data");
    EXPECT_EQ(rows.header[Header("Comments")], c.comments) << c.what;
    EXPECT_EQ(rows.header[Header("QC Batch")], c.qc_batch) << c.what;
    EXPECT_EQ(rows.header[Header("Operator")], "H19") << c.what;
    EXPECT_EQ(rows.peaks.size(), c.peaks) << c.what;
  }
  // A file shorter than its header gives empty columns and no peaks.
  const ResultsRows short_file = ParseResultsLines({"Lab"}, "");
  EXPECT_EQ(short_file.header[Header("Lab Name")], "Lab");
  EXPECT_EQ(short_file.header[Header("QC Batch")], "");
  EXPECT_TRUE(short_file.peaks.empty());
}

TEST(ResultsRowsTest, DataFileIsTheResultsFolderWithTheNamePart) {
  struct Case {
    std::string line17, folder, expected;
  };
  const Case cases[] = {
      {"C:\\RUNS\\RUN1.CHR", "/srv/ftp/GC1", "/srv/ftp/GC1/RUN1.CHR"},
      {"/home/lab/run2.chr", "/srv/ftp/GC1", "/srv/ftp/GC1/run2.chr"},
      {"RUN3.CHR", "", "RUN3.CHR"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = HeaderLines();
    lines[16] = c.line17;
    EXPECT_EQ(ParseResultsLines(lines, c.folder).header[Header("Data File")], c.expected)
        << c.line17;
  }
  TempDir dir;
  const std::string here = "RUNX.RES";
  ASSERT_TRUE(WriteFixtureResults(dir.File(here)));
  ResultsRows rows;
  ASSERT_EQ(ReadResultsRows(dir.File(here), rows), ResultsReadStatus::Read);
  EXPECT_EQ(rows.header[Header("Data File")], dir.File("RUN1.CHR"));
}

TEST(ResultsRowsTest, PeakFieldsByKind) {
  // Quotes go from both ends of a text; a number field that is not one is 0;
  // fields the line lacks are NULL.
  const auto values = ParsePeakLine("\"\"Ethane\"\",x7,12.5abc,,\" 3.5\"");
  EXPECT_EQ(std::get<std::string>(values[Peak("Component")]), "\"Ethane\"");
  EXPECT_EQ(std::get<int64_t>(values[Peak("Number")]), 0);
  EXPECT_DOUBLE_EQ(std::get<double>(values[Peak("Retention")]), 12.5);
  EXPECT_DOUBLE_EQ(std::get<double>(values[Peak("Height")]), 0.0);
  EXPECT_DOUBLE_EQ(std::get<double>(values[Peak("Area")]), 0.0);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(values[Peak("Area Pct")]));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(values[Peak("Calc 8")]));
  // Integers beyond 32 bits are no numbers; a negative real stays negative.
  const auto more = ParsePeakLine("\"A\",99999999999,-0.12");
  EXPECT_EQ(std::get<int64_t>(more[Peak("Number")]), 0);
  EXPECT_DOUBLE_EQ(std::get<double>(more[Peak("Retention")]), -0.12);
}

TEST(ResultsRowsTest, TextsAreValidAndFitTheirColumns) {
  std::vector<std::string> lines = HeaderLines();
  lines[0] = std::string(300, 'x');
  lines[1] = "bad \xff byte";
  lines.push_back("");
  lines.push_back("<PEAKS>");
  lines.push_back("\"" + std::string(254, 'a') + "\u00e9\u00e9\",1");
  const ResultsRows rows = ParseResultsLines(lines, "");
  EXPECT_EQ(rows.header[Header("Lab Name")], std::string(255, 'x'));
  EXPECT_EQ(rows.header[Header("Client")], "bad \uFFFD byte");
  ASSERT_EQ(rows.peaks.size(), 1u);
  EXPECT_EQ(std::get<std::string>(rows.peaks[0][Peak("Component")]),
            std::string(254, 'a') + "\u00e9");
}

}  // namespace
}  // namespace corv::test
