#include "quant/Identification.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/quant/QuantFixture.h"

namespace corv {
namespace {

using test::QuantFixture;

struct RowSpec {
  int number;
  double start, end;
  int rule = kLargestPeak;
  bool time_slice = false;
};

// At 1 Hz an apex at sample i lies at i × 1000 / 60 milli-minutes (integer).
TEST(IdentifyTest, WindowsAndTieBreaks) {
  struct Case {
    std::string what;
    std::vector<RowSpec> rows;
    int apex;
    int expected;  // component number, 0 for none
    bool only_total = false;
    bool include_time_slice = false;
  };
  const std::vector<Case> cases = {
      {"inside", {{1, 100, 200}}, 9, 1},
      {"on the start", {{1, 100, 200}}, 6, 0},
      {"on the end", {{1, 100, 200}}, 12, 0},
      {"apex time truncates: 7 -> 116", {{1, 116, 200}}, 7, 0},
      {"apex time truncates: 7 -> 116 > 115.9", {{1, 115.9, 200}}, 7, 1},
      {"lower rule wins", {{1, 100, 300, kLargestPeak}, {2, 100, 300, kFirstPeak}}, 9, 2},
      {"rule 0 beats a narrower window", {{1, 140, 160, kFirstPeak}, {2, 0, 900, kEachPeak}}, 9, 2},
      {"equal rules: narrower wins", {{1, 50, 400, kFirstPeak}, {2, 100, 200, kFirstPeak}}, 9, 2},
      {"equal widths: first in table", {{1, 100, 200, kLastPeak}, {2, 100, 200, kLastPeak}}, 9, 1},
      {"time slice left out", {{1, 100, 200, kLargestPeak, true}}, 9, 0},
      {"time slice taken when asked", {{1, 100, 200, kLargestPeak, true}}, 9, 1, false, true},
      {"only total rule", {{1, 100, 200, kFirstPeak}, {2, 0, 900, kTotalOfPeaks}}, 9, 2, true},
      {"only total rule, none", {{1, 100, 200, kFirstPeak}}, 9, 0, true},
      {"start after end matches nothing", {{1, 200, 100}}, 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuantFixture f;
    for (const RowSpec& r : c.rows)
      f.AddRow(r.number, r.start, r.end, r.rule).time_slice = r.time_slice;
    const ComponentEntry* found =
        Identify(f.ctx, f.ch(), c.apex, c.only_total, c.include_time_slice);
    EXPECT_EQ(found != nullptr ? found->number : 0, c.expected);
  }
}

// A reference component expected at 1000 and found at 1200 stretches the
// windows that refer to it by 1.2 about the relative start.
TEST(IdentifyTest, ReferenceScalesWindowAboutRelativeStart) {
  struct Case {
    std::string what;
    bool reference_found;
    double relative_start;
    int apex;
    bool identified;
  };
  const std::vector<Case> cases = {
      {"700 in the scaled window [480, 720]", true, 0, 42, true},
      {"450 left out of the scaled window", true, 0, 27, false},
      {"relative start 200: scaled [450, 700]", true, 200, 27, false},
      {"relative start 200: 690 inside", true, 200, 41, true},
      {"reference missing: window unscaled, 450 inside", false, 0, 27, true},
      {"reference missing: 700 outside", false, 0, 42, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuantFixture f;
    f.ch().relative_start = c.relative_start;
    ComponentEntry& ref = f.AddRow(1, 900, 1100);
    ref.expected = 1000;
    ComponentEntry& row = f.AddRow(2, 400, 600);
    row.ref_peak = 1;
    if (c.reference_found) f.AddPeak(72, 5, &ref);  // 72 samples = 1200 mm
    const ComponentEntry* found = Identify(f.ctx, f.ch(), c.apex, false, false);
    EXPECT_EQ(found == &row, c.identified);
  }
}

TEST(RetentionFactorTest, ReferenceRecordByRule) {
  struct Case {
    int rule;
    double factor;
  };
  // Records of the reference at 1000 (area 5), 1500 (10) and 2000 (10).
  const std::vector<Case> cases = {
      {kEachPeak, 1.5},     {kFirstPeak, 1.0}, {kLastPeak, 2.0}, {kLargestPeak, 1.5},
      {kTotalOfPeaks, 1.5}, {7, 1.0},  // a rule outside 0..4 makes no reference
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    QuantFixture f;
    ComponentEntry& ref = f.AddRow(1, 0, 2000, c.rule);  // middle of the window: 1000
    f.AddPeak(60, 5, &ref);
    f.AddPeak(120, 10, &ref);
    f.AddPeak(90, 10, &ref);
    EXPECT_DOUBLE_EQ(RetentionFactor(f.ctx, f.ch(), 1, 0), c.factor);
  }
}

TEST(RetentionFactorTest, DegenerateReferencesGiveOne) {
  QuantFixture f;
  ComponentEntry& ref = f.AddRow(1, -100, 100);  // expected time 0
  f.AddPeak(60, 5, &ref);
  EXPECT_EQ(RetentionFactor(f.ctx, f.ch(), 0, 0), 1.0);  // no reference
  EXPECT_EQ(RetentionFactor(f.ctx, f.ch(), 1, 0), 1.0);  // expected at 0
  ref.expected = 500;
  EXPECT_EQ(RetentionFactor(f.ctx, f.ch(), 1, 0), 2.0);
  f.ch().relative_start = 500;  // expected time on the relative start
  EXPECT_EQ(RetentionFactor(f.ctx, f.ch(), 1, 0), 1.0);
  f.ch().relative_start = 0;
  f.ch().peak_results.Clear();
  f.AddPeak(0, 5, &ref);  // found at time 0
  EXPECT_EQ(RetentionFactor(f.ctx, f.ch(), 1, 0), 1.0);
}

// Components 1 -> 2 -> ... -> 7, each found at twice its expected time.
// Level k's factor is 2 / (factor of level k + 1), and the seventh level
// (depth 6) counts as 1, so the factors alternate 1, 2, 1, ... from the top.
TEST(RetentionFactorTest, ChainStopsAtTheSeventhLevel) {
  QuantFixture f;
  for (int k = 1; k <= 7; ++k) {
    ComponentEntry& row = f.AddRow(k, 0, 0);
    row.expected = 500.0 * k;
    row.ref_peak = k < 7 ? k + 1 : 0;
    f.AddPeak(60 * k, 1, &row);  // 1000 k milli-minutes
  }
  EXPECT_DOUBLE_EQ(RetentionFactor(f.ctx, f.ch(), 7, 5), 2.0);  // still evaluated
  EXPECT_DOUBLE_EQ(RetentionFactor(f.ctx, f.ch(), 7, 6), 1.0);  // the seventh level
  EXPECT_DOUBLE_EQ(RetentionFactor(f.ctx, f.ch(), 6, 5), 2.0);
  EXPECT_DOUBLE_EQ(RetentionFactor(f.ctx, f.ch(), 2, 1), 2.0);
  EXPECT_DOUBLE_EQ(RetentionFactor(f.ctx, f.ch(), 1, 0), 1.0);
}

TEST(RetentionFactorTest, ReferenceCycleEnds) {
  QuantFixture f;
  ComponentEntry& a = f.AddRow(1, 0, 0);
  ComponentEntry& b = f.AddRow(2, 0, 0);
  a.expected = b.expected = 500;
  a.ref_peak = 2;
  b.ref_peak = 1;
  f.AddPeak(60, 1, &a);
  f.AddPeak(60, 1, &b);
  EXPECT_DOUBLE_EQ(RetentionFactor(f.ctx, f.ch(), 1, 0), 1.0);
}

}  // namespace
}  // namespace corv
