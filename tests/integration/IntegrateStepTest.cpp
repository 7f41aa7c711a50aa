// Hand-computed integrations of small signals at 1 Hz. Each signal's comment
// gives the detector's decisions; expected areas are sums of
// (signal − baseline) / 1000 worked out by hand.

#include "integration/IntegrateStep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "integration/IntegrationParameters.h"
#include "integration/Reintegrate.h"
#include "tests/integration/IntegrationTestSupport.h"

namespace corv {
namespace {

using namespace testing_support;

// One pass over channel 1 of `table` from a reset.
bool IntegrateOnce(ChannelTable& table, const IntegrationContext& context = {}) {
  ResetIntegration(table[0]);
  return IntegrateStep(table, 0, context);
}

const IntegrationPoint& PointAt(const Channel& c, int32_t index) {
  const IntegrationPoint* p = c.ipoints.Find(index);
  EXPECT_NE(p, nullptr) << "no point at " << index;
  static const IntegrationPoint none;
  return p != nullptr ? *p : none;
}

class IntegrateStepTest : public ::testing::Test {
 protected:
  Channel& ch() { return table_[0]; }
  ChannelTable table_;
};

// Flat until 7, the peak rises from 8 (flat → rising triggers a based point at
// 7), falls to 0 at 23, and the flat after it (falling → flat) ends the peak
// with a based point at 23; the last sample closes the chromatogram.
TEST_F(IntegrateStepTest, SingleGaussianOnFlatBaseline) {
  LoadSignal(ch(), GaussianSignal());
  ASSERT_TRUE(IntegrateOnce(table_));
  EXPECT_EQ(PointsOf(ch()),
            (std::vector<PointRow>{
                {kBased, 0, 0, 0}, {kBased, 7, 0, 0}, {kBased, 23, 0, 0}, {kBased, 29, 0, 0}}));
  const IntegrationPoint& end = PointAt(ch(), 23);
  EXPECT_DOUBLE_EQ(end.area, 5.006);  // sum of samples 7..22 = 5006
  EXPECT_EQ(end.apex, 15);
  EXPECT_EQ(end.centroid, 15);  // running sum passes 2503 at 15
  EXPECT_EQ(end.parent_share, 0);
  EXPECT_EQ(ch().integrated_count, 30);
  EXPECT_EQ(ch().last_real_ipoint, ch().ipoints.tail());
  EXPECT_EQ(ch().ipoints_tail, ch().ipoints.tail());

  ASSERT_EQ(ch().peak_results.size(), 1u);
  const PeakRecord& r = *ch().peak_results.begin();
  EXPECT_DOUBLE_EQ(r.raw_area, 5.006);
  EXPECT_DOUBLE_EQ(r.area, 5.006);
  EXPECT_DOUBLE_EQ(r.quant_area, 5.006);
  EXPECT_EQ(r.apex, 15);
  EXPECT_EQ(r.height, 1000);
  EXPECT_EQ(r.start, 7);
  EXPECT_EQ(r.end, 23);
  EXPECT_EQ(r.centroid, 15);
  // 50 %: level 500; 10 %: level 100; 5 %: level 50.
  EXPECT_EQ(r.half_left, 12);
  EXPECT_EQ(r.half_right, 18);
  EXPECT_EQ(r.tenth_left, 10);
  EXPECT_EQ(r.tenth_right, 20);
  EXPECT_EQ(r.twentieth_left, 10);
  EXPECT_EQ(r.twentieth_right, 20);
  EXPECT_EQ(r.measure, -1);
  EXPECT_EQ(r.component, nullptr);
}

// Two peaks (apexes 900 at 8 and 800 at 13) with a valley of 300 at 11. With
// base sensitivity 1 % (100 units) the valley lies too high above the last
// baseline point for a based point, so it is a drop point resolved later
// against the based point at 17; with 60 % it rests on the baseline.
TEST_F(IntegrateStepTest, FusedPeaksDropOrBasedByBaseSensitivity) {
  const std::vector<int32_t> fused = {0,   0,   0,   0,  0, 100, 300, 600, 900, 600, 400, 300, 500,
                                      800, 500, 200, 50, 0, 0,   0,   0,   0,   0,   0,   0};
  struct Case {
    const char* name;
    double base_sens;
    double base_sens_event;  // BASE SENS at sample 10, when > 0
    PointRow valley;
    std::vector<RecordRow> records;
  } cases[] = {
      {"drop", 1, 0, {kDrop, 11, 300, 0}, {{8, 4, 11, 900, 2.9}, {13, 11, 17, 800, 2.35}}},
      // T = 300 × 7 / 2 under the first peak, 300 × 6 / 2 under the second.
      {"based", 60, 0, {kBased, 11, 300, 300}, {{8, 4, 11, 729, 1.85}, {13, 11, 17, 600, 1.45}}},
      {"event", 1, 60, {kBased, 11, 300, 300}, {{8, 4, 11, 729, 1.85}, {13, 11, 17, 600, 1.45}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChannelTable table;
    Channel& ch = table[0];
    LoadSignal(ch, fused, 100, c.base_sens);
    if (c.base_sens_event > 0) AddEventAt(ch, kEventBaseSensitivity, 10, c.base_sens_event);
    ASSERT_TRUE(IntegrateOnce(table));
    EXPECT_EQ(PointsOf(ch), (std::vector<PointRow>{{kBased, 0, 0, 0},
                                                   {kBased, 4, 0, 0},
                                                   c.valley,
                                                   {kBased, 17, 0, 0},
                                                   {kBased, 24, 0, 0}}));
    const std::vector<RecordRow> got = RecordsOf(ch);
    ASSERT_EQ(got.size(), c.records.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].apex, c.records[i].apex);
      EXPECT_EQ(got[i].start, c.records[i].start);
      EXPECT_EQ(got[i].end, c.records[i].end);
      EXPECT_EQ(got[i].height, c.records[i].height);
      EXPECT_DOUBLE_EQ(got[i].area, c.records[i].area);
    }
  }
}

// A rider (apex 300 at 7) on the front of a parent (1200 at 12), valley 150
// at 9, skimmed by INTEG LEAD SKIM at 9 and back to auto at 11. The skim line
// from (4, 0) to (9, 150) leaves the rider 800 − 375 and credits the 375
// beneath it to the parent.
TEST_F(IntegrateStepTest, LeadSkimRiderAndParent) {
  LoadSignal(ch(), {0,   0,    0,   0,   0,   100, 200, 300, 200, 150, 400,
                    800, 1200, 800, 400, 100, 0,   0,   0,   0,   0,   0});
  AddEventAt(ch(), kEventIntegLeadSkim, 9);
  AddEventAt(ch(), kEventIntegAuto, 11);
  ASSERT_TRUE(Reintegrate(table_, 0, {}));
  EXPECT_EQ(PointsOf(ch()), (std::vector<PointRow>{{kBased, 0, 0, 0},
                                                   {kBased, 4, 0, 0},
                                                   {kLeadSkim, 9, 150, 0},
                                                   {kBased, 16, 0, 0},
                                                   {kBased, 21, 0, 0}}));
  const IntegrationPoint& rider = PointAt(ch(), 9);
  EXPECT_DOUBLE_EQ(rider.area, 0.425);
  EXPECT_DOUBLE_EQ(rider.parent_share, 0.375);
  EXPECT_EQ(rider.centroid, 7);
  EXPECT_EQ(rider.share_centroid, 7);
  EXPECT_DOUBLE_EQ(PointAt(ch(), 16).area, 3.85);

  ASSERT_EQ(ch().peak_results.size(), 2u);
  const PeakRecord& r1 = *ch().peak_results.begin();
  const PeakRecord& r2 = *std::next(ch().peak_results.begin());
  EXPECT_EQ(r1.apex, 7);
  EXPECT_DOUBLE_EQ(r1.raw_area, 0.425);
  EXPECT_EQ(r1.height, 210);  // above the skim line: 300 − 90
  EXPECT_EQ(r1.half_left, 5);
  EXPECT_EQ(r1.half_right, 9);
  EXPECT_EQ(r1.tenth_right, 15);
  EXPECT_EQ(r2.apex, 12);
  EXPECT_DOUBLE_EQ(r2.raw_area, 4.225);  // 3.85 + the rider's share
  EXPECT_EQ(r2.centroid, 11);            // (12 × 3.85 + 7 × 0.375) / 4.225
  EXPECT_EQ(r2.height, 1200);
  EXPECT_EQ(r2.start, 9);
  EXPECT_EQ(r2.end, 16);
  EXPECT_EQ(r2.twentieth_left, 4);
}

// A parent (1200 at 7) with a rider (300 at 12) on its tail, valley 150 at
// 10 skimmed by INTEG TRAIL SKIM. The rider's share reaches the parent's
// record only in the results pass, when the parent's next point exists.
TEST_F(IntegrateStepTest, TrailSkimRiderAndParent) {
  LoadSignal(ch(), {0,   0,   0,   0,   0, 400, 800, 1200, 800, 400, 150,
                    200, 300, 200, 100, 0, 0,   0,   0,    0,   0,   0});
  AddEventAt(ch(), kEventIntegTrailSkim, 10);
  AddEventAt(ch(), kEventIntegAuto, 12);
  ASSERT_TRUE(IntegrateOnce(table_));
  EXPECT_EQ(PointsOf(ch()), (std::vector<PointRow>{{kBased, 0, 0, 0},
                                                   {kBased, 4, 0, 0},
                                                   {kTrailSkim, 10, 150, 0},
                                                   {kBased, 15, 0, 0},
                                                   {kBased, 21, 0, 0}}));
  const IntegrationPoint& rider_end = PointAt(ch(), 15);
  EXPECT_DOUBLE_EQ(rider_end.area, 0.575);
  EXPECT_DOUBLE_EQ(rider_end.parent_share, 0.375);
  EXPECT_EQ(rider_end.centroid, 12);
  EXPECT_EQ(rider_end.share_centroid, 11);
  EXPECT_DOUBLE_EQ(RecordsOf(ch()).front().area, 3.6);  // provisional, before the results pass

  ASSERT_TRUE(Reintegrate(table_, 0, {}));
  const std::vector<RecordRow> records = RecordsOf(ch());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].apex, 7);
  EXPECT_DOUBLE_EQ(records[0].area, 3.975);
  EXPECT_EQ(records[0].height, 1200);
  EXPECT_EQ(records[1].apex, 12);
  EXPECT_DOUBLE_EQ(records[1].area, 0.575);
  EXPECT_EQ(records[1].height, 210);  // above the skim line from (10, 150) to (15, 0)
  EXPECT_EQ(ch().peak_results.begin()->centroid, 7);
}

// Fused peaks ending on a raised level (200 from 17 on); the valley at 11 is
// made horizontal by an event at 12 and back to auto at 13. Lead horiz keeps
// the baseline of the point before (0), trail horiz takes the next one (200).
TEST_F(IntegrateStepTest, HorizontalBaselines) {
  const std::vector<int32_t> raised = {0,   0,   0,   0,   0,   100, 300, 600, 900,
                                       600, 400, 300, 500, 800, 500, 250, 210, 200,
                                       200, 200, 200, 200, 200, 200, 200};
  struct Case {
    int32_t event;
    int32_t type;
    int32_t baseline;
    double first_area, second_area;
  } cases[] = {
      {kEventIntegLeadHoriz, kLeadHoriz, 0, 2.9, 1.96},
      {kEventIntegTrailHoriz, kTrailHoriz, 200, 2.2, 1.36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ChannelTable table;
    LoadSignal(table[0], raised, 100, 3);
    AddEventAt(table[0], c.event, 12);
    AddEventAt(table[0], kEventIntegAuto, 13);
    ASSERT_TRUE(IntegrateOnce(table));
    EXPECT_EQ(PointsOf(table[0]), (std::vector<PointRow>{{kBased, 0, 0, 0},
                                                         {kBased, 4, 0, 0},
                                                         {c.type, 11, 300, c.baseline},
                                                         {kBased, 17, 200, 200},
                                                         {kBased, 24, 200, 200}}));
    EXPECT_DOUBLE_EQ(PointAt(table[0], 11).area, c.first_area);
    EXPECT_DOUBLE_EQ(PointAt(table[0], 17).area, c.second_area);
    EXPECT_EQ(PointAt(table[0], 17).centroid, 12);
  }
}

// INTEG INHIBIT at 12 forces an inhibit point; no valley point is made until
// INTEG AUTO at 26, and the detector stays "falling" meanwhile, so the first
// step after it makes the point. The peak starting at the inhibit point has
// no area and no record.
TEST_F(IntegrateStepTest, InhibitSuppressesValleysAndArea) {
  LoadSignal(ch(), GaussianSignal());
  AddEventAt(ch(), kEventIntegInhibit, 12);
  AddEventAt(ch(), kEventIntegAuto, 26);
  ASSERT_TRUE(IntegrateOnce(table_));
  EXPECT_EQ(PointsOf(ch()), (std::vector<PointRow>{{kBased, 0, 0, 0},
                                                   {kBased, 7, 0, 0},
                                                   {kInhibit, 12, 324, 324},
                                                   {kBased, 25, 0, 0},
                                                   {kBased, 29, 0, 0}}));
  EXPECT_EQ(PointAt(ch(), 25).area, 0);
  EXPECT_EQ(PointAt(ch(), 25).apex, 15);
  EXPECT_EQ(PointAt(ch(), 12).area, 0);  // the rise to the inhibit point lies below its baseline
  EXPECT_TRUE(ch().peak_results.empty());
}

TEST_F(IntegrateStepTest, IntegNoneSkipsTheValleyUntilAuto) {
  LoadSignal(ch(), GaussianSignal());
  AddEventAt(ch(), kEventIntegNone, 12);
  AddEventAt(ch(), kEventIntegAuto, 26);
  ASSERT_TRUE(IntegrateOnce(table_));
  EXPECT_EQ(PointsOf(ch()),
            (std::vector<PointRow>{
                {kBased, 0, 0, 0}, {kBased, 7, 0, 0}, {kBased, 25, 0, 0}, {kBased, 29, 0, 0}}));
  const std::vector<RecordRow> records = RecordsOf(ch());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].apex, 15);
  EXPECT_EQ(records[0].end, 25);
  EXPECT_DOUBLE_EQ(records[0].area, 5.006);
}

// Forced points at sample 20 (value 43) of the Gaussian's tail. INTEG ZERO
// forces the value to 0. With the value 43 the baseline from (7, 0) to
// (20, 43) runs above sample 8 (slope 2 < 43 / 13), so the stay-below-data
// pass inserts a based point there; the results pass then measures the peak
// from 8. The small tail 20..23 (area 0.056) stays below the area reject.
TEST_F(IntegrateStepTest, ForcedPoints) {
  struct Case {
    const char* name;
    std::vector<int32_t> events;
    std::vector<PointRow> points;
    RecordRow record;
  } cases[] = {
      {"zero",
       {kEventIntegZero},
       {{kBased, 0, 0, 0},
        {kBased, 7, 0, 0},
        {kBased, 20, 0, 0},
        {kBased, 23, 0, 0},
        {kBased, 29, 0, 0}},
       {15, 7, 20, 1000, 4.95}},
      {"immediate",
       {kEventIntegImmediate},
       {{kBased, 0, 0, 0},
        {kBased, 7, 0, 0},
        {kBased, 8, 2, 2},
        {kBased, 20, 43, 43},
        {kBased, 23, 0, 0},
        {kBased, 29, 0, 0}},
       {15, 8, 20, 975, 4.68}},
      {"immediate and zero combine",
       {kEventIntegImmediate, kEventIntegZero},
       {{kBased, 0, 0, 0},
        {kBased, 7, 0, 0},
        {kBased, 20, 0, 0},
        {kBased, 23, 0, 0},
        {kBased, 29, 0, 0}},
       {15, 7, 20, 1000, 4.95}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChannelTable table;
    LoadSignal(table[0], GaussianSignal());
    for (int32_t kind : c.events) AddEventAt(table[0], kind, 20);
    ASSERT_TRUE(Reintegrate(table, 0, {}));
    EXPECT_EQ(PointsOf(table[0]), c.points);
    const std::vector<RecordRow> records = RecordsOf(table[0]);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].apex, c.record.apex);
    EXPECT_EQ(records[0].start, c.record.start);
    EXPECT_EQ(records[0].end, c.record.end);
    EXPECT_EQ(records[0].height, c.record.height);
    EXPECT_DOUBLE_EQ(records[0].area, c.record.area);
  }
}

// Rubber band from 2 to 26: every valley is a drop point until RUBBER BAND
// STOP forces a point at 26 (value 600). The straight line from (2, 0) to
// (26, 600) passes above all three valleys (100 at 8, 20 at 14, 300 at 20):
// the baseline at 8 rests on the line to the lower valley at 14 (10), and the
// valleys at 14 and 20, with no lower valley after them, become based points.
TEST_F(IntegrateStepTest, RubberBandRestsOnLowerEnvelope) {
  LoadSignal(ch(),
             {0,   0,   0,   200, 400, 500, 400, 200, 100, 300, 500, 600, 400, 100, 20,  200,
              500, 700, 600, 400, 300, 400, 450, 500, 550, 580, 600, 620, 640, 660, 680, 700});
  AddEventAt(ch(), kEventIntegRubberBand, 2);
  AddEventAt(ch(), kEventIntegRubberBandStop, 26);
  ASSERT_TRUE(IntegrateOnce(table_));
  EXPECT_EQ(PointsOf(ch()), (std::vector<PointRow>{{kBased, 0, 0, 0},
                                                   {kRubberBand, 2, 0, 0},
                                                   {kDrop, 8, 100, 10},
                                                   {kBased, 14, 20, 20},
                                                   {kBased, 20, 300, 300},
                                                   {kRubberBand, 26, 600, 600},
                                                   {kBased, 31, 700, 700}}));
  EXPECT_EQ(ch().integ_mode, kRubberBand);  // STOP keeps the mode
  EXPECT_EQ(PointAt(ch(), 8).centroid, 4);
  const std::vector<RecordRow> records = RecordsOf(ch());
  ASSERT_EQ(records.size(), 3u);  // the rise 20..26 (0.08) is rejected
  const RecordRow expected[] = {
      {5, 2, 8, 495, 1.67}, {11, 8, 14, 585, 1.91}, {17, 14, 20, 540, 1.46}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(records[i].apex, expected[i].apex);
    EXPECT_EQ(records[i].start, expected[i].start);
    EXPECT_EQ(records[i].end, expected[i].end);
    EXPECT_EQ(records[i].height, expected[i].height);
    EXPECT_DOUBLE_EQ(records[i].area, expected[i].area);
  }
}

// PEAK SENS 50 at sample 9 makes the stride 11 and the window 55 samples: the
// detector stops testing, so the end of the peak is only found by the last
// step at sample 20.
TEST_F(IntegrateStepTest, PeakSensitivityEventChangesDetectionMidRun) {
  LoadSignal(ch(), GaussianSignal());
  AddEventAt(ch(), kEventPeakSensitivity, 9, 50);
  ASSERT_TRUE(IntegrateOnce(table_));
  EXPECT_EQ(PointsOf(ch()),
            (std::vector<PointRow>{{kBased, 0, 0, 0}, {kBased, 7, 0, 0}, {kBased, 29, 0, 0}}));
  EXPECT_EQ(ch().detect_step, 11);
  EXPECT_EQ(ch().detect_next, 31);  // 9, 20, then past the end
  const std::vector<RecordRow> records = RecordsOf(ch());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].end, 29);
  EXPECT_DOUBLE_EQ(records[0].area, 5.006);
}

TEST_F(IntegrateStepTest, AreaReject) {
  struct Case {
    double reject;
    size_t records;
  } cases[] = {{0, 1}, {5.0, 1}, {5.006, 1}, {5.1, 0}, {100, 0}};
  for (const Case& c : cases) {
    ChannelTable table;
    LoadSignal(table[0], GaussianSignal(), 100, 60, c.reject);
    ASSERT_TRUE(IntegrateOnce(table));
    EXPECT_EQ(table[0].peak_results.size(), c.records) << c.reject;
  }
}

// A finished flat signal gives the start point and a based point at the end;
// at a positive level the baseline rises from 0 and the one peak has its apex
// at 0 with the level as height.
TEST_F(IntegrateStepTest, FlatSignals) {
  LoadSignal(ch(), std::vector<int32_t>(10, 500), 95, 60, 0);
  ASSERT_TRUE(IntegrateOnce(table_));
  EXPECT_EQ(PointsOf(ch()), (std::vector<PointRow>{{kBased, 0, 0, 0}, {kBased, 9, 500, 500}}));
  ASSERT_EQ(ch().peak_results.size(), 1u);
  const PeakRecord& r = *ch().peak_results.begin();
  EXPECT_DOUBLE_EQ(r.raw_area, 2.25);  // 4500 − 9 × 500 / 2
  EXPECT_EQ(r.apex, 0);
  EXPECT_EQ(r.height, 500);
  EXPECT_EQ(r.centroid, 2);
  EXPECT_EQ(r.half_left, -1);  // never falls to 250
  EXPECT_EQ(r.half_right, 10);

  LoadSignal(ch(), std::vector<int32_t>(10, 0), 95, 60, 0);
  ASSERT_TRUE(IntegrateOnce(table_));
  EXPECT_EQ(ch().ipoints.size(), 2u);
  EXPECT_TRUE(ch().peak_results.empty());
}

// Degenerate inputs end, stay inside the buffer and keep the lists sound.
TEST_F(IntegrateStepTest, DegenerateSignals) {
  const int32_t big = std::numeric_limits<int32_t>::max();
  const int32_t small = std::numeric_limits<int32_t>::min() + 1;
  struct Case {
    const char* name;
    std::vector<int32_t> samples;
    double peak_sens;
    size_t points;
  } cases[] = {
      {"empty", {}, 95, 0},
      {"one sample", {700}, 95, 1},
      {"two samples", {0, 700}, 100, 2},
      {"all negative", {-5, -300, -900, -300, -5, -5, -5, -5, -5, -5, -5}, 100, 3},
      {"huge swings", {0, big, small, big, small, big, small, big, 0, 0, 0, 0}, 100, 0},
      {"huge plateau", std::vector<int32_t>(50, big), 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChannelTable table;
    LoadSignal(table[0], c.samples, c.peak_sens, 60, 0);
    ASSERT_TRUE(IntegrateOnce(table));
    if (c.points != 0) {
      EXPECT_EQ(table[0].ipoints.size(), c.points);
    }
    EXPECT_EQ(table[0].integrated_count, static_cast<int32_t>(c.samples.size()));
    int32_t previous = -1;
    for (const auto& [index, p] : table[0].ipoints) {
      EXPECT_GT(p.index, previous);
      EXPECT_LT(p.index, std::max<int32_t>(1, static_cast<int32_t>(c.samples.size())));
      EXPECT_TRUE(std::isfinite(p.area) && p.area >= 0);
      EXPECT_TRUE(std::isfinite(p.parent_share) && p.parent_share >= 0);
      previous = p.index;
    }
    for (const PeakRecord& r : table[0].peak_results) EXPECT_TRUE(std::isfinite(r.raw_area));
    // A second pass with nothing new changes nothing.
    const auto before = PointsOf(table[0]);
    ASSERT_TRUE(IntegrateStep(table, 0, {}));
    EXPECT_EQ(PointsOf(table[0]), before);
  }
}

TEST_F(IntegrateStepTest, NothingIntegratedWhenOffOrProtected) {
  LoadSignal(ch(), GaussianSignal());
  ch().integrate = 0;
  ASSERT_TRUE(IntegrateOnce(table_));
  EXPECT_TRUE(ch().ipoints.empty());
  EXPECT_EQ(ch().integrated_count, 0);

  ch().integrate = 1;
  ch().running = 1;
  IntegrationContext protect;
  protect.options.protect_run = true;
  ASSERT_TRUE(IntegrateOnce(table_, protect));
  EXPECT_TRUE(ch().ipoints.empty());
  ch().running = 0;  // the first pass after the run integrates everything
  ASSERT_TRUE(IntegrateStep(table_, 0, protect));
  EXPECT_EQ(ch().ipoints.size(), 4u);
}

// A record that was never reset has no stride: the pass must still end.
TEST_F(IntegrateStepTest, NeverResetChannelStillEnds) {
  LoadSignal(ch(), GaussianSignal());
  ch().integ_mode = kModeAuto;
  ASSERT_TRUE(IntegrateStep(table_, 0, {}));
  EXPECT_EQ(ch().integrated_count, 30);
  EXPECT_GE(ch().detect_step, 1);
}

// Events beyond the examined samples wait; a pass of a running channel with
// no new sample examines nothing (a forced point there would take a sample
// not yet acquired).
TEST_F(IntegrateStepTest, EventsWaitForTheirSamples) {
  LoadSignal(ch(), GaussianSignal());
  AddEventAt(ch(), kEventIntegImmediate, 12);
  ResetIntegration(ch());
  ch().running = 1;
  ch().sample_count = 12;
  ASSERT_TRUE(IntegrateStep(table_, 0, {}));
  ASSERT_TRUE(IntegrateStep(table_, 0, {}));
  EXPECT_EQ(ch().ipoints.Find(12), nullptr);
  EXPECT_EQ(ch().next_integ_event, &ch().events.front());
  ch().sample_count = 13;
  ASSERT_TRUE(IntegrateStep(table_, 0, {}));
  ASSERT_NE(ch().ipoints.Find(12), nullptr);
  EXPECT_EQ(ch().ipoints.Find(12)->value, 324);
  EXPECT_EQ(ch().next_integ_event, nullptr);
}

}  // namespace
}  // namespace corv
