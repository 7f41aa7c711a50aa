// Savitzky-Golay smoothing (width 10, order 4, three passes) of a one-hour
// run at 100 Hz: 360,000 samples of Gaussian peaks on a noisy drifting line.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/Smoothing.h"

namespace corv {
namespace {

constexpr int kSamples = 3600 * 100;

std::vector<Sample> OneHourRun() {
  std::vector<Sample> s(kSamples);
  uint32_t rnd = 7;
  for (int i = 0; i < kSamples; ++i) {
    rnd = rnd * 1664525u + 1013904223u;
    double v = 500 + 0.01 * i + static_cast<double>(rnd >> 24) - 128;
    const double z = std::fmod(i, 1200.0) - 600;
    v += 50000 * std::exp(-0.5 * (z / 40) * (z / 40));
    s[static_cast<size_t>(i)] = static_cast<Sample>(v);
  }
  return s;
}

void BM_SavitzkyGolayOneHour(benchmark::State& state) {
  const std::vector<Sample> run = OneHourRun();
  const SmoothSettings settings{0, 0, kSavitzkyGolay, 10, 4, 3};
  for (auto _ : state) {
    SmoothOutcome outcome;
    std::vector<Sample> out = SmoothSamples(run, kSamples, settings, outcome);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_SavitzkyGolayOneHour)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corv
