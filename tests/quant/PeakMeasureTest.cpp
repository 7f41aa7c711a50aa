/*
 * Checks how one report cell is derived from a peak record or a component row, and how its value
 * becomes text. SetUp rebuilds the same small channel before each fixture test, and Cell passes a
 * column through PeakMeasure and then Show, so expectations are plain strings. Later tests alter
 * that state with a reference peak, a second channel or a stub source. The last two need no
 * channel.
 */
#include "quant/PeakMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/NumberText.h"
#include "tests/quant/QuantFixture.h"

namespace corv {
namespace {

using test::QuantFixture;

// A cell as text: "-" for an empty cell, texts as they are, numbers with
// four decimals.
std::string Show(const MeasureValue& v, int column) {
  // Empty is tested before the column is looked up, so a text column without a value shows "-"
  // while a present but blank text shows nothing.
  if (v.empty) return "-";
  if (ResultColumns()[static_cast<size_t>(column)].kind == ColumnKind::Text) return v.text;
  return FormatFixed(v.number, 4);
}

// One small chromatogram at 1 Hz (an apex at sample i lies at i × 1000 / 60
// milli-minutes), checked by hand:
// - p1: "Benzene" at sample 30 (500 mm), half-height width 6 samples, 5 % and
//   10 % width points 25/36 and 25/35, manual;
// - p2: unidentified at sample 60 (1000 mm), spike-subtracted, with its
//   apex on its width points and a half-height width of 0;
// - "Toluene": a component of the table that was not detected.
class PeakMeasureTest : public ::testing::Test {
 protected:
  QuantFixture f;
  MeasureContext ctx;
  // These pointers refer to entries held by f. UnknownLabelAndShift adds a row and a peak and then
  // still uses benzene and p1, so AddRow and AddPeak must not move earlier entries.
  ComponentEntry* benzene = nullptr;
  ComponentEntry* toluene = nullptr;
  PeakRecord* p1 = nullptr;
  PeakRecord* p2 = nullptr;

  void SetUp() override {
    Channel& c = f.ch();
    c.samples.assign(70, 0);
    c.samples[30] = 2600;
    c.samples[60] = 1100;
    c.sample_count = c.capacity = 70;
    c.unretained = 100;
    c.lab_name = "Lab";
    c.carrier = "He";
    c.conditions = "cond";
    c.qc_batch = "Q7";
    c.run_month = 3, c.run_day = 5, c.run_year = 1999;
    c.run_hour = 14, c.run_minute = 7, c.run_second = 9;
    c.matching_signature = "sig";
    c.matching_score = 0.75;
    c.last_value = 1234;
    c.autorange_state = 1;

    benzene = &f.AddRow(1, 400, 600);
    benzene->name = "Benzene";
    benzene->units = "ppm";
    benzene->multiplier = 3;
    benzene->area_alarm = 1;
    benzene->area_low = 20;
    toluene = &f.AddRow(2, 700, 800);
    toluene->name = "Toluene";
    toluene->units = "mg";

    p1 = &f.AddPeak(30, 12.5, benzene);
    p1->height = 2500;
    p1->start = 24, p1->end = 36;
    p1->half_left = 27, p1->half_right = 33;
    p1->tenth_left = 25, p1->tenth_right = 35;
    p1->twentieth_left = 25, p1->twentieth_right = 36;
    p1->centroid = 31;
    p1->area_percent = 25;
    p1->norm_percent = 40;
    p1->measure = 20;
    p1->amount = 60;
    p1->manual = 1;

    p2 = &f.AddPeak(60, 37.5);
    p2->height = 1000;
    p2->start = 54, p2->end = 66;
    // Both sides coincide with the apex, so ratios over these widths would divide by zero: columns
    // 15, 17, 18, 45 and 46 must come out empty, while column 20 shows 0.
    p2->half_left = p2->half_right = 60;
    p2->tenth_left = p2->tenth_right = 60;
    p2->twentieth_left = p2->twentieth_right = 60;
    p2->area_percent = 75;
    // -1 marks no result. Column 7 passes it through, whereas columns 6 and 8 turn it into 0.
    p2->norm_percent = -1;
    p2->measure = -1;
    p2->amount = -1;
    p2->spike_subtracted = 1;

    ctx.quant = f.ctx;
    ctx.settings.label_scale_x = 2;
    ctx.settings.mdl_limit = 25;
  }

  // A record passed with a null component still yields Benzene's name and units, taken from the
  // record's own component. A null record with a component gives the cells of an undetected one.
  std::string Cell(int column, const PeakRecord* record, const ComponentEntry* component) {
    return Show(PeakMeasure(ctx, column, record, component, f.ch()), column);
  }
};

TEST_F(PeakMeasureTest, AllColumns) {
  struct Case {
    int column;
    std::string p1, p2, undetected;
  };
  // More cells traced for p1: column 16 is (500 − 100) / 100 = 4 with unretained at 100, column 17
  // is (36 − 30) / (30 − 25) = 1.2, and column 45 is (36 − 25) / (2 × 5) = 1.1.
  const std::vector<Case> cases = {
      {0, "Benzene", "(unknown)", "Toluene"},
      {1, "1.0000", "0.0000", "2.0000"},
      {2, "1.0000", "2.0000", "0.0000"},  // minutes × label scale 2
      {3, "2.5000", "1.0000", "0.0000"},
      {4, "12.5000", "37.5000", "0.0000"},
      {5, "25.0000", "75.0000", "0.0000"},
      {6, "-1.0000", "0.0000", "0.0000"},  // 20 is below the MDL limit 25; -1 reports 0
      {7, "40.0000", "-1.0000", "0.0000"},
      {8, "60.0000", "0.0000", "0.0000"},
      {9, "ppm", "", "mg"},
      {10, "-1.0000", "-1.0000", "0.0000"},  // 60 / 3 = 20 and 0 are below the limit
      {11, "12500.0000", "37500.0000", "0.0000"},
      {12, "M", "S", ""},
      {13, "0.0000", "0.0000", "0.0000"},
      {14, "0.0000", "-", "0.0000"},    // uncalibrated: one level, no spread
      {15, "138.5000", "-", "0.0000"},  // 5.54 × 30² / 6²; no half-height width
      {16, "4.0000", "9.0000", "0.0000"},
      {17, "1.2000", "-", "0.0000"},
      {18, "1.0000", "-", "0.0000"},
      {19, "12.0000", "12.0000", "0.0000"},  // 12 samples = 200 mm = 12 s
      {20, "6.0000", "0.0000", "0.0000"},
      {21, "-", "-", "0.0000"},
      {22, "10.0000", "0.0000", "0.0000"},  // 2 × 30 / (0 + 6); the last peak has no next
      {23, "Lab", "Lab", "Lab"},
      {24, "", "", ""},
      {28, "03/05/1999 14:07:09", "03/05/1999 14:07:09", "03/05/1999 14:07:09"},
      {33, "He", "He", "He"},
      {41, "cond", "cond", "cond"},
      {42, "Q7", "Q7", "Q7"},
      {43, "Area low", "", ""},
      {44, "2.6000", "1.1000", "0.0000"},
      {45, "1.1000", "-", "0.0000"},
      {46, "1.0000", "-", "0.0000"},
      {47, "-", "-", "-"},
      {54, "-", "-", "-"},
      {55, "1.0320", "0.0000", "0.0000"},  // sample 31 = 516 mm
      {56, "1.0000", "1.0000", "1.0000"},
      {57, "sig", "sig", "sig"},
      {58, "0.7500", "0.7500", "0.7500"},
      {59, "-", "-", "-"},
      {60, "-", "-", "-"},
      {61, "-", "-", "-"},
      {62, "1.2340", "1.2340", "1.2340"},
      {63, "1.0000", "1.0000", "1.0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(Cell(c.column, p1, nullptr), c.p1);
    EXPECT_EQ(Cell(c.column, p2, nullptr), c.p2);
    EXPECT_EQ(Cell(c.column, nullptr, toluene), c.undetected);
  }
}

TEST_F(PeakMeasureTest, NoCellIsInfiniteOrNan) {
  for (const PeakRecord* r : {p1, p2}) {
    for (int column = 0; column < kResultColumnCount; ++column) {
      // The number is checked even when the cell is empty or text, so it must be finite there too.
      const MeasureValue v = PeakMeasure(ctx, column, r, nullptr, f.ch());
      EXPECT_TRUE(std::isfinite(v.number)) << column;
    }
  }
  EXPECT_TRUE(PeakMeasure(ctx, 64, p1, nullptr, f.ch()).empty);
  EXPECT_TRUE(PeakMeasure(ctx, -1, p1, nullptr, f.ch()).empty);
}

TEST_F(PeakMeasureTest, UnknownLabelAndShift) {
  ctx.settings.unknown_label = "";
  EXPECT_EQ(Cell(kColComponent, p2, nullptr), "-");
  // Benzene refers to a reference found at twice its expected time.
  ComponentEntry& ref = f.AddRow(7, 0, 0);
  // The window 0 to 0 would put the expected time at 0, which yields a factor of 1, so it is set
  // by hand: found at 500 against 250 gives 2.
  ref.expected = 250;
  f.AddPeak(30, 1, &ref);  // 500
  benzene->ref_peak = 7;
  // The shift is that of the window start, in minutes and without the label scale of 2; with the
  // scale it would read 0.8.
  EXPECT_EQ(Cell(kColShift, p1, nullptr), "0.4000");  // 400 × 2 − 400 = 400 mm
}

// A merged copy reads the sample at its apex in the channel it came from,
// and names that channel.
TEST_F(PeakMeasureTest, MergedRecordReadsItsSourceChannel) {
  Channel& source = f.ch(2);
  source.samples.assign(70, 0);
  source.samples[30] = 4200;
  source.sample_count = 70;
  PeakRecord copy = *p1;
  copy.merged = 1;
  copy.source_channel = 2;
  EXPECT_EQ(Cell(kColHighValue, &copy, nullptr), "4.2000");
  EXPECT_EQ(Cell(kColChannel, &copy, nullptr), "3.0000");
  // The vector still holds 70 samples; sample_count is the bound that decides, and 30 is past 20.
  source.sample_count = 20;  // the apex lies beyond that channel's data
  EXPECT_EQ(Cell(kColHighValue, &copy, nullptr), "-");
}

// Stub whose results expose the arguments passed in: ProgramValue echoes the apex time in
// milli-minutes, UserCalculation shows a zero-based index, and DataloggerValue shows that its
// input was already divided by 1000.
class FixedSources : public MeasureSources {
 public:
  std::optional<double> CalibrationRsd(const ComponentEntry&) const override { return 1.5; }
  std::optional<double> ProgramValue(const Channel&, int64_t mm) const override {
    return static_cast<double>(mm);
  }
  std::optional<double> UserCalculation(const MeasureContext&, int index, const PeakRecord*,
                                        const ComponentEntry*, const Channel&) const override {
    return index * 10.0;
  }
  std::optional<std::string> TextCalculation(const MeasureContext&, int index, const PeakRecord*,
                                             const ComponentEntry*, const Channel&) const override {
    return index == 0 ? "t0" : "t1";
  }
  std::optional<double> DataloggerValue(const Channel&, double mv) const override {
    return 2 * mv + 1;
  }
};

TEST_F(PeakMeasureTest, ColumnsFromOtherSubsystems) {
  FixedSources sources;
  ctx.sources = &sources;
  EXPECT_EQ(Cell(kColRsd, p1, nullptr), "1.5000");
  EXPECT_EQ(Cell(kColTemperature, p1, nullptr), "500.0000");
  EXPECT_EQ(Cell(kColCalc1 + 3, p1, nullptr), "30.0000");
  EXPECT_EQ(Cell(kColTextCalc2, p1, nullptr), "t1");
  EXPECT_EQ(Cell(kColDatalogger, p1, nullptr), "3.4680");  // 2 × 1.234 + 1
  EXPECT_EQ(Cell(kColHighValue, p1, nullptr), "2.6000");
  // A source alone does not convert the high value. With the channel's flag set it becomes 2 × 2.6
  // + 1 = 6.2, while kColDatalogger was converted without the flag.
  f.ch().datalogger = 1;
  EXPECT_EQ(Cell(kColHighValue, p1, nullptr), "6.2000");
}

// A stored -1 becomes 0 before the limit is considered, so it does not read as below the limit. A
// value equal to the limit passes.
TEST(ReportedValueTest, Rule) {
  EXPECT_EQ(ReportedValue(-1, 0), 0);
  EXPECT_EQ(ReportedValue(-1, 5), 0);
  EXPECT_EQ(ReportedValue(0, 0), 0);
  EXPECT_EQ(ReportedValue(4.99, 5), -1);
  EXPECT_EQ(ReportedValue(5, 5), 5);
}

// The third argument sets the decimals, and -1 keeps the column's own: four for area, two for
// shift. The fourth replaces an area of -1, yet a shift of -0.5 is still printed as a number.
TEST(FormatMeasureTest, KindsAndNoResult) {
  const auto& columns = ResultColumns();
  EXPECT_EQ(FormatMeasure(columns[kColArea], {.number = 1.23456}), "1.2346");
  EXPECT_EQ(FormatMeasure(columns[kColArea], {.number = 1.23456}, 1), "1.2");
  EXPECT_EQ(FormatMeasure(columns[kColArea], {.number = -1}, -1, "MDL"), "MDL");
  EXPECT_EQ(FormatMeasure(columns[kColArea], {.number = -1}), "-1.0000");
  EXPECT_EQ(FormatMeasure(columns[kColShift], {.number = -0.5}, -1, "MDL"), "-0.50");
  EXPECT_EQ(FormatMeasure(columns[kColNumber], {.number = 12}), "12");
  EXPECT_EQ(FormatMeasure(columns[kColUnits], {.text = "ppm"}), "ppm");
  EXPECT_EQ(FormatMeasure(columns[kColPlates], {.empty = true}), "");
}

}  // namespace
}  // namespace corv
