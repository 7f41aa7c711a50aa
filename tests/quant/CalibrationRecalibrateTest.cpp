/*
 * Checks how a peak's measured response becomes the value of a calibration level and how the
 * component's curve follows it. The tests give levels their amounts, tie peaks to a component by
 * pointer, and call Recalibrate for one component or RecalibrateChannel for a channel's records;
 * then they read back the levels, the fit and the saved file. Levels are passed as zero-based
 * indexes, and RecalibrateChannel mirrors the index for descending components. The results say
 * whether, or how often, a response was stored, not whether the curve was refitted: a refused
 * response can still lead to a new fit.
 */
#include "quant/CalibrationRecalibrate.h"

#include <gtest/gtest.h>

#include "core/FileIO.h"
#include "platform/HeadlessHost.h"
#include "quant/CalibrationFile.h"
#include "tests/quant/CalibrationFixture.h"
#include "tests/quant/QuantFixture.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

using test::Levels;

// Members are initialized in the order they are declared, and ctx is built from dir, f and host,
// so it has to stay below them. The clock is fixed so that calib_time can be compared exactly.
struct RecalibrateTest : ::testing::Test {
  test::TempDir dir;
  test::QuantFixture f;
  HeadlessHost host;
  CalibrationContext ctx{.quant = f.ctx, .host = host, .default_dir = dir.path(), .now = [] {
                           return int64_t{1234567};
                         }};

  // A component measured by area, method 7 (least squares through the origin).
  ComponentEntry& Row(int number, double start) {
    // Tests hold on to this reference while they add more rows, so entries must not move as the
    // table grows. At 1 Hz a start of 1000 gives a window over samples 60 to 120, with the usual
    // peak at 90 in its middle.
    ComponentEntry& c = f.AddRow(number, start, start + 1000);
    c.calibration.fit_method = kFitLeastSquaresOrigin;
    return c;
  }
};

TEST_F(RecalibrateTest, StoresTheResponseAtTheLevelAndRefits) {
  ComponentEntry& c = Row(1, 1000);
  // This replaces the whole calibration, including the method Row had set, so the method is passed
  // again.
  c.calibration = Levels({{2, 0}, {4, 0}}, kFitLeastSquaresOrigin);
  PeakRecord& p = f.AddPeak(90, 20, &c);
  // The two flags after the level index turn on fit messages and saving to the calibration file.
  // Most tests leave both off and look only at the values in memory.
  EXPECT_TRUE(Recalibrate(ctx, c, &p, 0, false, false, f.ch()));
  EXPECT_EQ(c.calibration.levels[0].response, 20);
  EXPECT_EQ(c.calibration.calib_time, 1234567);
  EXPECT_NEAR(c.calibration.fit.a, 10, 1e-12);  // one used level: 20 at amount 2
  p.quant_area = 40;
  Recalibrate(ctx, c, &p, 1, false, false, f.ch());
  EXPECT_NEAR(c.calibration.fit.a, 10, 1e-12);  // 20 at 2 and 40 at 4
  ASSERT_EQ(c.calibration.curve.size(), 26u);
  // The curve ends just past the highest amount, 4, so that amount itself still lies inside it.
  EXPECT_NEAR(c.calibration.curve.back().y, 4.00001, 1e-12);

  // Three recalibrations of one level: the earlier responses move back.
  p.quant_area = 41;
  Recalibrate(ctx, c, &p, 1, false, false, f.ch());
  p.quant_area = 42;
  Recalibrate(ctx, c, &p, 1, false, false, f.ch());
  EXPECT_EQ(c.calibration.levels[1].response, 42);
  EXPECT_EQ(c.calibration.levels[1].previous1, 41);
  EXPECT_EQ(c.calibration.levels[1].previous2, 40);
}

TEST_F(RecalibrateTest, ReplaceOrAverageWithTheHistory) {
  ComponentEntry& c = Row(1, 1000);
  c.calibration = Levels({{2, 16}}, kFitLeastSquaresOrigin);
  PeakRecord& p = f.AddPeak(90, 24, &c);
  Recalibrate(ctx, c, &p, 0, false, false, f.ch());
  EXPECT_NEAR(c.calibration.fit.a, 12, 1e-12);  // replaced: 24 at 2
  c.calibration.history_use = 1;
  // Storing 24 again moves the first 24 to previous1 and the original 16 to previous2. Mode 1
  // averages only the response and previous1, so the 16 must not show in the fit.
  Recalibrate(ctx, c, &p, 0, false, false, f.ch());
  EXPECT_NEAR(c.calibration.fit.a, 12, 1e-12);  // (24 + 24) / 2
  p.quant_area = 32;
  Recalibrate(ctx, c, &p, 0, false, false, f.ch());
  EXPECT_NEAR(c.calibration.fit.a, 14, 1e-12);  // (32 + 24) / 2 at 2
  c.calibration.history_use = 2;
  // The history is now 32, 32, 24, and mode 2 averages all three: 88 / 3 = 29.33, which at amount
  // 2 gives a slope of about 14.67.
  Recalibrate(ctx, c, &p, 0, false, false, f.ch());
  EXPECT_NEAR(c.calibration.fit.a, (32 + 32 + 24) / 3.0 / 2, 1e-12);
}

TEST_F(RecalibrateTest, InternalStandardRatios) {
  ComponentEntry& istd = Row(1, 1000);
  istd.istd_amount = 5;
  ComponentEntry& c = Row(2, 3000);
  c.istd_peak = 1;
  c.calibration = Levels({{10, 0}}, kFitLeastSquaresOrigin);
  PeakRecord& s = f.AddPeak(90, 200, &istd);
  PeakRecord& p = f.AddPeak(210, 500, &c);
  EXPECT_TRUE(Recalibrate(ctx, c, &p, 0, false, false, f.ch()));
  EXPECT_EQ(c.calibration.levels[0].response, 2.5);  // 500 / 200
  EXPECT_NEAR(c.calibration.fit.a, 1.25, 1e-12);     // ratio 2.5 at amount ratio 10 / 5

  // The standard measured by height with no height: no ratio, nothing stored,
  // the curve refitted all the same.
  istd.measure_by = kMeasureHeight;
  s.height = 0;
  // Changing the amount makes the refit visible although nothing is stored: the amount ratio
  // becomes 20 / 5 = 4 and the kept response ratio 2.5 gives 2.5 / 4 = 0.625. Without a refit the
  // slope would still be 1.25.
  c.calibration.levels[0].amount = 20;
  EXPECT_FALSE(Recalibrate(ctx, c, &p, 0, false, false, f.ch()));
  EXPECT_EQ(c.calibration.levels[0].response, 2.5);
  EXPECT_NEAR(c.calibration.fit.a, 0.625, 1e-12);

  // A standard without an amount, or not detected, is not usable either.
  istd.measure_by = kMeasureArea;
  istd.istd_amount = 0;
  EXPECT_FALSE(Recalibrate(ctx, c, &p, 0, false, false, f.ch()));
  istd.istd_amount = 5;
  s.quant_area = 0;  // not above 1e-5: no record found
  EXPECT_FALSE(Recalibrate(ctx, c, &p, 0, false, false, f.ch()));
  // Only the first call stored, moving the initial 0 back. Had one of the refused calls stored
  // too, 2.5 would stand here.
  EXPECT_EQ(c.calibration.levels[0].previous1, 0);
}

TEST_F(RecalibrateTest, NothingIsStoredOutsideTheLevelsOrWithoutAValue) {
  ComponentEntry& c = Row(1, 1000);
  PeakRecord& p = f.AddPeak(90, 20, &c);
  // Both indexes lie outside the levels and have to be refused before the array is touched.
  EXPECT_FALSE(Recalibrate(ctx, c, &p, 7, false, false, f.ch()));
  EXPECT_FALSE(Recalibrate(ctx, c, &p, -1, false, false, f.ch()));
  p.quant_area = NO_VALUE;
  EXPECT_FALSE(Recalibrate(ctx, c, &p, 0, false, false, f.ch()));
  EXPECT_FALSE(Recalibrate(ctx, c, nullptr, 0, false, false, f.ch()));
  for (const CalibrationLevel& l : c.calibration.levels) EXPECT_EQ(l.response, 0);
  EXPECT_EQ(c.calibration.calib_time, 0);
}

TEST_F(RecalibrateTest, FitMessagesOnlyFromAWindow) {
  ComponentEntry& c = Row(1, 1000);
  // A parabola cannot be fitted to the single level used here, so both calls fail to fit and
  // differ only in the message flag.
  c.calibration.fit_method = kFitParabolic;
  c.calibration.levels[0].amount = 1;
  PeakRecord& p = f.AddPeak(90, 20, &c);
  Recalibrate(ctx, c, &p, 0, false, false, f.ch());
  EXPECT_TRUE(host.Messages().empty());
  Recalibrate(ctx, c, &p, 0, true, false, f.ch());
  ASSERT_EQ(host.Messages().size(), 1u);
  EXPECT_EQ(host.Messages()[0], "Not enough data points");
}

TEST_F(RecalibrateTest, SavingWritesBesideTheComponentFile) {
  ComponentEntry& c = Row(1, 1000);
  c.calibration_file = "X:\\old\\ONE.CAL";
  f.ch().component_file = "METHOD.CPT";
  PeakRecord& p = f.AddPeak(90, 20, &c);
  c.calibration.levels[0].amount = 2;
  Recalibrate(ctx, c, &p, 0, false, true, f.ch());
  ComponentEntry back;
  // Reading by the bare name finds the file only if saving dropped the old folder from the stored
  // name.
  back.calibration_file = "ONE.CAL";
  ASSERT_TRUE(ReadCalibrationFile(ctx, back, nullptr, ""));
  EXPECT_EQ(back.calibration.levels[0].response, 20);
  EXPECT_EQ(back.calibration.calib_time, 1234567);
}

TEST_F(RecalibrateTest, ChannelByLevelAndDescending) {
  ComponentEntry& up = Row(1, 1000);
  up.calibration = Levels({{1, 10}, {2, 20}, {3, 30}, {4, 40}}, kFitLeastSquaresOrigin);
  ComponentEntry& down = Row(2, 3000);
  down.calibration = up.calibration;
  down.calibration.descending = 1;
  ComponentEntry& short_down = Row(3, 5000);
  short_down.calibration = Levels({{1, 10}, {2, 20}}, kFitLeastSquaresOrigin);
  short_down.calibration.descending = 1;
  f.AddPeak(90, 11, &up);
  f.AddPeak(210, 12, &down);
  f.AddPeak(330, 13, &short_down);
  // A second record of the same component, without a value: it must neither replace the 11 nor add
  // to the count.
  PeakRecord& excluded = f.AddPeak(340, 14, &up);
  excluded.quant_area = NO_VALUE;
  f.AddPeak(400, 15);  // no component

  // Level 3 on screen (index 2): the descending component counts from its
  // highest used level down, so it stores into its second level; the short
  // one has only two levels and is left alone.
  EXPECT_EQ(RecalibrateChannel(ctx, f.ch(), 2), 2);
  EXPECT_EQ(up.calibration.levels[2].response, 11);
  // With four used levels index 2 becomes 4 - 1 - 2 = 1. For the short component 2 - 1 - 2 = -1,
  // which is no level.
  EXPECT_EQ(down.calibration.levels[1].response, 12);
  EXPECT_EQ(down.calibration.levels[2].response, 30);
  for (const CalibrationLevel& l : short_down.calibration.levels) EXPECT_NE(l.response, 13);

  // Level 1 on screen of a descending component with four used levels is
  // its fourth stored level.
  EXPECT_EQ(RecalibrateChannel(ctx, f.ch(), 0), 3);
  // Index 0 becomes 4 - 1 - 0 = 3 here and 2 - 1 - 0 = 1 for the short component, so all three
  // components store.
  EXPECT_EQ(down.calibration.levels[3].response, 12);
  EXPECT_EQ(short_down.calibration.levels[1].response, 13);
}

// A calibration file that cannot be written shows its notice, and the
// desktop's notice runs the ticks: the running channel's re-integration
// frees the records the recalibration walks.
TEST_F(RecalibrateTest, ChannelGoesOnWhenItsPeaksAreRebuiltDuringANotice) {
  struct RebuildingHost : HeadlessHost {
    explicit RebuildingHost(Channel& c) : channel(c) {}
    Answer Notice(const std::string& text, int seconds) override {
      ++notices;
      // The records are gone before the notice returns, so any pointer to a peak held across it
      // dangles.
      channel.peak_results.Clear();
      return HeadlessHost::Notice(text, seconds);
    }
    Channel& channel;
    int notices = 0;
  };
  RebuildingHost rebuilding(f.ch());
  // The default directory does not exist, so each save fails and raises a notice.
  const CalibrationContext unwritable{
      .quant = f.ctx, .host = rebuilding, .default_dir = dir.File("missing"), .now = [] {
        return int64_t{1};
      }};
  ComponentEntry& first = Row(1, 1000);
  ComponentEntry& second = Row(2, 3000);
  first.calibration_file = "FIRST.CAL";
  second.calibration_file = "SECOND.CAL";
  f.AddPeak(90, 11, &first);
  f.AddPeak(210, 12, &second);
  EXPECT_EQ(RecalibrateChannel(unwritable, f.ch(), 0), 2);
  EXPECT_EQ(rebuilding.notices, 2);
  EXPECT_EQ(first.calibration.levels[0].response, 11);
  // The 12 arrives although its record was freed during the first notice, so responses have to be
  // read before any file is saved.
  EXPECT_EQ(second.calibration.levels[0].response, 12);
}

TEST_F(RecalibrateTest, ChannelLevelAskedForWhenNotGiven) {
  ComponentEntry& c = Row(1, 1000);
  f.AddPeak(90, 11, &c);
  // A level of -1 asks the callback for an index. Without a callback, or with an empty answer,
  // nothing is stored and the count is 0.
  EXPECT_EQ(RecalibrateChannel(ctx, f.ch(), -1), 0);                               // nobody to ask
  EXPECT_EQ(RecalibrateChannel(ctx, f.ch(), -1, [] { return std::nullopt; }), 0);  // cancelled
  EXPECT_EQ(c.calibration.levels[0].response, 0);
  EXPECT_EQ(RecalibrateChannel(ctx, f.ch(), -1, [] { return std::optional<int>(4); }), 1);
  EXPECT_EQ(c.calibration.levels[4].response, 11);
  EXPECT_EQ(RecalibrateChannel(ctx, f.ch(), 9), 0);  // no such level
}

TEST_F(RecalibrateTest, MergedCopiesAreLeftToTheirOwnChannel) {
  ComponentEntry& own = Row(1, 1000);
  // This row belongs to the channel with index 1, while the copied peak below sits in the first
  // channel's records.
  ComponentEntry& other = f.AddRow(1, 1000, 2000, kLargestPeak, 1);
  f.AddPeak(90, 11, &own);
  PeakRecord& copy = f.AddPeak(95, 12, &other);
  copy.merged = 1;
  copy.source_channel = 1;
  EXPECT_EQ(RecalibrateChannel(ctx, f.ch(), 0), 1);
  EXPECT_EQ(own.calibration.levels[0].response, 11);
  EXPECT_EQ(other.calibration.levels[0].response, 0);
}

TEST_F(RecalibrateTest, CopyToAllOthersLeavesWeightsAndQc) {
  ComponentEntry& source = Row(1, 1000);
  source.calibration = Levels({{1, 10}, {2, 20}}, kFitLeastSquaresOrigin);
  source.calibration.history_use = 1;
  source.calibration.internal_standard = 1;
  source.calibration.levels[0].previous1 = 9;
  ComponentEntry& target = Row(2, 3000);
  target.calibration_file = "T.CAL";
  target.calibration.fit_method = kFitPower;
  target.calibration.level_weight[0] = 4;
  target.calibration.descending = 1;
  target.calibration.qc_mdl[0] = 3;
  target.calibration.qc_history.emplace_back();
  // Levels with their history, the method and the averaging and standard settings are taken over;
  // weights, direction and QC data stay the target's own.
  CopyCalibrationToOthers(ctx, f.ch(), source);
  const ComponentCalibration& t = target.calibration;
  EXPECT_EQ(t.levels[0].previous1, 9);
  EXPECT_EQ(t.levels[1].response, 20);
  EXPECT_EQ(t.fit_method, kFitLeastSquaresOrigin);
  EXPECT_EQ(t.history_use, 1);
  EXPECT_EQ(t.internal_standard, 1);
  EXPECT_EQ(t.level_weight[0], 4u);
  EXPECT_EQ(t.descending, 1);
  EXPECT_EQ(t.qc_mdl[0], 3);
  EXPECT_EQ(t.qc_history.size(), 1u);
  // The source was never fitted and has no curve to copy, so these points can only come from
  // fitting the target.
  EXPECT_EQ(t.curve.size(), 26u);  // refitted
  EXPECT_TRUE(FileExists(dir.File("T.CAL")));
}

TEST(FirstValuedRecordTest, SkipsRecordsWithoutAValue) {
  test::QuantFixture f;
  ComponentEntry& c = f.AddRow(1, 1000, 2000);
  PeakRecord& first = f.AddPeak(70, 5, &c);
  PeakRecord& second = f.AddPeak(80, 6, &c);
  // Comparing addresses relies on records staying in place when later peaks are added.
  EXPECT_EQ(FirstValuedRecord(f.ch(), c), &first);
  first.quant_area = NO_VALUE;
  EXPECT_EQ(FirstValuedRecord(f.ch(), c), &second);
  second.quant_area = NO_VALUE;
  EXPECT_EQ(FirstValuedRecord(f.ch(), c), nullptr);
}

}  // namespace
}  // namespace corv
