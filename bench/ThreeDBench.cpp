// Rebuilding the 3D scene: twenty one-hour runs at 100 Hz, a ten-minute
// window, in each drawing style.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/ThreeDRuns.h"
#include "view/ThreeD.h"

namespace {

using namespace corv;
using namespace corv::view;

// The window is set after the runs are added, so its values hold whatever adding the entries does
// to the same settings object. At 100 Hz, 120000 - 60000 = 60000 samples are 600 s, the ten
// minutes drawn.
ThreeDList TwentyRuns(ThreeDSettings& settings) {
  ThreeDList list = corv::bench::TwentyOneHourRuns(settings);
  settings.min_x = 60000;
  settings.max_x = 120000;
  settings.autoscale = 1;
  return list;
}

void BM_RebuildScene(benchmark::State& state) {
  ThreeDSettings settings;
  const ThreeDList list = TwentyRuns(settings);
  settings.display_type = static_cast<int32_t>(state.range(0));
  size_t vertices = 0;
  // The window keeps its graph and scene between rebuilds.
  GraphData graph;
  SceneGeometry scene;
  for (auto _ : state) {
    // Refills the graph kept outside the loop, so later iterations can reuse its storage.
    BuildGraphData(list, settings, graph);
    const AxisRanges ranges = AxisRangesFor(graph, {});
    BuildScene(graph, ranges, 10.0, 20.0, scene);
    vertices = scene.points.size();
    benchmark::DoNotOptimize(scene.points.data());
  }
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_RebuildScene)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Unlike the full rebuild, this makes a new GraphData in each iteration, so its time includes
// allocating and freeing it and is not an exact share of the other figure.
void BM_GraphDataOnly(benchmark::State& state) {
  ThreeDSettings settings;
  const ThreeDList list = TwentyRuns(settings);
  for (auto _ : state) {
    const GraphData graph = BuildGraphData(list, settings);
    benchmark::DoNotOptimize(AxisRangesFor(graph, {}));
  }
}
BENCHMARK(BM_GraphDataOnly)->Unit(benchmark::kMillisecond);

}  // namespace
