// Rebuilding the 3D scene: twenty one-hour runs at 100 Hz, a ten-minute
// window, in each drawing style.
#include <benchmark/benchmark.h>

#include <cmath>

#include "view/ThreeD.h"

namespace {

using namespace corv;
using namespace corv::view;

ThreeDList TwentyRuns(ThreeDSettings& settings) {
  ThreeDList list;
  constexpr int kSamples = 360000;
  for (int r = 0; r < 20; ++r) {
    Channel c;
    c.samples.resize(kSamples);
    for (int i = 0; i < kSamples; ++i) {
      // A drifting baseline, noise and a peak every 40 s that moves a little per run.
      double v = 2000.0 + 0.01 * i + 30.0 * std::sin(i * 0.37 + r);
      const double t = std::fmod(i + 50.0 * r, 4000.0) - 2000.0;
      v += 400000.0 * std::exp(-0.5 * (t / 150.0) * (t / 150.0));
      c.samples[static_cast<size_t>(i)] = static_cast<Sample>(v);
    }
    c.capacity = c.sample_count = kSamples;
    AddThreeDEntry(list, c, settings);
  }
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
    BuildGraphData(list, settings, graph);
    const AxisRanges ranges = AxisRangesFor(graph, {});
    BuildScene(graph, ranges, 10.0, 20.0, scene);
    vertices = scene.points.size();
    benchmark::DoNotOptimize(scene.points.data());
  }
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_RebuildScene)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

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
