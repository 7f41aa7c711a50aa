// A results pass re-parses every user calculation for every cell: parse and
// evaluate a typical 60-character expression for 1,000 peaks.
#include <benchmark/benchmark.h>

#include "core/Channel.h"
#include "quant/PeakMeasure.h"
#include "station/StationSources.h"
#include "tools/UserCalc.h"

namespace {

void BM_CalcThousandPeaks(benchmark::State& state) {
  corv::ChannelTable channels;
  corv::Channel& c = channels[0];
  c.samples.assign(20000, 100);
  c.sample_count = c.capacity = 20000;
  corv::ComponentEntry& row = c.components.emplace_back();
  row.number = 1;
  row.name = "Benzene";
  row.calc_expr[0] = "IF([Area] > 100, [Area] / [Height] * 2.5, sqrt([Area,1]) + 1)";
  for (int i = 0; i < 1000; ++i) {
    corv::PeakRecord r;
    // The last apex is 10 + 999 * 19 = 18,991, inside the 20,000 samples.
    r.apex = 10 + i * 19;
    r.height = 500 + i;
    // Areas run from 50 to 1,049, so both branches of the IF are exercised: the first 51 peaks, up
    // to an area of exactly 100, take the square root and the other 949 take the ratio.
    r.raw_area = r.area = r.quant_area = 50.0 + i;
    r.component = &row;
    c.peak_results.Insert(r);
  }
  const corv::StationSources sources;
  corv::MeasureContext measure;
  measure.quant = corv::QuantContext{&channels, nullptr};
  measure.sources = &sources;
  for (auto _ : state) {
    // Summing and then publishing the total keeps the compiler from discarding the evaluations.
    double sum = 0;
    for (const corv::PeakRecord& r : c.peak_results)
      sum += corv::EvaluateCalc(&row, &r, 0, c, &measure);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CalcThousandPeaks)->Unit(benchmark::kMicrosecond);

}  // namespace
