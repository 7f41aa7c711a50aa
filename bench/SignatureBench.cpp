// Matching one run of 40 peaks against 200 stored signatures of 30 to 40
// peaks: ten kinds of sample, twenty stored runs of each with the retention
// times stretched by up to 2 % and areas scattered by up to 5 %. Retention
// times are spread evenly over the run, so after standardization a peak
// has several neighbours within the tolerance, and areas vary enough
// (log-normal) that the small ones crowd each other too.
// Once without the search tree, once recording it as the dialog does.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "tools/SignatureMatch.h"

namespace corv {
namespace {

struct Pattern {
  std::vector<double> minutes, areas;
};

Pattern RandomPattern(std::mt19937& rng, int peaks) {
  std::uniform_real_distribution<double> when(1, 30);
  std::lognormal_distribution<double> size(8, 0.6);
  Pattern p;
  for (int i = 0; i < peaks; ++i) {
    p.minutes.push_back(when(rng));
    p.areas.push_back(size(rng));
  }
  return p;
}

// One run of a pattern as a channel's peak records at 1 Hz, made into its
// signature the way a finished run is.
Signature RunOf(const Pattern& p, std::mt19937& rng, int peaks) {
  std::uniform_real_distribution<double> drift(0.98, 1.02), vary(0.98, 1.02);
  const double stretch = drift(rng);
  ChannelTable table;
  table[0].rate_hz = 1;
  for (int i = 0; i < peaks && i < static_cast<int>(p.minutes.size()); ++i) {
    PeakRecord r;
    r.apex = static_cast<int32_t>(p.minutes[static_cast<size_t>(i)] * stretch * 60);
    r.quant_area = p.areas[static_cast<size_t>(i)] * vary(rng);
    table[0].peak_results.Insert(r);
  }
  return *MakeSignature(table[0], 1);
}

struct Library {
  Signature current;
  std::vector<Signature> stored;
};

// Each kind of sample has its own peaks (30 to 40; the run's kind 40), and
// its stored runs repeat them with drift and area scatter; a borderline
// small peak may fall under the one per cent rule in some runs.
Library MakeLibrary() {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> count(30, 40);
  std::vector<Pattern> kinds;
  for (int k = 0; k < 10; ++k) kinds.push_back(RandomPattern(rng, k == 3 ? 40 : count(rng)));
  Library lib;
  for (int k = 0; k < 10; ++k)
    for (int n = 0; n < 20; ++n) {
      const Pattern& kind = kinds[static_cast<size_t>(k)];
      Signature s = RunOf(kind, rng, static_cast<int>(kind.minutes.size()));
      s.name = "KIND" + std::to_string(k) + "_" + std::to_string(n);
      lib.stored.push_back(std::move(s));
    }
  lib.current = RunOf(kinds[3], rng, 40);
  return lib;
}

void BM_MatchRunAgainst200Signatures(benchmark::State& state) {
  const Library lib = MakeLibrary();
  for (auto _ : state) {
    Signature current = lib.current;
    std::vector<Signature> stored = lib.stored;
    MatchAll(current, stored);
    benchmark::DoNotOptimize(stored.data());
  }
}
BENCHMARK(BM_MatchRunAgainst200Signatures)->Unit(benchmark::kMillisecond);

void BM_MatchRunAgainst200SignaturesWithTree(benchmark::State& state) {
  const Library lib = MakeLibrary();
  size_t items = 0;
  for (auto _ : state) {
    Signature current = lib.current;
    std::vector<Signature> stored = lib.stored;
    MatchTree tree;
    MatchAll(current, stored, {.tree = &tree});
    items = tree.steps.size();
    benchmark::DoNotOptimize(stored.data());
  }
  state.counters["tree_items"] = static_cast<double>(items);
}
BENCHMARK(BM_MatchRunAgainst200SignaturesWithTree)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corv
