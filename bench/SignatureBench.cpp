// Matching one run against 200 stored signatures: ten kinds of sample,
// twenty stored runs of each with the retention times stretched by up to 2 %
// and areas scattered by up to 2 %. Once without the search tree, once
// recording it as the dialog does.
//
// Two kinds of crowding:
// - Even: 40 peaks over 30 minutes with areas of one order of magnitude
//   (log-normal, sd 0.6), so 30 to 40 peaks pass the one per cent rule and
//   after standardization all of them lie within about ±0.6, every peak
//   with a dozen neighbours in reach.
// - GC-FID: modelled on the real GC-FID run in the shared real data
//   (gcfid_ladder.txt: 83 peaks over 44 minutes, log areas with sd 1.95), so
//   about 18 peaks pass the one per cent rule, a few large ones far apart
//   and small ones between.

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

// How a kind of sample spreads its peaks.
struct Crowding {
  int least_peaks, most_peaks;  // per kind; the run's kind has the most
  double last_minute;
  double log_area_sd;
};
constexpr Crowding kEven{30, 40, 30, 0.6};
constexpr Crowding kGcFid{75, 90, 44, 1.95};

Pattern RandomPattern(std::mt19937& rng, int peaks, const Crowding& crowding) {
  std::uniform_real_distribution<double> when(1, crowding.last_minute);
  std::lognormal_distribution<double> size(8, crowding.log_area_sd);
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

// Each kind of sample has its own peaks (the run's kind the most), and its
// stored runs repeat them with drift and area scatter; a borderline small
// peak may fall under the one per cent rule in some runs.
Library MakeLibrary(const Crowding& crowding) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> count(crowding.least_peaks, crowding.most_peaks);
  std::vector<Pattern> kinds;
  for (int k = 0; k < 10; ++k)
    kinds.push_back(RandomPattern(rng, k == 3 ? crowding.most_peaks : count(rng), crowding));
  Library lib;
  for (int k = 0; k < 10; ++k)
    for (int n = 0; n < 20; ++n) {
      const Pattern& kind = kinds[static_cast<size_t>(k)];
      Signature s = RunOf(kind, rng, static_cast<int>(kind.minutes.size()));
      s.name = "KIND" + std::to_string(k) + "_" + std::to_string(n);
      lib.stored.push_back(std::move(s));
    }
  lib.current = RunOf(kinds[3], rng, crowding.most_peaks);
  return lib;
}

void BM_MatchRunAgainst200Signatures(benchmark::State& state, const Crowding& crowding) {
  const Library lib = MakeLibrary(crowding);
  for (auto _ : state) {
    Signature current = lib.current;
    std::vector<Signature> stored = lib.stored;
    MatchAll(current, stored);
    benchmark::DoNotOptimize(stored.data());
  }
}
BENCHMARK_CAPTURE(BM_MatchRunAgainst200Signatures, Even, kEven)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MatchRunAgainst200Signatures, GcFid, kGcFid)->Unit(benchmark::kMillisecond);

void BM_MatchRunAgainst200SignaturesWithTree(benchmark::State& state, const Crowding& crowding) {
  const Library lib = MakeLibrary(crowding);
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
BENCHMARK_CAPTURE(BM_MatchRunAgainst200SignaturesWithTree, Even, kEven)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MatchRunAgainst200SignaturesWithTree, GcFid, kGcFid)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corv
