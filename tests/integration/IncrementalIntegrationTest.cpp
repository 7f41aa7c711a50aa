// The chromatogram view integrates a run while it is acquired, a few samples
// per pass; the result must be the points one pass over the finished data
// gives, whatever the sizes of the pieces.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

#include "integration/IntegrateStep.h"
#include "integration/IntegrationParameters.h"
#include "integration/PeakResults.h"
#include "tests/integration/IntegrationTestSupport.h"

namespace corv {
namespace {

using namespace testing_support;

using PointSnapshot = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, double, double,
                                 int32_t, int32_t, int32_t>;

std::vector<PointSnapshot> Snapshot(const Channel& c) {
  std::vector<PointSnapshot> rows;
  for (const auto& [index, p] : c.ipoints) {
    rows.emplace_back(p.type, p.index, p.value, p.baseline, p.apex, p.area, p.parent_share,
                      p.centroid, p.share_centroid, p.inserted);
  }
  return rows;
}

void Configure(Channel& c, double peak_sens) {
  LoadSignal(c, SyntheticRun(3200), peak_sens, 5, 1);
  AddEventAt(c, kEventIntegLeadSkim, 1480, 0, 10);
  AddEventAt(c, kEventIntegAuto, 1510, 0, 10);
  AddEventAt(c, kEventPeakSensitivity, 2000, 90, 10);
  AddEventAt(c, kEventIntegImmediate, 2450, 0, 10);
  AddEventAt(c, kEventPeakSensitivity, 2500, peak_sens, 10);
}

// Feeds the samples in pieces of the given sizes (cycled), with an empty
// pass after each piece; the last piece arrives after the run stopped.
void IntegrateInPieces(ChannelTable& table, const std::vector<int>& pieces) {
  Channel& c = table[0];
  const int32_t total = c.sample_count;
  ResetIntegration(c);
  c.running = 1;
  c.sample_count = 0;
  for (size_t k = 0; c.sample_count < total; ++k) {
    c.sample_count = std::min(total, c.sample_count + pieces[k % pieces.size()]);
    if (c.sample_count == total) c.running = 0;
    ASSERT_TRUE(IntegrateStep(table, 0, {}));
    ASSERT_TRUE(IntegrateStep(table, 0, {}));
  }
}

TEST(IncrementalIntegrationTest, PiecesGiveTheSinglePassPoints) {
  struct Case {
    double peak_sens;
    std::vector<int> pieces;
  } cases[] = {
      {95, {25}},                     // 250 ms at 100 Hz, stride 2
      {95, {60, 1, 7, 3, 0, 40, 2}},  // odd sizes and an empty piece
      {80, {50, 13, 4, 29}},          // stride 5
      {100, {30, 1}},                 // stride 1
      {0, {200, 17, 5, 64}},          // stride 21, window 105
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.peak_sens);
    ChannelTable once;
    ChannelTable pieces;
    once[0].rate_hz = pieces[0].rate_hz = 10;
    Configure(once[0], c.peak_sens);
    Configure(pieces[0], c.peak_sens);
    ResetIntegration(once[0]);
    ASSERT_TRUE(IntegrateStep(once, 0, {}));
    IntegrateInPieces(pieces, c.pieces);
    EXPECT_GT(once[0].ipoints.size(), 12u);
    EXPECT_EQ(Snapshot(pieces[0]), Snapshot(once[0]));
    EXPECT_EQ(pieces[0].integrated_count, once[0].integrated_count);

    BuildPeakResults(once, 0, {});
    BuildPeakResults(pieces, 0, {});
    EXPECT_EQ(RecordsOf(pieces[0]).size(), RecordsOf(once[0]).size());
    EXPECT_GE(once[0].peak_results.size(), 8u);
  }
}

}  // namespace
}  // namespace corv
