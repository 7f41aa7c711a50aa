// Integration of a one-hour chromatogram at 100 Hz (360,000 samples, about
// 300 peaks on a drifting, noisy baseline): in one pass, as a re-integration
// does, and in 250 ms pieces (25 samples), as the view does during a run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "integration/IntegrateStep.h"
#include "integration/IntegrationParameters.h"
#include "integration/PeakResults.h"

namespace corv {
namespace {

constexpr int kRate = 100;
constexpr int kSamples = 3600 * kRate;
constexpr int kPeaks = 300;

// The generator starts from a fixed seed, so the run is the same each time and timings can be
// compared. The order of the next() calls is part of that: moving one changes the whole signal.
std::vector<int32_t> OneHourRun() {
  std::vector<double> signal(kSamples);
  for (int i = 0; i < kSamples; ++i) signal[static_cast<size_t>(i)] = 500 + 0.01 * i;
  uint32_t rnd = 2024;
  auto next = [&rnd] {
    rnd = rnd * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the lowest eight are
    // dropped.
    return rnd >> 8;
  };
  for (int k = 0; k < kPeaks; ++k) {
    // Peaks are 1200 samples apart on average and shifted by -300 to 299, so the first centre lies
    // between 300 and 899, and wide neighbours can overlap.
    const double centre = (k + 0.5) * kSamples / kPeaks + static_cast<double>(next() % 600) - 300;
    const double height = 2000 + static_cast<double>(next() % 200000);
    const double sigma = 20 + static_cast<double>(next() % 120);
    // Beyond 8 sigma even the highest peak adds far less than one count, so the rest is skipped.
    // The clamp is needed at the ends: a centre at 300 with a sigma of 139 would start at -812.
    const int from = std::max(0, static_cast<int>(centre - 8 * sigma));
    const int to = std::min(kSamples, static_cast<int>(centre + 8 * sigma));
    for (int i = from; i < to; ++i) {
      const double z = (i - centre) / sigma;
      signal[static_cast<size_t>(i)] += height * std::exp(-0.5 * z * z);
    }
  }
  std::vector<int32_t> samples(kSamples);
  for (int i = 0; i < kSamples; ++i) {
    // Adds noise of -20 to 20 counts.
    samples[static_cast<size_t>(i)] = static_cast<int32_t>(signal[static_cast<size_t>(i)]) +
                                      static_cast<int32_t>(next() % 41) - 20;
  }
  return samples;
}

const std::vector<int32_t>& Run() {
  static const std::vector<int32_t> run = OneHourRun();
  return run;
}

void Load(Channel& c) {
  c.samples = Run();
  c.capacity = kSamples;
  c.sample_count = kSamples;
  c.integrate = 1;
  c.running = 0;
}

void BM_IntegrateOnePass(benchmark::State& state) {
  ChannelTable table;
  table[0].rate_hz = kRate;
  Load(table[0]);
  for (auto _ : state) {
    // Each iteration starts from a reset channel; otherwise later ones would find the samples
    // already integrated.
    ResetIntegration(table[0]);
    IntegrateStep(table, 0, {});
    BuildPeakResults(table, 0, {});
    benchmark::DoNotOptimize(table[0].peak_results.size());
  }
  state.counters["points"] = static_cast<double>(table[0].ipoints.size());
  state.counters["peaks"] = static_cast<double>(table[0].peak_results.size());
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_IntegrateOnePass)->Unit(benchmark::kMillisecond);

// All samples are in the buffer from the start; only sample_count grows, as if readings were
// arriving. Peak results are not built here, so the time is that of the integration steps alone.
void BM_IntegrateIn250msPieces(benchmark::State& state) {
  ChannelTable table;
  table[0].rate_hz = kRate;
  Load(table[0]);
  constexpr int kPiece = kRate / 4;
  for (auto _ : state) {
    Channel& c = table[0];
    ResetIntegration(c);
    c.running = 1;
    for (int n = kPiece; n <= kSamples; n += kPiece) {
      c.sample_count = n;
      // The last piece is integrated as a finished run. The test is met only because 25 divides
      // 360000 exactly, which gives 14400 passes; a new rate or piece size must keep that.
      if (n == kSamples) c.running = 0;
      IntegrateStep(table, 0, {});
    }
    benchmark::DoNotOptimize(c.ipoints.size());
  }
  state.counters["points"] = static_cast<double>(table[0].ipoints.size());
  state.counters["passes"] = kSamples / kPiece;
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_IntegrateIn250msPieces)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corv
