/*
 * Tests the rules for calibration levels that fitting and quantitation rest on: how many levels
 * count as used, which response stands for a level once earlier ones are kept, and how an internal
 * standard turns amounts into ratios. Each test builds its data in memory, calls the functions
 * directly and compares fields, so no files or host are needed. Level indexes in the calls start
 * at 0, while the case texts count from 1.
 */
#include <gtest/gtest.h>

#include "quant/CalibrationLevels.h"
#include "tests/quant/CalibrationFixture.h"

namespace corv {
namespace {

using test::Levels;
using Field = LevelOrder::Field;

TEST(CalibrationLevelsTest, UsedLevelsAndTheEntryThatBreaksTheOrder) {
  struct Case {
    const char* what;
    ComponentCalibration cal;
    int used;
    int break_level;
    Field field;
  };
  // break_level is the index of the first entry that does not rise. For amounts 1, 2, 2 it is 2,
  // the same as the count of used levels. The two differ at level 1, which counts even when blank
  // but is still reported as index 0: a blank level followed by two rising ones gives used 3 and
  // break_level 0.
  const Case cases[] = {
      {"amounts 1, 2, 2: the third does not rise", Levels({{1, 10}, {2, 20}, {2, 30}}), 2, 2,
       Field::kAmount},
      {"rises by exactly 1e-5 are not rises", Levels({{1, 10}, {1.00001, 20}}), 1, 1,
       Field::kAmount},
      {"responses 10, 20, 15: the count stops at the response", Levels({{1, 10}, {2, 20}, {3, 15}}),
       2, 2, Field::kResponse},
      {"seven rising levels", Levels({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}), 7,
       -1, Field::kNone},
      {"an empty calibration counts level 1 and focuses its amount", Levels({}), 1, 0,
       Field::kAmount},
      {"a blank level 1 at the origin still leads", Levels({{0, 0}, {1, 10}, {2, 20}}), 3, 0,
       Field::kAmount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LevelOrder order = CheckLevelOrder(c.cal);
    EXPECT_EQ(order.used, c.used);
    EXPECT_EQ(UsedLevels(c.cal), c.used);
    EXPECT_EQ(order.break_level, c.break_level);
    EXPECT_EQ(order.break_field, c.field);
  }
}

TEST(CalibrationLevelsTest, AveragedResponseFollowsTheHistoryChoice) {
  ComponentCalibration cal = Levels({{1, 30}});
  CalibrationLevel& l = cal.levels[0];
  struct Case {
    int history_use;
    double previous1, previous2, expected;
  };
  // The mean needs the whole history asked for. Responses 30, 20 and 10 give 20, but with the
  // second previous response still 0 the result is 30, not the mean 25 of the two present.
  const Case cases[] = {
      {0, 20, 10, 30},  // current response alone
      {1, 20, 10, 25},  // with the previous one
      {1, 0, 10, 30},   // a first calibration has no previous response
      {2, 20, 10, 20},  // with both previous ones
      {2, 20, 0, 30},   // only one previous response: the current alone
  };
  for (const Case& c : cases) {
    cal.history_use = c.history_use;
    l.previous1 = c.previous1;
    l.previous2 = c.previous2;
    EXPECT_DOUBLE_EQ(AveragedResponse(cal, 0), c.expected) << c.history_use;
  }
  // Indexes just outside 0 to 6 give 0 instead of reading beside the levels.
  EXPECT_EQ(AveragedResponse(cal, -1), 0);
  EXPECT_EQ(AveragedResponse(cal, 7), 0);
}

TEST(CalibrationLevelsTest, StoringAResponseMovesTheHistoryBack) {
  ComponentCalibration cal;
  for (double v : {100.0, 200.0, 300.0}) StoreLevelResponse(cal, 2, v);
  const CalibrationLevel& l = cal.levels[2];
  EXPECT_EQ(l.response, 300);
  EXPECT_EQ(l.previous1, 200);
  EXPECT_EQ(l.previous2, 100);
  // Storing at an index outside the levels must change no response, so all of them are compared
  // with this copy.
  const ComponentCalibration before = cal;
  StoreLevelResponse(cal, 7, 1);
  StoreLevelResponse(cal, -1, 1);
  for (int i = 0; i < kCalibrationLevels; ++i)
    EXPECT_EQ(cal.levels[i].response, before.levels[i].response);
}

TEST(CalibrationLevelsTest, InternalStandardAmountsAreRatios) {
  std::list<ComponentEntry> table(2);
  ComponentEntry& istd = table.front();
  istd.number = 1;
  istd.istd_amount = 4;
  ComponentEntry& c = table.back();
  c.number = 2;
  c.calibration = Levels({{10, 1}});
  EXPECT_EQ(LevelAmount(c.calibration, 0, AmountScaleOf(c, &table)), 10);  // external

  // istd_peak refers to the standard by its row number. Its amount 4 makes the level amount 10 / 4
  // = 2.5.
  c.istd_peak = 1;
  EXPECT_EQ(LevelAmount(c.calibration, 0, AmountScaleOf(c, &table)), 2.5);
  istd.istd_amount = 1e-6;  // below 1e-5: no ratio, never a division by it
  EXPECT_EQ(LevelAmount(c.calibration, 0, AmountScaleOf(c, &table)), 0);
  c.istd_peak = 9;  // no such standard
  EXPECT_EQ(LevelAmount(c.calibration, 0, AmountScaleOf(c, &table)), 0);
  EXPECT_EQ(LevelAmount(c.calibration, 0, AmountScaleOf(c, nullptr)), 0);
}

TEST(CalibrationLevelsTest, PeakResponseByAreaOrHeight) {
  ComponentEntry c;
  PeakRecord r;
  r.quant_area = 12.5;
  r.height = 2500;
  EXPECT_EQ(PeakResponse(r), 12.5);  // no component: the area
  r.component = &c;
  EXPECT_EQ(PeakResponse(r), 12.5);
  c.measure_by = kMeasureHeight;
  EXPECT_EQ(PeakResponse(r), 2.5);  // millivolts
  c.measure_by = kMeasureArea;
  // A peak without a value counts as response 0, so the marker does not enter the arithmetic.
  r.quant_area = NO_VALUE;
  EXPECT_EQ(PeakResponse(r), 0);
}

TEST(CalibrationLevelsTest, ClearingKeepsTheFitSettingsAndTime) {
  ComponentCalibration cal = Levels({{1, 10, 3}}, 5);
  cal.history_use = 2;
  cal.descending = 1;
  cal.loglog = 1;
  cal.calib_time = 1234;
  cal.qc_expected[1][2] = 5;
  cal.qc_history.emplace_back();
  cal.curve.push_back({1, 2});
  cal.fit.formula = "Y=1";
  ClearCalibration(cal);
  EXPECT_EQ(cal.levels[0].amount, 0);
  // A cleared weight is 1, as in a new level, not 0. history_use is reset along with the responses
  // it applies to, unlike the fit settings checked below.
  EXPECT_EQ(cal.level_weight[0], 1u);
  EXPECT_EQ(cal.history_use, 0);
  EXPECT_EQ(cal.qc_expected[1][2], 0);
  EXPECT_TRUE(cal.qc_history.empty());
  EXPECT_TRUE(cal.curve.empty());
  EXPECT_TRUE(cal.fit.formula.empty());
  EXPECT_EQ(cal.fit_method, 5);
  EXPECT_EQ(cal.descending, 1);
  EXPECT_EQ(cal.loglog, 1);
  EXPECT_EQ(cal.calib_time, 1234);
}

}  // namespace
}  // namespace corv
