#include "integration/PeakResults.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/ComponentEntry.h"
#include "integration/IntegrateStep.h"
#include "integration/IntegrationParameters.h"
#include "integration/Reintegrate.h"
#include "tests/integration/IntegrationTestSupport.h"

namespace corv {
namespace {

using namespace testing_support;

// Records every call the engine makes into the results pass; identifies the
// peaks whose apex is at or after `from_apex` as `component`.
class RecordingResults : public ResultsPass {
 public:
  const ComponentEntry* Identify(const Channel& channel, int32_t apex) override {
    calls.push_back("identify " + std::to_string(channel.index) + " " + std::to_string(apex));
    return apex >= from_apex ? &component : nullptr;
  }
  void Quantitate(Channel& channel, PeakRecord& record) override {
    calls.push_back("quantitate " + std::to_string(channel.index) + " " +
                    std::to_string(record.apex));
    record.amount += 1;
  }
  void AddTimeSliceRecords(Channel& channel) override {
    calls.push_back("time slices " + std::to_string(channel.index));
  }
  void ComputePercentages(Channel& channel) override {
    calls.push_back("percentages " + std::to_string(channel.index));
  }

  ComponentEntry component;
  int32_t from_apex = 1 << 30;
  std::vector<std::string> calls;
};

// Lead and trail skims, a drop and a based valley: every merge path.
const std::vector<int32_t> kSkims = {0,   0,   0,    0,   0,   100, 200, 300, 200, 150,
                                     400, 800, 1200, 800, 400, 150, 200, 300, 200, 100,
                                     0,   0,   0,    0,   0,   0,   0,   0};

void LoadSkims(Channel& c) {
  LoadSignal(c, kSkims);
  AddEventAt(c, kEventIntegLeadSkim, 9);
  AddEventAt(c, kEventIntegTrailSkim, 11);
  AddEventAt(c, kEventIntegAuto, 17);
}

using RecordSnapshot = std::tuple<double, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                  int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>;

std::vector<RecordSnapshot> Snapshot(const Channel& c) {
  std::vector<RecordSnapshot> rows;
  for (const PeakRecord& r : c.peak_results) {
    rows.emplace_back(r.raw_area, r.apex, r.height, r.start, r.end, r.half_left, r.half_right,
                      r.tenth_left, r.tenth_right, r.twentieth_left, r.twentieth_right, r.centroid,
                      r.manual);
  }
  return rows;
}

TEST(PeakResultsTest, RebuildLoadedPeaksReproducesTheResultsPass) {
  ChannelTable table;
  LoadSkims(table[0]);
  ASSERT_TRUE(Reintegrate(table, 0, {}));
  ASSERT_EQ(table[0].peak_results.size(), 3u);
  table[0].ipoints.Find(15)->manual = 1;
  BuildPeakResults(table, 0, {});

  // What the chromatogram loader does: samples and stored points, nothing else.
  Channel& loaded = table[1];
  loaded.samples = table[0].samples;
  loaded.capacity = loaded.sample_count = table[0].sample_count;
  loaded.ipoints = table[0].ipoints;
  loaded.integrated_count = loaded.sample_count;
  loaded.area_reject = table[0].area_reject;
  loaded.peak_results.Insert({});  // stale records are replaced
  RecordingResults results;
  IntegrationContext context;
  context.results = &results;
  RebuildLoadedPeaks(loaded, context);

  EXPECT_EQ(Snapshot(loaded), Snapshot(table[0]));
  EXPECT_EQ(loaded.ipoints_tail, loaded.ipoints.tail());
  EXPECT_EQ(loaded.last_real_ipoint, loaded.ipoints.tail());
  EXPECT_EQ(results.calls.back(), "time slices 1");
  for (const std::string& call : results.calls) EXPECT_NE(call, "percentages 1");
}

// The engine calls the results pass where records are made and rebuilt:
// identification and quantitation per record, time slices, percentages, and
// quantitation again of the identified records after the merged copies.
TEST(PeakResultsTest, ResultsPassSeamAndMergedCopies) {
  ChannelTable table;
  LoadSignal(table[0], GaussianSignal());
  LoadSkims(table[2]);
  table[0].merge[2] = 1;
  table[0].merge[0] = 1;  // the channel itself is ignored
  RecordingResults results;
  results.from_apex = 12;
  IntegrationContext context;
  context.results = &results;
  ASSERT_TRUE(Reintegrate(table, 0, context));

  EXPECT_FALSE(table[2].ipoints.empty());  // merged channels are re-integrated too
  const std::vector<RecordRow> records = RecordsOf(table[0]);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].apex, 15);
  const auto& list = table[0].peak_results.records();
  auto it = std::next(list.begin());
  for (const PeakRecord& source : table[2].peak_results) {
    EXPECT_EQ(it->apex, source.apex);
    EXPECT_EQ(it->merged, 1);
    EXPECT_EQ(it->source_channel, 2);
    ++it;
  }
  EXPECT_EQ(list.front().merged, 0);
  EXPECT_EQ(list.front().component, &results.component);

  // The results pass of channel 1, after its merged channel's.
  const std::vector<std::string> tail(results.calls.end() - 8, results.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"identify 0 15", "quantitate 0 15", "time slices 0",
                                            "percentages 0", "quantitate 0 15", "quantitate 0 12",
                                            "quantitate 0 17", "percentages 0"}));
}

TEST(PeakResultsTest, SpikeChannelIsBuiltFirstAndCyclesEnd) {
  ChannelTable table;
  LoadSignal(table[0], GaussianSignal());
  LoadSignal(table[1], GaussianSignal());
  ResetIntegration(table[0]);
  ResetIntegration(table[1]);
  ASSERT_TRUE(IntegrateStep(table, 0, {}));
  ASSERT_TRUE(IntegrateStep(table, 1, {}));
  table[1].peak_results.Clear();
  table[0].spike_channel = 2;
  table[1].merge[0] = 1;  // 2 merges 1 while 1 takes 2 as spike channel
  RecordingResults results;
  IntegrationContext context;
  context.results = &results;
  BuildPeakResults(table, 0, context);
  EXPECT_EQ(results.calls.front(), "identify 1 15");
  // Channel 2 took a copy of channel 1's records as they stood; the build did
  // not come back to channel 1.
  ASSERT_EQ(table[1].peak_results.size(), 2u);
  EXPECT_EQ(table[1].peak_results.tail()->merged, 1);
  EXPECT_EQ(table[1].peak_results.tail()->source_channel, 0);
  EXPECT_EQ(table[0].peak_results.size(), 1u);
}

}  // namespace
}  // namespace corv
