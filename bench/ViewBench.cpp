// The chromatogram view on a 1920 x 1080 image: six displayed channels,
// each a one-hour run at 100 Hz with about 300 identified peaks. A full
// repaint, and the drawing of one 250 ms acquisition tick (25 new samples a
// channel) as the view extends its traces during a run.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "integration/IntegrationParameters.h"
#include "integration/Reintegrate.h"
#include "method/OverallSettings.h"
#include "quant/ComponentResultsPass.h"
#include "ui/canvas/QtCanvas.h"
#include "view/ChromatogramView.h"
#include "view/RecordingCanvas.h"

namespace corv {
namespace {

constexpr int kRate = 100;
constexpr int kSamples = 3600 * kRate;
constexpr int kPeaks = 300;

std::vector<int32_t> OneHourRun(uint32_t seed) {
  std::vector<double> signal(kSamples);
  // The baseline drifts upward from 500 to almost 4,100 counts over the hour.
  for (int i = 0; i < kSamples; ++i) signal[static_cast<size_t>(i)] = 500 + 0.01 * i;
  uint32_t rnd = seed;
  // The same wrapping generator drives heights, widths and noise, so a seed reproduces its run
  // exactly.
  auto next = [&rnd] {
    rnd = rnd * 1664525u + 1013904223u;
    return rnd >> 8;
  };
  for (int k = 0; k < kPeaks; ++k) {
    // Peaks are 1,200 samples apart, centred at 600, 1,800 and so on up to 359,400.
    const double centre = (k + 0.5) * kSamples / kPeaks;
    const double height = 2000 + static_cast<double>(next() % 200000);
    const double sigma = 20 + static_cast<double>(next() % 60);
    // The clamps matter here: sigma can reach 79, so the first peak may start at 600 - 632 = -32
    // and the last may end at 360,032, both outside the vector.
    const int from = std::max(0, static_cast<int>(centre - 8 * sigma));
    const int to = std::min(kSamples, static_cast<int>(centre + 8 * sigma));
    for (int i = from; i < to; ++i) {
      const double z = (i - centre) / sigma;
      signal[static_cast<size_t>(i)] += height * std::exp(-0.5 * z * z);
    }
  }
  std::vector<int32_t> samples(kSamples);
  for (int i = 0; i < kSamples; ++i)
    samples[static_cast<size_t>(i)] = static_cast<int32_t>(signal[static_cast<size_t>(i)]) +
                                      static_cast<int32_t>(next() % 41) - 20;
  return samples;
}

// Six channels with their runs integrated and a component at every peak.
struct Scene {
  Scene() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static because Qt holds on to argc and argv for the life of the application.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    // Qt permits a single application object, so one is created only when none exists yet.
    if (QGuiApplication::instance() == nullptr) app = std::make_unique<QGuiApplication>(argc, argv);
    // The results pass has to be attached before the loop below reintegrates the channels.
    integration.results = &pass;
    overall.display_start = 0;
    // 60,000 milli-minutes, the full hour.
    overall.display_end = 60000;
    overall.label_by_number = 1;
    overall.label_by_name = 1;
    for (int k = 0; k < kChannelCount; ++k) {
      Channel& c = channels[k];
      // This replaces the whole record, so it must come before any of the settings.
      InitializeChannel(c, k);
      c.rate_hz = kRate;
      c.display = 1;
      c.display_min = -10;
      c.display_max = 250;
      c.integrate = 1;
      c.samples = OneHourRun(2024 + static_cast<uint32_t>(k));
      c.capacity = c.sample_count = kSamples;
      for (int p = 0; p < kPeaks; ++p) {
        ComponentEntry row;
        row.number = p + 1;
        row.name = "Peak " + std::to_string(p + 1);
        // The same centres as in OneHourRun, in milli-minutes: sample 600 at 100 Hz is 100, and
        // the peaks follow 200 apart. Windows of 50 to each side leave a gap of 100 between
        // neighbours.
        const double centre = (p + 0.5) * 60000.0 / kPeaks;
        row.window_start = centre - 50;
        row.window_end = centre + 50;
        row.channel = k;
        c.components.push_back(row);
      }
      // Runs after the samples and the component rows are in place. Time conversions in
      // ChannelTable use the rate of channels[0], which the first turn of this loop has already
      // set.
      Reintegrate(channels, k, integration);
    }
    view::ViewSources sources;
    sources.channels = &channels;
    sources.overall = &overall;
    sources.integration = &integration;
    sources.quant = &quant;
    view = std::make_unique<view::ChromatogramView>(sources);
    image = QImage(1920, 1080, QImage::Format_RGB32);
    ui::QtCanvas canvas(image);
    // The view is measured on a real canvas before it is laid out at the image's size.
    view->MeasureLayoutUnits(canvas);
    view->RelayoutView(1920, 1080);
  }

  // Declared first so that it is destroyed last, after the view and the image.
  std::unique_ptr<QGuiApplication> app;
  ChannelTable channels;
  OverallSettings overall;
  QuantContext quant{&channels, nullptr};
  // pass is built from quant, and quant holds the address of channels, so this order of
  // declaration has to be kept.
  ComponentResultsPass pass{quant};
  IntegrationContext integration;
  std::unique_ptr<view::ChromatogramView> view;
  QImage image;
};

Scene& TheScene() {
  // Both benchmarks share this scene and change its channels, so each must set the fields it
  // depends on before timing.
  static Scene scene;
  return scene;
}

void BM_PaintViewSixChannels(benchmark::State& state) {
  Scene& s = TheScene();
  // Argument 0 leaves the integration marks out, to show what they cost.
  for (int k = 0; k < kChannelCount; ++k) {
    // Undoes what the tick benchmark may have left behind: a partial sample count and channels
    // marked as running.
    s.channels[k].sample_count = kSamples;
    s.channels[k].running = 0;
    s.channels[k].integrate = static_cast<int32_t>(state.range(0));
  }
  size_t peaks = 0;
  for (const Channel& c : s.channels) peaks += c.peak_results.size();
  for (auto _ : state) {
    ui::QtCanvas canvas(s.image);
    s.view->PaintView(canvas);
  }
  state.counters["peaks"] = static_cast<double>(peaks);
  size_t points = 0;
  for (const Channel& c : s.channels) points += c.ipoints.size();
  state.counters["points"] = static_cast<double>(points);
  // One more paint, after the timed loop, counts the drawing operations without adding to the
  // measured time.
  view::RecordingCanvas recorded;
  s.view->PaintView(recorded);
  state.counters["operations"] = static_cast<double>(recorded.ops.size());
}
BENCHMARK(BM_PaintViewSixChannels)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Six running channels, 25 new samples each per tick, integrated as they
// come; the trace starts again from the middle of the run when it reaches
// the end (outside the timing).
void BM_ExtendTracesOneTick(benchmark::State& state) {
  Scene& s = TheScene();
  constexpr int kTick = kRate / 4;
  // Puts all channels back to sample 180,000 with their integration reset, then repaints fully so
  // that the next tick extends a trace already on the image.
  const auto restart = [&s] {
    for (int k = 0; k < kChannelCount; ++k) {
      Channel& c = s.channels[k];
      c.integrate = 1;
      c.running = 1;
      c.sample_count = kSamples / 2;
      ResetIntegration(c);
    }
    ui::QtCanvas canvas(s.image);
    s.view->PaintView(canvas);
  };
  restart();
  for (auto _ : state) {
    // Testing one channel is enough because all of them advance together. From the middle, 7,200
    // ticks of 25 samples fit before a restart.
    if (s.channels[0].sample_count + kTick > kSamples) {
      state.PauseTiming();
      restart();
      state.ResumeTiming();
    }
    // The samples are already in the buffer; new data is simulated by raising the count alone.
    for (int k = 0; k < kChannelCount; ++k) s.channels[k].sample_count += kTick;
    ui::QtCanvas canvas(s.image);
    s.view->ExtendTraces(canvas);
  }
  // The scene outlives this function, so the channels are not left marked as running.
  for (int k = 0; k < kChannelCount; ++k) s.channels[k].running = 0;
}
BENCHMARK(BM_ExtendTracesOneTick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corv
