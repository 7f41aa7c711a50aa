// The printed report on a recording page: what is drawn where, page by page.

#include "postrun/Report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/IntegrationPoint.h"
#include "method/SettingsFile.h"
#include "platform/HeadlessHost.h"
#include "postrun/ReportPage.h"
#include "tests/support/TempDir.h"
#include "view/RecordingPrintDevice.h"

namespace corv::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// A page of 2000 x 2810 device units at 254 dpi (ten units a millimetre),
// text 10 units a character and 20 a line.
view::DeviceCaps Page() {
  // The millimetre sizes and the dpi have to agree, 2000 / 200 = 254 / 25.4 = 10 units a
  // millimetre, so that a length reckoned from either one comes to the same expected coordinate.
  view::DeviceCaps caps;
  caps.width = 2000;
  caps.height = 2810;
  caps.width_mm = 200;
  caps.height_mm = 281;
  caps.dpi_x = caps.dpi_y = 254;
  return caps;
}

// One recorded drawing operation taken apart. The second point, x1 and y1, means something only
// for operations drawn between two points, such as textrect and line.
struct Op {
  std::string kind;
  int x = 0, y = 0, x1 = 0, y1 = 0;
  std::string text;
};

// "text 10,20 A", "textrect 0,20 150,40 R A", "line 1,2 3,4 #000000".
Op Parse(const std::string& line) {
  // A line that fits neither form below still yields its first word as the kind, with an empty
  // text.
  Op op;
  char kind[16] = {};
  int n = 0;
  // The longer form has to be tried first, because the three-field form would match it too and
  // leave the second point in the text. %n is not counted in the result; it gives the offset where
  // the text begins, 21 for "textrect 0,20 150,40 R A".
  if (std::sscanf(line.c_str(), "%15s %d,%d %d,%d %n", kind, &op.x, &op.y, &op.x1, &op.y1, &n) ==
      5) {
    op.text = line.substr(static_cast<size_t>(n));
    // Drops the alignment letter and its space, so "R A" gives "A" and tests can search for the
    // bare text.
    if (std::string(kind) == "textrect" && op.text.size() >= 2) op.text = op.text.substr(2);
  } else if (std::sscanf(line.c_str(), "%15s %d,%d %n", kind, &op.x, &op.y, &n) == 3) {
    // The first scan may have stored a leading number of this text in x1 before it gave up: "text
    // 10,20 10.0000" comes out with x1 = 10. Do not read x1 or y1 of a plain text operation.
    op.text = line.substr(static_cast<size_t>(n));
  }
  op.kind = kind;
  return op;
}

// Holds the tables a report is printed from and the device that records the drawing. Tests change
// channels, method and ctx in place, and the next Print() works from those changes. Members are
// built in the order they are declared, so channels, method and host must stay above results, and
// results above ctx.
class ReportTest : public ::testing::Test {
 protected:
  ReportTest() : results{channels, method, host, {}}, ctx{results} {
    ctx.settings = &settings;
    // At 1 Hz a sample index is also a time in seconds, so an apex of 120 is printed as 2.000
    // minutes.
    for (int k = 0; k < kChannelCount; ++k) channels[k].rate_hz = 1;
    // Without a settings file the built-in decimals apply; expected texts such as "2.000" and
    // "10.0000" depend on them.
    LoadReportPrecision(method.reports, nullptr);
  }

  // Forgets the operations of an earlier print first, so a test that prints twice sees only the
  // second result.
  PrintOutcome Print() {
    device.ops.clear();
    return PrintReport(ctx, device);
  }

  // The texts drawn, with where they were drawn.
  std::vector<Op> Texts() const {
    std::vector<Op> out;
    // The prefix "text" matches both text and textrect lines; the order of drawing is kept, which
    // the tests that index into the result rely on.
    for (const std::string& line : device.ops)
      if (line.rfind("text", 0) == 0) out.push_back(Parse(line));
    return out;
  }
  // Gives the first operation whose whole text equals the one asked for, on whichever page it was
  // drawn. "1" therefore does not find "10", and a text that is repeated is found at its first
  // place only.
  std::optional<Op> FindText(const std::string& text) const {
    for (const Op& op : Texts())
      if (op.text == text) return op;
    return std::nullopt;
  }
  std::vector<std::string> TextLines() const {
    std::vector<std::string> out;
    for (const Op& op : Texts()) out.push_back(op.text);
    return out;
  }

  // A 10-minute run at 1 Hz: a flat signal with peaks of 100 mV.
  void Run(int channel, std::initializer_list<int> apexes_s) {
    Channel& c = channels[channel];
    // The baseline of 1000 is 1 mV on the scale where 100000 is 100 mV.
    c.samples.assign(600, 1000);
    c.sample_count = c.capacity = 600;
    for (int apex : apexes_s) {
      // Each peak is a triangle of eleven samples, falling from 100000 at the apex to 25000 five
      // samples away. The apex must therefore lie between 5 and 594, or the loop writes outside
      // the 600 samples.
      for (int i = -5; i <= 5; ++i)
        c.samples[static_cast<size_t>(apex + i)] = 100000 - 15000 * std::abs(i);
      // No integration runs here, so the peak's record is entered by hand. The three areas are
      // equal, and the height is the apex less the baseline, 100000 - 1000.
      PeakRecord r;
      r.apex = apex;
      r.raw_area = r.area = r.quant_area = 10.0;
      r.height = 99000;
      c.peak_results.Insert(r);
    }
  }

  // Despite their names, start_mm and stop_mm are thousandths of a minute: 0 to 10000 covers the
  // whole run of Run(). The signal scale is 0 to 100 mV, so a peak's apex reaches the far edge,
  // and the speed is one inch a minute.
  void ChartOnly(int channel, int start_mm, int stop_mm) {
    ReportSettings& r = method.reports[static_cast<size_t>(channel)];
    r.print_chrom = 1;
    r.print_start = start_mm;
    r.print_stop = stop_mm;
    r.print_min = 0;
    r.print_max = 100;
    r.chart_speed = 1;
  }

  TempDir dir;
  // Built from dir, so it has to be declared after it.
  SettingsFile settings{dir.File("MELDRIX.INI")};
  HeadlessHost host;
  ChannelTable channels;
  ControlFile method;
  ResultsContext results;
  PrintContext ctx;
  view::RecordingPrintDevice device{Page()};
};

TEST_F(ReportTest, MarginsComeFromCentimetresUnlessDeviceUnitsAreGiven) {
  struct Case {
    const char* ini;
    PageMargins expected;
  };
  // The last case shows which key wins: TopMargin=40 is taken as it stands although
  // TopMarginCM=2.5 would give 250, and a side with neither key gets 0.
  const Case cases[] = {
      {"", {0, 0, 0, 0}},
      // A page of 2810 units over 281 mm and 2000 over 200 mm: 100 a centimetre.
      {"[Print]\nTopMarginCM=2.5\nBottomMarginCM=1\nLeftMarginCM=1.5\nRightMarginCM=0.55\n",
       {250, 100, 150, 55}},
      {"[Print]\nTopMarginCM=2.5\nTopMargin=40\nLeftMargin=7\n", {40, 0, 7, 0}},
  };
  for (const Case& c : cases) {
    WriteFileBytes(dir.File("M.INI"), c.ini);
    // A new SettingsFile for each case reads what was just written to the same path.
    SettingsFile ini(dir.File("M.INI"));
    const PageMargins m = ReadPageMargins(&ini, Page());
    EXPECT_EQ(m.top, c.expected.top) << c.ini;
    EXPECT_EQ(m.bottom, c.expected.bottom) << c.ini;
    EXPECT_EQ(m.left, c.expected.left) << c.ini;
    EXPECT_EQ(m.right, c.expected.right) << c.ini;
  }
}

TEST_F(ReportTest, HeaderLinesHaveRightAlignedLabelsAndValuesAtSixteenCharacters) {
  Channel& c = channels[0];
  c.lab_name = "North lab";
  c.operator_name = "Lee";
  c.run_month = 3, c.run_day = 5, c.run_year = 2026, c.run_hour = 7, c.run_minute = 8;
  c.conditions = "first second third";
  ReportSettings& r = method.reports[0];
  r.print_header = 1;
  // The index is the item's place in the header: 0 is the lab name and 5 the analysis date.
  r.header_fields[0] = r.header_fields[5] = r.header_fields[19] = 1;
  ctx.logins_in_force = true;  // the operator line prints unasked
  ASSERT_EQ(Print(), PrintOutcome::Printed);

  const std::optional<Op> label = FindText("Lab name");
  ASSERT_NE(label, std::nullopt);
  EXPECT_EQ(label->x1, 150);  // right-aligned in 15 characters
  const std::optional<Op> value = FindText("North lab");
  ASSERT_NE(value, std::nullopt);
  // Sixteen characters of 10 units, which leaves one character free after the labels that end at
  // 150.
  EXPECT_EQ(value->x, 160);
  EXPECT_EQ(value->y, label->y);
  // No seconds were set for the run, so they print as 00.
  EXPECT_NE(FindText("03/05/2026 07:08:00"), std::nullopt);
  EXPECT_NE(FindText("Lee"), std::nullopt);
  EXPECT_THAT(TextLines(), Not(Contains("Client")));
  // Lines are in item order, one line height apart.
  EXPECT_EQ(FindText("Analysis date")->y, label->y + 20);
}

TEST_F(ReportTest, CommentsWrapInTheValueColumn) {
  // The value column is 2000 - 160 units: 184 characters. Words of 100 wrap.
  const std::string word(100, 'w');
  // Two words and a space need 201 characters, more than the 184 that fit, so each of the three
  // words gets a line of its own.
  channels[0].conditions = word + " " + word + " " + word;
  method.reports[0].print_header = 1;
  method.reports[0].header_fields[19] = 1;
  ASSERT_EQ(Print(), PrintOutcome::Printed);
  int lines = 0;
  for (const Op& op : Texts())
    if (op.text == word) {
      EXPECT_EQ(op.x, 160);
      // With no margins and no other item selected the comment starts at the top of the page: y is
      // 0, 20 and 40.
      EXPECT_EQ(op.y, 20 * lines);
      ++lines;
    }
  EXPECT_EQ(lines, 3);
}

TEST_F(ReportTest, UseChannelOneFormatPrintsEveryChannelWithChannelOnesLayout) {
  // print_channel counts from 0, so 1 prints the second channel.
  method.overall.print_channel = 1;
  method.reports[0].print_header = 1;
  method.reports[0].header_fields[0] = 1;
  method.reports[0].copies = 2;
  channels[1].lab_name = "Second";
  ASSERT_EQ(Print(), PrintOutcome::Printed);
  // A layout that selects nothing is still a successful print, hence the Printed outcome above.
  EXPECT_EQ(FindText("Second"), std::nullopt);  // channel 2's own layout prints nothing

  method.overall.print_use_channel_1 = 1;
  ASSERT_EQ(Print(), PrintOutcome::Printed);
  std::vector<std::string> seconds;
  for (const std::string& t : TextLines())
    if (t == "Second") seconds.push_back(t);
  // The text comes from channel 2, while the layout and the number of copies come from channel 1;
  // each copy starts a page of its own.
  EXPECT_EQ(seconds.size(), 2u);  // with channel 1's copies
  EXPECT_EQ(device.With("startpage").size(), 2u);
}

TEST_F(ReportTest, ChartSpeedZeroPrintsOneInchPerMinute) {
  Run(0, {});
  // Four minutes at one inch each are 1016 units, which fit on a single page.
  ChartOnly(0, 0, 4000);
  method.reports[0].chart_speed = 1;
  ASSERT_EQ(Print(), PrintOutcome::Printed);
  const std::vector<std::string> one_inch = device.ops;
  method.reports[0].chart_speed = 0;
  ASSERT_EQ(Print(), PrintOutcome::Printed);
  // Comparing whole recordings shows that speed 0 gives the same drawing as speed 1 throughout,
  // not just the same labels.
  EXPECT_EQ(device.ops, one_inch);

  // Minute labels one inch (254 units) apart.
  const std::optional<Op> one = FindText("1");
  const std::optional<Op> two = FindText("2");
  ASSERT_NE(one, std::nullopt);
  ASSERT_NE(two, std::nullopt);
  // Takes the middle of each label's rectangle; the tolerance of one unit below allows for
  // rounding.
  const int spacing = (two->y + two->y1) / 2 - (one->y + one->y1) / 2;
  EXPECT_NEAR(spacing, 254, 1);
  method.reports[0].chart_speed = 2;
  ASSERT_EQ(Print(), PrintOutcome::Printed);
  // At two inches a minute the labels are 508 units apart. Their tops can be compared directly
  // because both labels are equally high.
  EXPECT_NEAR((FindText("2")->y - FindText("1")->y), 2 * 254, 2);
}

TEST_F(ReportTest, TwoSelectedChannelsPrintInTwoHalfWidthColumns) {
  method.overall.print_multi_channel = 1;
  // One flag for each channel: the first and the third are selected, and they take the left and
  // right columns in that order.
  method.overall.print_multi_channels = {1, 0, 1, 0, 0, 0};
  for (int k : {0, 2}) {
    method.reports[static_cast<size_t>(k)].print_header = 1;
    method.reports[static_cast<size_t>(k)].header_fields[17] = 1;
  }
  channels[0].sample_name = "Left sample";
  channels[2].sample_name = "Right sample";
  ASSERT_EQ(Print(), PrintOutcome::Printed);
  const std::optional<Op> left = FindText("Left sample");
  const std::optional<Op> right = FindText("Right sample");
  ASSERT_NE(left, std::nullopt);
  ASSERT_NE(right, std::nullopt);
  EXPECT_EQ(left->x, 160);
  // Half of the 2000-unit page is 1000, where the second column begins; the label width of 160 is
  // counted again from there.
  EXPECT_EQ(right->x, 1000 + 160);
  EXPECT_EQ(left->x1, 1000);     // the value stops at its column's edge
  EXPECT_EQ(right->y, left->y);  // same page, same line
  EXPECT_EQ(device.With("startpage").size(), 1u);
}

TEST_F(ReportTest, PrintedPeaksOnlyLeavesOutPeaksOutsideThePrintedTimes) {
  Run(0, {120, 240, 360});  // 2, 4 and 6 minutes
  ReportSettings& r = method.reports[0];
  r.print_report = 1;
  r.report_fields = {2};  // retention time
  // The printed times are in thousandths of a minute, so 1000 to 5000 keeps the peaks at 2 and 4
  // minutes and leaves out the one at 6.
  r.print_start = 1000;
  r.print_stop = 5000;
  r.printed_peaks_only = 1;
  ASSERT_EQ(Print(), PrintOutcome::Printed);
  EXPECT_THAT(TextLines(), Contains("2.000"));
  EXPECT_THAT(TextLines(), Contains("4.000"));
  EXPECT_THAT(TextLines(), Not(Contains("6.000")));
  r.printed_peaks_only = 0;
  ASSERT_EQ(Print(), PrintOutcome::Printed);
  EXPECT_THAT(TextLines(), Contains("6.000"));
}

TEST_F(ReportTest, EmptyTablePrintsHeadingsAnEmptyLineAndTheTotals) {
  ReportSettings& r = method.reports[0];
  r.print_report = 1;
  r.report_fields = {1, 4, 5, 0};  // Number, Area, Area %, Component
  ASSERT_EQ(Print(), PrintOutcome::Printed);
  const std::vector<Op> texts = Texts();
  // Four headings and three totals. The Component column has no total, so the totals are texts 4
  // to 6: the peak count, the area and the area percentage.
  ASSERT_EQ(texts.size(), 7u) << ::testing::PrintToString(TextLines());
  // One empty line, the headings, one empty line for the missing rows, totals.
  EXPECT_EQ(texts[0].y, 20);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(texts[i].y, 20);
  EXPECT_EQ(texts[4].text, "0");
  EXPECT_EQ(texts[4].y, 60);
  EXPECT_EQ(texts[6].text, "100.0000");
  // The totals stand right-aligned under their columns.
  EXPECT_EQ(texts[4].x1, texts[0].x1);
}

TEST_F(ReportTest, ResultsColumnsWidenToTheirWidestCell) {
  Run(0, {120});
  // Changes the record already in the table, so the area no longer agrees with the samples; only
  // its printed width matters here.
  PeakRecord& peak = *channels[0].peak_results.begin();
  peak.raw_area = peak.area = peak.quant_area = 123456789.0;
  ReportSettings& r = method.reports[0];
  r.print_report = 1;
  r.report_fields = {4, 2};
  ASSERT_EQ(Print(), PrintOutcome::Printed);
  const std::optional<Op> area = FindText("123456789.0000");
  ASSERT_NE(area, std::nullopt) << ::testing::PrintToString(TextLines());
  const std::optional<Op> time = FindText("2.000");
  ASSERT_NE(time, std::nullopt);
  // Area's 14 characters and a separating character before Retention.
  EXPECT_EQ(area->x1 - area->x, 140);
  EXPECT_EQ(time->x, area->x1 + 10);
}

TEST_F(ReportTest, ChromatogramRunsOnToASecondPageWithAMoveAndItsOwnFrame) {
  Run(0, {120, 480});
  ChartOnly(0, 0, 10000);  // ten inches of a 11-inch page less its header lines
  method.reports[0].print_chrom = 1;
  // Ten minutes at 1.5 inches are 3810 units, more than the 2810 of one page but less than two
  // pages.
  method.reports[0].chart_speed = 1.5;
  method.reports[0].print_min = -10;  // the zero line stands apart from the frame
  ASSERT_EQ(Print(), PrintOutcome::Printed);
  EXPECT_EQ(device.With("startpage").size(), 2u);
  EXPECT_EQ(device.With("endpage").size(), 2u);
  EXPECT_EQ(device.With("enddoc").size(), 1u);
  // The frame's left edge is drawn on both pages from the page's first row.
  int frames = 0;
  for (const std::string& line : device.ops) {
    const Op op = Parse(line);
    // Counts vertical lines at x = 35 longer than 500 units, so short strokes there do not count.
    // At least 3810 - 2810 = 1000 units of chart are left for the second page, so its frame passes
    // the limit as well.
    if (op.kind == "line" && op.x == op.x1 && op.x == 35 && op.y1 - op.y > 500) ++frames;
  }
  EXPECT_EQ(frames, 2);
}

TEST_F(ReportTest, PeakTextsStandBesideTheApexAndInTheMargins) {
  Run(0, {120});
  ChartOnly(0, 0, 3000);
  ReportSettings& r = method.reports[0];
  // Column 2 is the retention time, printed in the margin as "2.000"; column 4 below is the area,
  // printed beside the apex as "10.0000".
  r.left_fields = {2};
  r.peak_fields = {4};
  ASSERT_EQ(Print(), PrintOutcome::Printed);
  // The left margin is the retention column's width: 8 characters and a half.
  const std::optional<Op> left = FindText("2.000");
  ASSERT_NE(left, std::nullopt);
  EXPECT_EQ(left->x, 0);
  const std::optional<Op> beside = FindText("10.0000");
  ASSERT_NE(beside, std::nullopt);
  // The apex (100 mV, the maximum) is at the right edge: the text moves left.
  EXPECT_LE(beside->x + 70, 1999 - 5);
  // Half a line of 20 units is 10, so the middle of the text beside the apex is level with the
  // middle of the margin text.
  EXPECT_EQ(beside->y + 10, (left->y + left->y1) / 2);
}

TEST_F(ReportTest, AbortStopsTheSectionAndAbandonsTheDocument) {
  Run(0, {});
  ChartOnly(0, 0, 10000);
  int polls = 0;
  // The first 50 calls let the job go on and the 51st cancels it. A further call would raise the
  // count to 52 and fail the last check.
  ctx.poll = [&polls] { return ++polls > 50; };
  EXPECT_EQ(Print(), PrintOutcome::Aborted);
  EXPECT_EQ(device.With("abortdoc").size(), 1u);
  EXPECT_TRUE(device.With("enddoc").empty());
  EXPECT_EQ(polls, 51);  // nothing asks again once cancelled
}

TEST_F(ReportTest, FailingPagesAndRefusedDocumentsStopTheJob) {
  Run(0, {});
  ChartOnly(0, 0, 10000);
  // At this speed the chart needs two pages, so a page ends while there is still something to
  // draw.
  method.reports[0].chart_speed = 1.5;
  device.fail_end_page = 1;
  EXPECT_EQ(Print(), PrintOutcome::Failed);
  EXPECT_EQ(device.With("abortdoc").size(), 1u);
  EXPECT_TRUE(device.With("enddoc").empty());

  view::RecordingPrintDevice refusing(Page());
  refusing.refuse_document = true;
  EXPECT_EQ(PrintReport(ctx, refusing), PrintOutcome::NotStarted);
  // A document that never began leaves no trace on the device, not even an abort.
  EXPECT_TRUE(refusing.ops.empty());
}

TEST_F(ReportTest, PrinterIsBusyOnlyWhileItEndsAPageOrTheDocument) {
  // Notes the busy flag at the moment of each call, before passing the call on, so the test sees
  // what the flag was while the device worked.
  class Watching : public view::RecordingPrintDevice {
   public:
    using RecordingPrintDevice::RecordingPrintDevice;
    bool* busy = nullptr;
    std::vector<bool> seen;
    bool EndPage() override {
      seen.push_back(*busy);
      return RecordingPrintDevice::EndPage();
    }
    bool EndDocument() override {
      seen.push_back(*busy);
      return RecordingPrintDevice::EndDocument();
    }
    void Text(int x, int y, std::string_view text) override {
      seen.push_back(*busy);
      RecordingPrintDevice::Text(x, y, text);
    }
  };
  bool busy = false;
  ctx.printer_busy = &busy;
  Watching watching(Page());
  watching.busy = &busy;
  method.reports[0].print_header = 1;
  method.reports[0].header_fields[1] = 1;
  ASSERT_EQ(PrintReport(ctx, watching), PrintOutcome::Printed);
  // False for the one Text call, then true for EndPage and true for EndDocument.
  EXPECT_EQ(watching.seen, (std::vector<bool>{false, true, true}));
  // The flag has to be lowered again after the last call, or the printer would seem busy for good.
  EXPECT_FALSE(busy);
}

TEST_F(ReportTest, LogoIsAPictureFileCutAtTheFirstSeparatorAndFortyEightMillimetresWide) {
  WriteFileBytes(dir.File("MELDRIX.INI"), "[Display]\nLogo=LOGO.PNG /x\n");
  // Opened only after the file is written, and again below for the second version of the file.
  SettingsFile ini(dir.File("MELDRIX.INI"));
  ctx.settings = &ini;
  std::string asked;
  // Stands in for the picture decoder: it keeps the path it was asked for and returns 100 x 50
  // pixels, which is why the buffer holds 5000.
  ctx.load_image = [&asked](const std::string& path, view::Bitmap& out) {
    asked = path;
    out = {100, 50, std::vector<uint32_t>(5000, 0)};
    return true;
  };
  ASSERT_EQ(Print(), PrintOutcome::Printed);
  // The "/x" after the space is dropped, and the bare file name is looked for in the settings
  // file's folder.
  EXPECT_EQ(asked, dir.File("LOGO.PNG"));
  // 48 mm of a 200 mm page of 2000 units, against the right edge.
  EXPECT_EQ(device.With("bitmap"), std::vector<std::string>{"bitmap 1520,0 2000,240"});

  WriteFileBytes(dir.File("MELDRIX.INI"), "[Display]\nLogo=LOGO.PNG\nLogoScale=0\n");
  SettingsFile unscaled(dir.File("MELDRIX.INI"));
  ctx.settings = &unscaled;
  ASSERT_EQ(Print(), PrintOutcome::Printed);
  // Without scaling a pixel is one unit, so the 100 pixels take 1900 to 2000.
  EXPECT_EQ(device.With("bitmap"), std::vector<std::string>{"bitmap 1900,0 2000,50"});
}

TEST_F(ReportTest, HeaderListsAndTheEventPrintoutShareTheEventTable) {
  Channel& c = channels[0];
  c.event_file = "RUN.EVT";
  // The description's index is the relay's place after A: entry 1 belongs to relay B, the event
  // kRelayOnA + 1 below.
  c.event_descriptions[1] = "Valve";
  const auto add = [&c](int32_t kind, int32_t time, double value, std::string_view text) {
    EventEntry& e = c.events.emplace_back();
    e.kind = kind;
    // Event times are in thousandths of a minute: 1500 prints as 1.500.
    e.time = time;
    e.value = value;
    e.text = text;
  };
  add(kRelayOnA + 1, 1500, 0, "");
  add(kEventPeakSensitivity, 2250, 80.5, "");
  add(kEventDosCommand, 3000, 0, "echo a long command line");
  // Times and descriptions alternate, in drawing order. The DOS command is cut after 15
  // characters, "echo a long com".
  const std::vector<std::string> rows{"1.500", "B ON (Valve)",
                                      "2.250", "PEAK SENSITIVITY 80.50",
                                      "3.000", "DOS COMMAND echo a long com"};
  // PrintEventTable is called directly, without the Print() helper that clears the recording.
  device.ops.clear();
  ASSERT_EQ(PrintEventTable(ctx, device, 0), PrintOutcome::Printed);
  std::vector<std::string> lines = TextLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Event file: RUN.EVT");
  // The first three texts are the title and the column headings; the rows after them must be the
  // same in both printouts.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), rows);

  method.reports[0].print_header = 1;
  method.reports[0].header_event_list = 1;
  ASSERT_EQ(Print(), PrintOutcome::Printed);
  lines = TextLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Events:");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), rows);
  // The event column starts 12 characters right of the time.
  EXPECT_EQ(FindText("B ON (Valve)")->x, FindText("1.500")->x + 120);
}

TEST_F(ReportTest, CalibrationTableShowsUsedLevelsTheirHistoryAndTheConversionRow) {
  ComponentEntry& row = channels[0].components.emplace_back();
  row.calibration_file = "ETHANE.CAL";
  // The first number is the response and the second the amount, followed by the two previous
  // responses. Both levels give 100 for each unit of amount, in line with the formula below.
  row.calibration.levels[0] = {100, 1, 90, 80};
  row.calibration.levels[1] = {400, 4, 0, 0};
  row.calibration.history_use = 1;
  CalibrationStats stats;
  stats.formula = "Y=100.00X";
  struct Case {
    CalibrationConversion conversion;
    bool conversion_row;
  };
  // The conversion row, recognized by its "?", appears only when both numbers of the conversion
  // are set; either one at zero leaves it out.
  for (const Case& c : {Case{{2, 200}, true}, Case{{2, 0}, false}, Case{{0, 200}, false}}) {
    device.ops.clear();
    ASSERT_EQ(PrintCalibration(ctx, device, 0, row, stats, c.conversion), PrintOutcome::Printed);
    const std::vector<std::string> lines = TextLines();
    EXPECT_THAT(lines, Contains("Calibration file: ETHANE.CAL"));
    EXPECT_THAT(lines, Contains("Y=100.00X"));
    EXPECT_THAT(lines, Contains("Previous #2"));
    // Level 1 averages its previous response in; level 2 has none to average.
    const std::optional<Op> level1 = FindText("95.000");
    ASSERT_NE(level1, std::nullopt);
    EXPECT_EQ(FindText("90.000")->y, level1->y);
    EXPECT_EQ(FindText("N/A")->y, level1->y);  // history 1 uses no second previous
    // Having no previous response, level 2 keeps 400; averaging in its zero would have shown 200.
    EXPECT_NE(FindText("400.000"), std::nullopt);
    EXPECT_EQ(FindText("?").has_value(), c.conversion_row);
  }
}

}  // namespace
}  // namespace corv::test
