// Undo and redo of a manual edit on a point list of 2,000 points (a run of
// 200,000 samples with a point every 100 samples).

#include <benchmark/benchmark.h>

#include <cmath>

#include "integration/ManualHistory.h"
#include "integration/ManualIntegration.h"
#include "integration/Reintegrate.h"

namespace corv {
namespace {

constexpr int kPoints = 2000;
constexpr int kSpacing = 100;

void Prepare(ChannelTable& table, const IntegrationContext& context) {
  Channel& c = table[0];
  c.rate_hz = 100;
  c.samples.resize(kPoints * kSpacing);
  for (size_t i = 0; i < c.samples.size(); ++i) {
    const double z = (static_cast<double>(i % kSpacing) - kSpacing / 2.0) / 8;
    c.samples[i] = static_cast<Sample>(1000 + 40000 * std::exp(-0.5 * z * z));
  }
  c.capacity = c.sample_count = static_cast<int32_t>(c.samples.size());
  c.integrate = 1;
  c.area_reject = 0;
  Reintegrate(table, 0, context);
  PlaceManualPointAt(table, 0, kBased, kPoints / 2 * kSpacing + 30, context);
}

void BM_UndoRedo2000Points(benchmark::State& state) {
  ChannelTable table;
  IntegrationContext context;
  Prepare(table, context);
  state.counters["points"] = static_cast<double>(table[0].ipoints.size());
  for (auto _ : state) {
    UndoManualEdit(table, 0, context);
    RedoManualEdit(table, 0, context);
  }
}
BENCHMARK(BM_UndoRedo2000Points)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corv
