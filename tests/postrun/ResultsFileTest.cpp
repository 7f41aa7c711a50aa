// The results file and the results log, byte for byte.

#include "postrun/ResultsFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "core/IntegrationPoint.h"
#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace corv::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Channel 1 at 1 Hz with two peaks (one identified, one not) and a component
// that was not detected; the run of 5 March 2026 at 07:08:09.
class ResultsFileTest : public ::testing::Test {
 protected:
  // Sets up one peak of each sort a row can come from: identified, unidentified and, through
  // Ethane, a component without a peak. The expected bytes in the tests are worked out from these
  // values.
  ResultsFileTest() : results{channels, method, host, MeasureWith(1.0)} {
    Channel& c = channels[0];
    c.rate_hz = 1;
    c.run_month = 3, c.run_day = 5, c.run_year = 2026;
    c.run_hour = 7, c.run_minute = 8, c.run_second = 9;
    c.lab_name = "Lab 7.5";
    c.instrument = "GC-1";
    c.data_file = "RUN1.CHR";
    c.component_file = "GAS.CPT";
    c.sample_name = "Sample A";
    c.unretained = 2000;  // milli-minutes: the first peak's capacity factor is negative
    methane = &c.components.emplace_back();
    methane->name = "Methane";
    methane->number = 1;
    methane->units = "ppm";
    // The window of 0.5 to 1.5 minutes contains the first peak, at 60 seconds.
    methane->window_start = 500;
    methane->window_end = 1500;
    ComponentEntry& ethane = c.components.emplace_back();
    ethane.name = "Ethane";
    ethane.number = 2;
    // Expected at 3 minutes, where there is no peak, so Ethane is listed only when undetected
    // components are asked for.
    ethane.expected = 3000;
    AddPeak(60, 12.5, 2000, methane, 0.5);  // below the MDL limit of 1.0
    // The areas add up to 12.5 + 37.5 = 50, which gives the 25 and 75 percent expected below.
    AddPeak(120, 37.5, 1000, nullptr, -1);
    method.current_control_file = "GAS.CON";
    // Component, retention time, area, area percentage, External and capacity factor, in the order
    // of the cells in a row.
    method.reports[0].report_fields = {0, 2, 4, 5, 6, 16};
    LoadReportPrecision(method.reports, nullptr);
  }

  static MeasureContext MeasureWith(double mdl_limit) {
    MeasureContext m;
    m.settings.mdl_limit = mdl_limit;
    return m;
  }

  // Returns the record inside the table, not the local one, so a test can still change it, as the
  // merged peak of the log test does.
  PeakRecord& AddPeak(int apex, double area, int height, const ComponentEntry* component,
                      double measure) {
    PeakRecord r;
    r.apex = apex;
    r.raw_area = r.area = r.quant_area = area;
    r.height = height;
    r.component = component;
    r.measure = measure;
    r.amount = measure;
    return channels[0].peak_results.Insert(r);
  }

  std::string Written(const std::string& name = "RUN1.RES") {
    // The name must end in .RES in some spelling, because another ending would be replaced and the
    // read below would look for the wrong file.
    EXPECT_TRUE(WriteResultsFile(results, 0, dir.File(name)));
    return ReadFileBytes(dir.File(name));
  }

  TempDir dir;
  HeadlessHost host;
  ChannelTable channels;
  ControlFile method;
  ResultsContext results;
  ComponentEntry* methane = nullptr;
};

constexpr const char* kHeader =
    "\xEF\xBB\xBF"
    "Lab 7.5\r\r\n\r\r\n\r\r\n\r\r\n\r\r\n"
    "03/05/2026 07:08:09\r\r\n"
    "\r\r\n\r\r\n"
    "GC-1\r\r\n"
    "\r\r\n\r\r\n\r\r\n\r\r\n"
    "GAS.CPT\r\r\n"
    "95.0,60.0,  100.00, 1.000, 1.000,0\r\r\n"
    "GAS.CON\r\r\n"
    "RUN1.CHR\r\r\n"
    "Sample A\r\r\n"
    "\r\r\n\r\r\n"
    "\r\r\n";

TEST_F(ResultsFileTest, AttendedFileHasTheHeaderAndTheReportRowsAndColumns) {
  method.reports[0].undetected_components = 1;
  // Retention 1.000 and 2.000 min; area % 25 and 75; External below the MDL
  // is the quoted name, the unknown peak's -1 reports 0; the capacity factor
  // (1000 - 2000) / 2000 is signed and stays negative.
  const std::string expected = std::string(kHeader) +
                               "\"Methane\",1.000,12.5000,25.0000,\"N/D\",-0.50\r\r\n"
                               "\"(unknown)\",2.000,37.5000,75.0000,0.0000,0.00\r\r\n"
                               "\"Ethane\",0.000,0.0000,0.0000,0.0000,0.00\r\r\n";
  EXPECT_EQ(Written(), expected);
}

TEST_F(ResultsFileTest, ChannelWithoutPeaksWritesTheHeaderOnly) {
  channels[0].peak_results.Clear();
  EXPECT_EQ(Written(), kHeader);
}

TEST_F(ResultsFileTest, UnattendedFileListsEveryPeakColumnOfEveryValuedPeak) {
  // The unattended form ignores the six columns chosen in the fixture and writes its own full
  // list.
  host.set_unattended(true);
  method.reports[0].undetected_components = 1;
  AddPeak(150, NO_VALUE, 10, nullptr, -1);  // no area value: never a row
  const std::string text = Written();
  ASSERT_THAT(text, HasSubstr("\r\r\n<PEAKS>\r\r\n"));
  // Skips "<PEAKS>" and its line end, 7 + 3 = 10 bytes.
  const std::string rows = text.substr(text.find("<PEAKS>\r\r\n") + 10);
  std::vector<std::string> lines;
  // Steps over the three bytes of each line end; a remainder without one would not be counted as a
  // line.
  for (size_t at = 0, end; (end = rows.find("\r\r\n", at)) != std::string::npos; at = end + 3)
    lines.push_back(rows.substr(at, end - at));
  ASSERT_EQ(lines.size(), 2u);  // the undetected component is left out too
  for (const std::string& line : lines) {
    // 42 peak columns; no text cell holds a comma here.
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 41) << line;
  }
  // The quoted name is 9 characters, and ",1,1.000," brings it to 18.
  EXPECT_EQ(lines[0].substr(0, 18), "\"Methane\",1,1.000,");
}

TEST_F(ResultsFileTest, RegionalDecimalCommaReachesNumbersAndTexts) {
  // The separator replaces the point in numbers and also in texts: the lab name "Lab 7.5" becomes
  // "Lab 7,5". The cells are still divided by commas, so 12,5000 is not quoted and reads like two
  // cells.
  results.decimal_separator = ",";
  method.reports[0].report_fields = {4, 23};  // Area, Lab name
  const std::string text = Written();
  EXPECT_THAT(text, HasSubstr("\n12,5000,\"Lab 7,5\"\r\r\n"));
  // The header lines keep their own format.
  EXPECT_THAT(text, HasSubstr("95.0,60.0,  100.00"));
  // A separator of more than one byte is written whole.
  results.decimal_separator = "\u066B";
  EXPECT_THAT(Written(), HasSubstr("\n12\u066B5000,\"Lab 7\u066B5\"\r\r\n"));
}

TEST_F(ResultsFileTest, UnattendedFormKeepsItsFullStopsUnderADecimalComma) {
  // Programs split its lines at commas: a decimal comma there would make
  // two cells of one number. Texts keep what they hold.
  results.decimal_separator = ",";
  host.set_unattended(true);
  const std::string text = Written();
  EXPECT_THAT(text, HasSubstr("Lab 7.5\r\r\n"));
  EXPECT_THAT(text, HasSubstr("\r\r\n<PEAKS>\r\r\n\"Methane\",1,1.000,"));
  EXPECT_THAT(text, Not(HasSubstr("1,000")));
  // The report form is for people: it keeps theirs.
  host.set_unattended(false);
  method.reports[0].report_fields = {2};
  EXPECT_THAT(Written(), HasSubstr("\r\r\n1,000\r\r\n"));
}

TEST_F(ResultsFileTest, EndingBecomesResUnlessItAlreadyIs) {
  struct Case {
    const char* asked;
    // The ending is compared without regard to case, and one that already fits is kept as typed; a
    // name without an ending gets .RES added.
    const char* written;
  } cases[] = {{"A.CHR", "A.RES"}, {"b.res", "b.res"}, {"C.ReS", "C.ReS"}, {"X", "X.RES"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    ASSERT_TRUE(WriteResultsFile(results, 0, dir.File(c.asked)));
    EXPECT_FALSE(ReadFileBytes(dir.File(c.written)).empty());
  }
}

TEST_F(ResultsFileTest, WriteFailureIsShownWithTheSystemErrorAndThePath) {
  EXPECT_FALSE(WriteResultsFile(results, 0, dir.File("missing/RUN1.RES")));
  EXPECT_FALSE(AppendResultsLog(results, 0, dir.File("missing/RUN.LOG")));
  WriteFileBytes(dir.File("LOCKED.RES"), "old");
  // Permission is refused only to an ordinary user; root could write to the file in spite of its
  // mode, and the test would fail.
  std::filesystem::permissions(dir.File("LOCKED.RES"), std::filesystem::perms::owner_read);
  EXPECT_FALSE(WriteResultsFile(results, 0, dir.File("LOCKED.RES")));
  const std::vector<std::string> shown = host.Messages();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_THAT(shown[0], HasSubstr("No such file or directory\n" + dir.File("missing/RUN1.RES")));
  EXPECT_THAT(shown[1], HasSubstr(dir.File("missing/RUN.LOG")));
  EXPECT_THAT(shown[2], HasSubstr("Permission denied\n" + dir.File("LOCKED.RES")));
  // The failed write must not have emptied the file first.
  EXPECT_EQ(ReadFileBytes(dir.File("LOCKED.RES")), "old");
}

TEST_F(ResultsFileTest, ColumnsOutsideTheTableAndHugePrecisionsAreHarmless) {
  // Columns 99 and -1 do not exist. Each still gets an empty cell, which keeps the later cells in
  // their places.
  method.reports[0].report_fields = {4, 99, -1};
  // The precision is cut to a fixed upper limit, so the number stays a cell of ordinary length.
  method.reports[0].decimals[4] = 100000;
  const std::string text = Written();
  EXPECT_THAT(text, HasSubstr("\n12.500000000000000000000000000000,,\r\r\n"));
}

TEST_F(ResultsFileTest, LogLineHasRunCellsThenSortedRowsAndOneLinePerCall) {
  results.short_date_format = "%d.%m.%Y";
  ReportSettings& report = method.reports[0];
  report.report_fields = {0, 4, 39};  // Component, Area, Sample (a run-level column)
  // A merged peak from channel 3, earliest of all, still comes after this channel's.
  PeakRecord& merged = AddPeak(10, 5.0, 100, nullptr, -1);
  // Marked only after it is in the table; the order expected below, with this peak last, must
  // therefore come from sorting the rows when the line is written.
  merged.merged = 1;
  // Counts from 0, so 2 is the third channel.
  merged.source_channel = 2;
  ASSERT_TRUE(AppendResultsLog(results, 0, dir.File("RUN.LOG")));
  ASSERT_TRUE(AppendResultsLog(results, 0, dir.File("RUN.LOG")));
  // The cells are divided by tabs and the line ends in a plain \r\n, unlike the results file.
  // "Sample A" stands once among the run's cells; column 39 adds no cell to the rows of the peaks.
  const std::string line =
      "RUN1.CHR\t05.03.2026\t07:08:09\t\"Sample A\"\t\"Methane\"\t12.5000\t\"(unknown)\"\t37.5000"
      "\t\"(unknown)\"\t5.0000\r\n";
  // The UTF-8 mark is written only when the log is started; the second call adds just its line.
  EXPECT_EQ(ReadFileBytes(dir.File("RUN.LOG")), "\xEF\xBB\xBF" + line + line);
}

// A full disk in the middle of a log line leaves the log as it was, and a
// log the line would have started is not left behind empty.
TEST_F(ResultsFileTest, FailedLogAppendLeavesTheLogAsItWas) {
  ASSERT_TRUE(AppendResultsLog(results, 0, dir.File("RUN.LOG")));
  const std::string before = ReadFileBytes(dir.File("RUN.LOG"));
  // The same fault hits a log that has a line already and one that would be created by this call.
  for (const std::string& log : {dir.File("RUN.LOG"), dir.File("NEW.LOG")}) {
    host.Clear();
    InjectWriteFault(4, ENOSPC);
    const bool appended = AppendResultsLog(results, 0, log);
    // The fault is switched off before anything is checked, so that it cannot reach later writes.
    InjectWriteFault(-1, 0);
    EXPECT_FALSE(appended);
    EXPECT_EQ(host.Messages(),
              std::vector<std::string>{std::string(std::strerror(ENOSPC)) + "\n" + log});
  }
  EXPECT_EQ(ReadFileBytes(dir.File("RUN.LOG")), before);
  EXPECT_FALSE(std::filesystem::exists(dir.File("NEW.LOG")));
}

TEST_F(ResultsFileTest, ReportChoosesRows) {
  struct Case {
    const char* name;
    int recognized_only, printed_only, undetected, print_start, print_stop;
    std::vector<std::string> components;
  };
  // The printed range starts at 1.5 minutes and so leaves out Methane's peak at 1.000. Undetected
  // components come after the peaks, and "-" stands for a row without a component.
  const std::vector<Case> cases = {
      {"every peak", 0, 0, 0, 0, 10000, {"Methane", "-"}},
      {"recognized only", 1, 0, 0, 0, 10000, {"Methane"}},
      {"printed range", 0, 1, 0, 1500, 10000, {"-"}},
      {"undetected too", 0, 0, 1, 0, 10000, {"Methane", "-", "Ethane"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportSettings& r = method.reports[0];
    // Each case sets all five settings, so nothing carries over from the one before.
    r.recognized_only = c.recognized_only;
    r.printed_peaks_only = c.printed_only;
    r.undetected_components = c.undetected;
    r.print_start = c.print_start;
    r.print_stop = c.print_stop;
    std::vector<std::string> names;
    for (const ResultRow& row : ReportRows(results, 0))
      names.push_back(row.component ? row.component->name.str() : "-");
    EXPECT_EQ(names, c.components);
  }
}

TEST_F(ResultsFileTest, ChannelOneReportServesEveryChannelWhenAsked) {
  method.reports[0].report_fields = {4};
  method.reports[1].report_fields = {2};
  EXPECT_EQ(ReportFor(results, 1).report_fields, (FieldList{2}));
  method.overall.print_use_channel_1 = 1;
  // The switch changes only which report is returned; channel 2's own settings are not
  // overwritten.
  EXPECT_EQ(ReportFor(results, 1).report_fields, (FieldList{4}));
}

}  // namespace
}  // namespace corv::test
