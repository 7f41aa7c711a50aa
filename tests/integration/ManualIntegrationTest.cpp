/*
 * Runs the manual integration tools on small synthetic chromatograms and compares the resulting
 * point lists and peak records with worked-out values. The fixture's Load fills a channel and
 * integrates it at once, so an edit starts from a known automatic result; the click-snapping test
 * sets up its samples itself. Point edits and drawn baselines change the channel in place and
 * rebuild its records, while undo and redo exchange whole states kept on the channel. Reversing a
 * range discards the edits and integrates again. Tests that touch the point list also check that
 * the channel's end pointers still agree with it.
 */
#include "integration/ManualIntegration.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/ChromatogramFile.h"
#include "core/Messages.h"
#include "integration/ManualHistory.h"
#include "integration/PeakResults.h"
#include "integration/Reintegrate.h"
#include "platform/HeadlessHost.h"
#include "tests/integration/IntegrationTestSupport.h"
#include "tests/support/TempDir.h"

namespace corv::testing_support {
// Records compare on their integration fields, areas to rounding.
inline bool operator==(const RecordRow& a, const RecordRow& b) {
  // The comparison lives in the namespace of RecordRow so that comparing vectors of records finds
  // it by argument-dependent lookup. Areas are sums divided by 1000, so exact equality would fail
  // on rounding alone.
  return a.apex == b.apex && a.start == b.start && a.end == b.end && a.height == b.height &&
         std::abs(a.area - b.area) < 1e-9;
}
}  // namespace corv::testing_support

namespace corv {
namespace {

using testing_support::LoadSignal;
using testing_support::PointRow;
using testing_support::PointsOf;
using testing_support::RecordRow;
using testing_support::RecordsOf;

// Gaussian peaks (centre, height, sigma) on a constant level, `n` samples.
std::vector<int32_t> Peaks(int n, std::initializer_list<std::array<double, 3>> peaks,
                           double level = 0) {
  // The cast at the end of each sample truncates toward zero, which gives the peaks a finite
  // width. A peak of height 1000 and sigma 3 is 1.2 at eleven samples from its centre and becomes
  // 1, while one of height 800 is 0.96 there and becomes 0. That is why the based points around
  // the first peak have value 1 and those around the second have value 0.
  std::vector<int32_t> s(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    double v = level;
    for (const auto& p : peaks) v += p[1] * std::exp(-0.5 * std::pow((i - p[0]) / p[2], 2));
    s[static_cast<size_t>(i)] = static_cast<int32_t>(v);
  }
  return s;
}

// The context keeps a pointer to the host, so the host is declared first and outlives it.
class ManualIntegrationTest : public ::testing::Test {
 protected:
  ChannelTable table;
  HeadlessHost host;
  IntegrationContext context{{}, nullptr, &host};

  // LoadSignal sets samples and settings but leaves points and history alone. Tests that load the
  // same channel repeatedly therefore rely on Reintegrate to replace what the previous round left
  // there. The returned reference stays usable across edits because it refers to the fixture's own
  // table.
  Channel& Load(int channel, const std::vector<int32_t>& samples, double base_sens = 60) {
    Channel& c = table[channel];
    LoadSignal(c, samples, 100, base_sens);
    Reintegrate(table, channel, context);
    return c;
  }

  // The list's ends match the list after every edit.
  static void ExpectConsistentEnds(const Channel& c) {
    // The channel caches two pointers into its list, the last point and the last point with a
    // resolved baseline. An edit that removes or adds a point near the end must update both, or
    // they would refer to a point that is gone. For an empty list both must be null.
    EXPECT_EQ(c.ipoints_tail, c.ipoints.tail());
    const IntegrationPoint* real = nullptr;
    for (const auto& [index, p] : c.ipoints) {
      // Points are visited in index order, so the last assignment leaves the resolved point with
      // the highest index.
      if (p.baseline != UNRESOLVED) real = &p;
    }
    EXPECT_EQ(c.last_real_ipoint, real);
  }
};

// Two separate peaks (based points at 4, 26, 27, 34, 56 and 59) and a fused
// pair split by a drop point at 20 (with the base sensitivity of 1 %).
std::vector<int32_t> SeparatePair() {
  // The centres are ten sigma apart, so the signal falls to zero between the peaks and each gets
  // its own based points.
  return Peaks(60, {{15, 1000, 3}, {45, 800, 3}});
}
// The centres are only three sigma apart, so the signal never reaches the baseline between them.
// The lowest sample there is 249 + 329 = 578 at index 20, where the drop point falls.
std::vector<int32_t> FusedPair() {
  return Peaks(60, {{15, 1000, 3}, {24, 800, 3}});
}

// Rows are type, index, value and baseline, with type 2 for a based point. This is the automatic
// result for SeparatePair, which the reversed signal must reproduce.
const std::vector<PointRow> kSeparatePoints = {{2, 0, 0, 0},  {2, 4, 1, 1},  {2, 26, 1, 1},
                                               {2, 27, 0, 0}, {2, 34, 0, 0}, {2, 56, 0, 0},
                                               {2, 59, 0, 0}};

// A tool acts on an existing point up to two samples from the click, and that point's index is
// kept. A drop at 28 takes over 26 although 27 is closer, while a drop at 17 is three samples from
// 20 and becomes a new point.
TEST_F(ManualIntegrationTest, PointToolsEditTheListAndRebuildTheTouchedPeaks) {
  // An area is the sum of the samples less the trapezoid under them, divided by 1000. The first
  // peak's samples 4 to 25 sum to 7507. A baseline from 1 to 1 takes off 22 and gives 7.485, and
  // one from 1 to 0 takes off 11 and gives 7.496. The second peak is the same in each case on the
  // separate pair, since those edits do not touch it.
  const RecordRow second{45, 34, 56, 800, 6.002};
  struct Case {
    const char* name;
    std::vector<int32_t> signal;
    double base_sens;
    int32_t kind;
    int32_t s;
    std::vector<PointRow> points;
    std::vector<RecordRow> records;
    // The default of -1 matches no apex, so such a case does not check for a record with the
    // manual flag set.
    int32_t manual_apex = -1;  // the record the edit rebuilt
  } cases[] = {
      {"a drop two samples from a based point replaces it at its index",
       SeparatePair(),
       60,
       kDrop,
       28,
       {{2, 0, 0, 0},
        {2, 4, 1, 1},
        {1, 26, 1, 0},
        {2, 27, 0, 0},
        {2, 34, 0, 0},
        {2, 56, 0, 0},
        {2, 59, 0, 0}},
       {{15, 4, 26, 1000, 7.496}, second},
       15},
      {"None removes a based point and resolves the peak to the next one",
       SeparatePair(),
       60,
       0,
       26,
       {{2, 0, 0, 0}, {2, 4, 1, 1}, {2, 27, 0, 0}, {2, 34, 0, 0}, {2, 56, 0, 0}, {2, 59, 0, 0}},
       {{15, 4, 27, 1000, 7.4965}, second}},
      {"None removes the drop of a fused pair: one peak over both",
       FusedPair(),
       1,
       0,
       21,
       {{2, 0, 0, 0}, {2, 4, 1, 1}, {2, 35, 0, 0}, {2, 59, 0, 0}},
       {{15, 4, 35, 1008, 13.5025}},
       15},
      {"None on the start point leaves the list starting at the next one",
       SeparatePair(),
       60,
       0,
       1,
       {{2, 4, 1, 1}, {2, 26, 1, 1}, {2, 27, 0, 0}, {2, 34, 0, 0}, {2, 56, 0, 0}, {2, 59, 0, 0}},
       {{15, 4, 26, 999, 7.485}, second}},
      {"a lead skim point takes the place and index of the based point",
       SeparatePair(),
       60,
       kLeadSkim,
       24,
       {{2, 0, 0, 0},
        {2, 4, 1, 1},
        {3, 26, 1, 0},
        {2, 27, 0, 0},
        {2, 34, 0, 0},
        {2, 56, 0, 0},
        {2, 59, 0, 0}},
       {{15, 4, 26, 999, 7.485}, second}},
      {"an inhibit point on the flat between the peaks changes no peak",
       SeparatePair(),
       60,
       kInhibit,
       30,
       {{2, 0, 0, 0},
        {2, 4, 1, 1},
        {2, 26, 1, 1},
        {2, 27, 0, 0},
        {7, 30, 0, 0},
        {2, 34, 0, 0},
        {2, 56, 0, 0},
        {2, 59, 0, 0}},
       {{15, 4, 26, 999, 7.485}, second}},
      {"a drop on the first peak's tail of a fused pair adds a peak; its apex is its highest "
       "sample",
       FusedPair(),
       1,
       kDrop,
       17,
       {{2, 0, 0, 0}, {2, 4, 1, 1}, {1, 17, 853, 0}, {1, 20, 578, 0}, {2, 35, 0, 0}, {2, 59, 0, 0}},
       {{15, 4, 17, 1008, 5.2285}, {17, 17, 20, 853, 2.177}, {24, 20, 35, 811, 6.106}},
       17},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Channel& c = Load(0, k.signal, k.base_sens);
    ASSERT_TRUE(PlaceManualPointAt(table, 0, k.kind, k.s, context));
    EXPECT_EQ(PointsOf(c), k.points);
    EXPECT_EQ(RecordsOf(c), k.records);
    ExpectConsistentEnds(c);
    EXPECT_TRUE(HasManualPoints(c));
    // Kind 0 removes a point and leaves nothing to look up. Otherwise the search reaches two
    // samples past the click because the point may lie after it, as with the skim point clicked at
    // 24 that sits at 26.
    if (k.kind != 0) {
      EXPECT_EQ(c.ipoints.FindAtOrBefore(k.s + 2)->manual, 1);
    }
    for (const PeakRecord& r : c.peak_results) {
      if (r.apex == k.manual_apex) {
        EXPECT_EQ(r.manual, 1);
      } else if (r.apex == 45) {
        EXPECT_EQ(r.manual, 0);  // never touched
      }
    }
  }
}

TEST_F(ManualIntegrationTest, RemovingTheLastPointsOneByOneKeepsTheListConsistent) {
  Channel& c = Load(0, FusedPair(), 1);
  // Going from the last point to the first makes every removal hit the cached tail. The final one
  // empties the list, where both end pointers must become null.
  for (int32_t s : {59, 35, 20, 4, 0}) {
    SCOPED_TRACE(s);
    ASSERT_TRUE(PlaceManualPointAt(table, 0, 0, s, context));
    EXPECT_EQ(c.ipoints.Find(s), nullptr);
    ExpectConsistentEnds(c);
    for (const PeakRecord& r : c.peak_results) {
      // A record refers to its end point by index, so a record whose end is no longer in the list
      // would be left over from before the edit.
      EXPECT_NE(c.ipoints.Find(r.end), nullptr) << "record of a removed point, apex " << r.apex;
    }
  }
  EXPECT_TRUE(c.ipoints.empty());
  EXPECT_TRUE(c.peak_results.empty());
  // Nothing near: nothing to remove.
  EXPECT_FALSE(PlaceManualPointAt(table, 0, 0, 30, context));
}

TEST_F(ManualIntegrationTest, UndoAndRedoExchangeWholeListsAndPeaks) {
  Channel& c = Load(0, FusedPair(), 1);
  const auto points = PointsOf(c);
  const auto records = RecordsOf(c);
  ASSERT_TRUE(PlaceManualPointAt(table, 0, 0, 20, context));
  const auto merged_points = PointsOf(c);
  const auto merged_records = RecordsOf(c);
  // Two peaks have become one, so the comparisons after undo and redo tell the two states apart.
  ASSERT_EQ(merged_records.size(), 1u);

  ASSERT_TRUE(UndoManualEdit(table, 0, context));
  EXPECT_EQ(PointsOf(c), points);
  EXPECT_EQ(RecordsOf(c), records);
  ExpectConsistentEnds(c);
  // The manual flags belong to the restored state too, so undoing the only edit leaves a channel
  // that counts as unedited.
  EXPECT_FALSE(HasManualPoints(c));
  ASSERT_TRUE(RedoManualEdit(table, 0, context));
  EXPECT_EQ(PointsOf(c), merged_points);
  EXPECT_EQ(RecordsOf(c), merged_records);
  ExpectConsistentEnds(c);

  // A new edit after an undo leaves the redo stack alone.
  ASSERT_TRUE(UndoManualEdit(table, 0, context));
  // Index 45 is far from the points at 35 and 59, so this adds a point. The undo before it emptied
  // the undo stack and put the merged state on the redo stack, hence one entry on each.
  ASSERT_TRUE(PlaceManualPointAt(table, 0, kInhibit, 45, context));
  EXPECT_EQ(c.redo_points.size(), 1u);
  EXPECT_EQ(c.undo_points.size(), 1u);

  // A running channel keeps its list.
  c.running = 1;
  // Both stacks hold an entry here, so the refusal comes from the running flag and not from an
  // empty history.
  EXPECT_FALSE(UndoManualEdit(table, 0, context));
  EXPECT_FALSE(RedoManualEdit(table, 0, context));
  EXPECT_NE(c.ipoints.Find(45), nullptr);
}

TEST_F(ManualIntegrationTest, ElevenEditsKeepTheLastTen) {
  Channel& c = Load(0, SeparatePair());
  std::vector<std::vector<PointRow>> before;
  for (int32_t k = 0; k < 11; ++k) {
    // Entry k is the list as it was before edit k. With eleven edits and ten kept states, the
    // state before edit 0 is lost, so ten undos lead back to entry 1 and the eleventh fails.
    before.push_back(PointsOf(c));
    ASSERT_TRUE(PlaceManualPointAt(table, 0, kInhibit, 8 + 4 * k, context));
  }
  EXPECT_EQ(c.undo_points.size(), kManualHistoryDepth);
  for (int k = 10; k >= 1; --k) {
    ASSERT_TRUE(UndoManualEdit(table, 0, context)) << k;
    EXPECT_EQ(PointsOf(c), before[static_cast<size_t>(k)]) << k;
  }
  EXPECT_FALSE(UndoManualEdit(table, 0, context));
  EXPECT_EQ(c.redo_points.size(), kManualHistoryDepth);
}

TEST_F(ManualIntegrationTest, DrawnBaselineMakesDropsResolvedOnTheLine) {
  // Two peaks on a level of 1000 at 1 Hz: samples 60 and 120 are 1.0 and 2.0 min.
  Channel& c = Load(2, Peaks(180, {{80, 3000, 5}, {100, 2000, 5}}, 1000), 1);
  // The automatic drops at 61 and 119 lie one sample inside the ends drawn below, so both give way
  // to the new based points at 60 and 120.
  ASSERT_EQ(PointsOf(c), (std::vector<PointRow>{{2, 0, 0, 0},
                                                {1, 61, 1002, 1000},
                                                {1, 91, 1662, 1000},
                                                {1, 119, 1001, 1000},
                                                {2, 179, 1000, 1000}}));
  // The line runs below the signal level, so the flat stretches on either side become records too.
  // Samples 0 to 59 sum to 60000 over a trapezoid of (0 + 500) × 60 / 2 = 15000, which gives 45.
  // Samples 120 to 178 sum to 59000 over (700 + 1000) × 59 / 2 = 50150, which gives 8.85.
  ASSERT_TRUE(DrawBaseline(table, 2, {60, 500}, {120, 700}, context));
  // The drop at 91 lies on the line: 500 + 31 × 200 / 60 = 603.
  EXPECT_EQ(PointsOf(c), (std::vector<PointRow>{{2, 0, 0, 0},
                                                {2, 60, 1001, 500},
                                                {1, 91, 1662, 603},
                                                {2, 120, 1000, 700},
                                                {2, 179, 1000, 1000}}));
  // Heights above the line: 4000 − 566 at 80, 2000 + 1000 − 632 at 100.
  EXPECT_EQ(RecordsOf(c), (std::vector<RecordRow>{{0, 0, 60, 1000, 45},
                                                  {80, 60, 91, 3434, 51.5355},
                                                  {100, 91, 120, 2368, 35.1095},
                                                  {120, 120, 179, 300, 8.85}}));
  // The drop at 91 only had its baseline moved onto the line, yet it is flagged manual like the
  // two drawn ends.
  for (int32_t i : {60, 91, 120}) EXPECT_EQ(c.ipoints.Find(i)->manual, 1) << i;
  ExpectConsistentEnds(c);
}

// An end clicked on a point, with another point just before it: the one
// before goes as the nearest, and the point clicked on takes the drawn
// height and becomes based as a new point would.
TEST_F(ManualIntegrationTest, DrawnEndsOnExistingPointsTakeTheClickedHeights) {
  Channel& c = Load(2, Peaks(180, {{80, 3000, 5}, {100, 2000, 5}}, 1000), 1);
  for (int32_t i : {63, 121}) {
    IntegrationPoint* p = c.ipoints.Create(i, c.samples[static_cast<size_t>(i)], kDrop);
    // Without a baseline the new point would count as unresolved.
    p->baseline = 1000;
  }
  // The points were created directly in the list and not by a tool, so the channel's end pointers
  // are brought up to date before the edit.
  RelinkPointEnds(c);
  ASSERT_TRUE(DrawBaseline(table, 2, {63, 500}, {121, 700}, context));
  const std::vector<PointRow> points = PointsOf(c);
  const auto row = [&](int32_t index) {
    for (const PointRow& r : points)
      if (r.index == index) return r;
    // A missing index yields a row of zeros, whose type differs from kBased, so the comparison
    // fails instead of passing by accident.
    return PointRow{};
  };
  EXPECT_EQ(c.ipoints.Find(61), nullptr);
  EXPECT_EQ(c.ipoints.Find(119), nullptr);
  EXPECT_EQ(row(63), (PointRow{kBased, 63, c.samples[63], 500}));
  EXPECT_EQ(row(121), (PointRow{kBased, 121, c.samples[121], 700}));
  for (int32_t i : {63, 121}) EXPECT_EQ(c.ipoints.Find(i)->manual, 1) << i;
  ExpectConsistentEnds(c);
}

TEST_F(ManualIntegrationTest, BackwardOrOutsideDrawingsAreIgnored) {
  // The cases are an end before the start, an end equal to the start, an end at 180 where the last
  // sample is 179, and a negative start.
  struct Case {
    SignalPoint start, end;
  } cases[] = {{{120, 0}, {60, 0}}, {{60, 0}, {60, 0}}, {{60, 0}, {180, 0}}, {{-1, 0}, {60, 0}}};
  Channel& c = Load(0, Peaks(180, {{80, 3000, 5}}));
  const auto points = PointsOf(c);
  for (const Case& k : cases) {
    EXPECT_FALSE(DrawBaseline(table, 0, k.start, k.end, context)) << k.start.index;
    EXPECT_EQ(PointsOf(c), points);
    // A refused drawing must not leave a history entry, or the next undo would appear to do
    // nothing.
    EXPECT_TRUE(c.undo_points.empty());
  }
}

TEST_F(ManualIntegrationTest, ReverseTurnsANegativePeakPositiveAndDropsManualEdits) {
  std::vector<int32_t> signal = Peaks(60, {{15, 1000, 3}});
  const std::vector<int32_t> dip = Peaks(60, {{45, 800, 3}});
  for (size_t i = 0; i < signal.size(); ++i) signal[i] -= dip[i];
  Channel& c = Load(0, signal);
  ASSERT_TRUE(PlaceManualPointAt(table, 0, kInhibit, 8, context));
  ASSERT_TRUE(HasManualPoints(c));

  // The range is given with its higher index first and is still accepted. Only the samples within
  // it change sign, so the peak at 15 keeps its value while -800 at 45 becomes 800.
  ASSERT_TRUE(ReverseRange(table, 0, 56, 34, context));
  EXPECT_EQ(c.samples[45], 800);
  EXPECT_EQ(c.samples[15], 1000);
  EXPECT_EQ(PointsOf(c), kSeparatePoints);
  EXPECT_EQ(RecordsOf(c),
            (std::vector<RecordRow>{{15, 4, 26, 999, 7.485}, {45, 34, 56, 800, 6.002}}));
  // The inhibit point placed at 8 is gone along with its undo entry, because the old edits no
  // longer fit the changed signal.
  EXPECT_FALSE(HasManualPoints(c));
  EXPECT_TRUE(c.undo_points.empty());
  // The signal ends at index 59, so this range holds no sample.
  EXPECT_FALSE(ReverseRange(table, 0, 60, 70, context));
}

TEST_F(ManualIntegrationTest, ZeroSubtractsTheSampleFromTheRestOfTheRun) {
  Channel& c = Load(0, {5, 7, 9, 12, 10, 10, 11, INT32_MIN + 3});
  // Sample 2 holds 9, which is taken from itself and all later samples, while 5 and 7 before it
  // stay. The last sample would fall below the 32-bit range and wrap to a large positive value, so
  // it stops at INT32_MIN.
  ASSERT_TRUE(ZeroFrom(table, 0, 2, context));
  EXPECT_EQ(c.samples, (std::vector<int32_t>{5, 7, 0, 3, 1, 1, 2, INT32_MIN}));
  EXPECT_FALSE(ZeroFrom(table, 0, 8, context));
  EXPECT_FALSE(ZeroFrom(table, 0, -1, context));
}

TEST_F(ManualIntegrationTest, PointToolsAndZeroLeaveRunningOrUnintegratedChannelsAlone) {
  for (bool running : {true, false}) {
    Channel& c = Load(0, FusedPair(), 1);
    const auto points = PointsOf(c);
    // Each round sets up one reason for refusal: first a running channel that is integrated, then
    // a stopped one that is not. Load restores both flags at the start of a round.
    c.running = running ? 1 : 0;
    c.integrate = running ? 1 : 0;
    const std::vector<int32_t> samples = c.samples;
    EXPECT_FALSE(PlaceManualPointAt(table, 0, kDrop, 30, context));
    EXPECT_FALSE(ZeroFrom(table, 0, 30, context));
    EXPECT_EQ(PointsOf(c), points);
    EXPECT_EQ(c.samples, samples);
    EXPECT_TRUE(c.undo_points.empty());
    // Drawing a baseline makes no such check.
    EXPECT_TRUE(DrawBaseline(table, 0, {10, 0}, {30, 0}, context));
  }
}

TEST_F(ManualIntegrationTest, UndoAllAsksOncePerChannelWithManualPoints) {
  for (int k : {0, 1, 2}) Load(k, FusedPair(), 1);
  ASSERT_TRUE(PlaceManualPointAt(table, 0, 0, 20, context));
  ASSERT_TRUE(PlaceManualPointAt(table, 2, 0, 20, context));
  // Channel 1 has no manual points, so the question must not come up for it. Its emptied list
  // shows whether it was integrated again regardless.
  table[1].ipoints.Clear();  // re-integration brings its points back
  std::vector<int> asked;
  UndoAllManual(table, context, [&](int channel) {
    asked.push_back(channel);
    return channel == 0;
  });
  // Channel 0 agreed and is back to its five automatic points. Channel 1 got its five back
  // unasked, and channel 2 declined and keeps the four left by its edit.
  EXPECT_EQ(asked, (std::vector<int>{0, 2}));
  EXPECT_FALSE(HasManualPoints(table[0]));
  EXPECT_EQ(table[0].ipoints.size(), 5u);
  EXPECT_EQ(table[1].ipoints.size(), 5u);
  EXPECT_TRUE(HasManualPoints(table[2]));
  EXPECT_EQ(table[2].ipoints.size(), 4u);
}

TEST_F(ManualIntegrationTest, OverwriteQuestionIsAskedOnlyForManualEdits) {
  Channel& c = Load(0, FusedPair(), 1);
  int asked = 0;
  const ManualOverwriteAsk no = [&](int) {
    ++asked;
    return false;
  };
  // With no manual points the answer is yes without calling the callback, which would have
  // refused.
  EXPECT_TRUE(ConfirmOverwriteManual(c, no));
  EXPECT_EQ(asked, 0);
  ASSERT_TRUE(PlaceManualPointAt(table, 0, kDrop, 30, context));
  EXPECT_FALSE(ConfirmOverwriteManual(c, no));
  EXPECT_EQ(asked, 1);

  // The headless host has no user, so the answer must be scripted before the call that asks for
  // it.
  host.ScriptAnswer(Answer::No);
  EXPECT_FALSE(ConfirmOverwriteManual(c, AskOverwriteManual(host)));
  host.ScriptAnswer(Answer::Yes);
  EXPECT_TRUE(ConfirmOverwriteManual(c, AskOverwriteManual(host)));
  ASSERT_FALSE(host.calls().empty());
  EXPECT_EQ(host.calls().back().text,
            "This operation will overwrite your manual integration - continue anyway?");
}

TEST_F(ManualIntegrationTest, ClicksSnapToTheNearestVisibleSample) {
  // Samples drawn 10 pixels apart at y = −value; a line is 8 pixels high, so
  // a click must come within 4 pixels (squared distance below 16).
  Channel& c = table[0];
  LoadSignal(c, {9, 5, 5, 7, 3, 8, 2, 2, 6, 6});
  SampleScreen screen{0, 10, 8, [](int32_t i) { return ScreenPoint{10 * i, 0}; }};
  // The position function reads the channel's samples by reference, so a point on the screen
  // follows the current sample values. The y axis points down, hence the minus sign.
  screen.position = [&c](int32_t i) {
    return ScreenPoint{10 * i, -c.samples[static_cast<size_t>(i)]};
  };
  struct Case {
    ScreenPoint click;
    bool valleys_only;
    std::optional<int32_t> expected;
  } cases[] = {
      {{30, -7}, false, 3},              // on the sample
      {{33, -9}, false, 3},              // 3² + 2² = 13
      {{33, -10}, false, std::nullopt},  // 9 + 9 = 18
      {{0, -9}, false, std::nullopt},    // sample 0 is the first visible: never
      {{80, -6}, false, 8},              // sample 8 is the last visible − 2
      {{90, -6}, false, std::nullopt},   // sample 9 is beyond it
      {{70, -2}, false, 7},
      {{30, -7}, true, std::nullopt},  // not a valley
      {{40, -3}, true, 4},             // fell into it, next higher
      {{20, -5}, true, 2},             // level after falling, next higher
      {{10, -5}, true, std::nullopt},  // level, next not higher
      {{70, -2}, true, 7},
      {{60, -2}, true, std::nullopt},
  };
  // In valley mode a sample qualifies when the signal does not rise into it and the next sample is
  // higher. On a flat bottom such as 8, 2, 2, 6 only the last of the equal samples passes, so 7 is
  // found and 6 is not.
  for (const Case& k : cases) {
    EXPECT_EQ(SnapToSample(c, screen, k.click, k.valleys_only), k.expected)
        << k.click.x << "," << k.click.y << " valleys " << k.valleys_only;
  }
  // The click of a point tool goes through the snap.
  Reintegrate(table, 0, context);
  EXPECT_FALSE(PlaceManualPoint(table, 0, ManualTool::kDrop, screen, {33, -10}, false, 3, context));
  EXPECT_TRUE(PlaceManualPoint(table, 0, ManualTool::kDrop, screen, {40, -3}, true, 3, context));
  // Sample 4 snapped; the based point at 2 is near it and gives way.
  EXPECT_EQ(c.ipoints.Find(2)->type, kDrop);
  // The same click snapped for the drop tool just before, so it is the draw tool itself that is
  // refused here, as a baseline needs two ends.
  EXPECT_FALSE(PlaceManualPoint(table, 0, ManualTool::kDraw, screen, {40, -3}, true, 3, context));
}

TEST_F(ManualIntegrationTest, ManualPointsComeBackFromTheChromatogramFile) {
  test::TempDir dir;
  Channel& c = Load(0, FusedPair(), 1);
  ASSERT_TRUE(PlaceManualPointAt(table, 0, kDrop, 17, context));
  const auto points = PointsOf(c);
  const auto records = RecordsOf(c);
  ChromatogramContext files{table, host, {}, {}};
  // Peak records are rebuilt from the loaded points through this hook, so comparing them tests the
  // points and the rebuild together.
  files.hooks.rebuild_loaded_peaks = [&](int k) { RebuildLoadedPeaks(table[k], context); };
  for (bool ascii : {false, true}) {
    SCOPED_TRACE(ascii);
    files.options.ascii = ascii;
    const std::string path = dir.File(ascii ? "RUN.ASC" : "RUN.CHR");
    ASSERT_EQ(WriteChromatogram(files, 0, path, false, false), 1);
    // The target channel is reset for each format, so the second read cannot pass on what the
    // first one left. The area limit is copied afterwards so that the rebuild rejects small peaks
    // by the same rule as the source channel.
    InitializeChannel(table[3], 3);
    table[3].area_reject = c.area_reject;
    ASSERT_EQ(ReadChromatogram(files, 3, path), kChromRead);
    const Channel& loaded = table[3];
    EXPECT_EQ(PointsOf(loaded), points);
    EXPECT_EQ(RecordsOf(loaded), records);
    for (const auto& [index, p] : c.ipoints)
      EXPECT_EQ(loaded.ipoints.Find(index)->manual, p.manual);
    EXPECT_TRUE(HasManualPoints(loaded));
    // After loading, the manual flag is expected on every rebuilt record.
    for (const PeakRecord& r : loaded.peak_results) EXPECT_EQ(r.manual, 1) << r.apex;
  }
}

}  // namespace
}  // namespace corv
