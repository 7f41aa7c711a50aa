// Laying out a report like the demo run's: header, a one-minute 10 Hz
// chromatogram stretched over two pages with its peak texts and retention
// windows, and the results table; on the recording device (layout alone)
// and into a PDF file.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/IntegrationPoint.h"
#include "platform/HeadlessHost.h"
#include "postrun/Report.h"
#include "ui/canvas/PdfDevice.h"
#include "view/RecordingPrintDevice.h"

namespace corv {
namespace {

// A finished run built by hand: samples, component rows, peaks and integration points are filled
// in directly, without running the integrator, so their positions must agree with each other.
struct DemoReport {
  HeadlessHost host;
  ChannelTable channels;
  ControlFile method;
  // Members are initialised in declaration order, so the three that results is built from have to
  // stand above it.
  ResultsContext results{channels, method, host, {}};

  DemoReport() {
    Channel& c = channels[0];
    c.rate_hz = 10;
    c.integrate = 1;
    c.samples.assign(600, 1000);
    // capacity must equal the size of samples; 600 samples at 10 Hz make the one minute.
    c.sample_count = c.capacity = 600;
    const char* names[] = {"Methane", "Ethane", "Propane", "Butane"};
    for (int k = 0; k < 4; ++k) {
      ComponentEntry& row = c.components.emplace_back();
      row.name = names[k];
      row.number = k + 1;
      // Windows are in milli-minutes: 100 to 200, 300 to 400 and so on. The apexes at samples 90,
      // 210, 330 and 450 fall at 150, 350, 550 and 750, the middle of each window.
      row.window_start = 100 + 200 * k;
      row.window_end = 200 + 200 * k;
    }
    int k = 0;
    for (const ComponentEntry& row : c.components) {
      // k is raised here, so the areas below come out as 101 to 104, not 100 to 103.
      const int apex = 90 + 120 * k++;
      for (int i = 0; i < 600; ++i)
        c.samples[static_cast<size_t>(i)] +=
            static_cast<Sample>(50000 * std::exp(-(i - apex) * (i - apex) / 60.0));
      PeakRecord r;
      r.apex = apex;
      r.start = apex - 20;
      r.end = apex + 20;
      r.raw_area = r.area = r.quant_area = 100.0 + k;
      r.height = 50000;
      // Rows live in a std::list, whose elements do not move, so this address stays valid as long
      // as the row is not erased.
      r.component = &row;
      c.peak_results.Insert(r);
      // Each peak is bracketed by two points 20 samples from its apex, matching r.start and r.end;
      // the closing point carries the apex.
      c.ipoints.Create(apex - 20, 1000, kBased)->baseline = 1000;
      IntegrationPoint* end = c.ipoints.Create(apex + 20, 1000, kDrop);
      end->baseline = 1000;
      end->apex = apex;
    }
    ReportSettings& r = method.reports[0];
    r.print_header = r.print_chrom = r.print_report = 1;
    for (int item : {0, 5, 8, 13, 14, 16, 17, 18}) r.header_fields[static_cast<size_t>(item)] = 1;
    r.print_stop = 1000;
    r.print_min = -10;
    r.print_max = 60;
    r.chart_speed = 15;
    r.retention_windows = 1;
    r.left_fields = {2};
    r.peak_fields = {0};
    r.right_fields = {4};
    r.report_fields = {0, 2, 3, 4, 5, 6, 9};
    LoadReportPrecision(method.reports, nullptr);
  }
};

view::DeviceCaps A4At600() {
  view::DeviceCaps caps;
  // 190 / 25.4 * 600 is 4,488 dots and 277 / 25.4 * 600 is 6,543, so dots, millimetres and
  // resolution describe the same page.
  caps.width = 4488;  // 190 x 277 mm printable at 600 dpi
  caps.height = 6543;
  caps.width_mm = 190;
  caps.height_mm = 277;
  caps.dpi_x = caps.dpi_y = 600;
  caps.colors = 1 << 24;
  return caps;
}

void BM_ReportLayoutOnRecordingDevice(benchmark::State& state) {
  DemoReport demo;
  PrintContext ctx{demo.results};
  view::RecordingPrintDevice device(A4At600(), 50, 100);
  device.recording = false;
  for (auto _ : state) benchmark::DoNotOptimize(PrintReport(ctx, device));
}
BENCHMARK(BM_ReportLayoutOnRecordingDevice)->Unit(benchmark::kMillisecond);

void BM_ReportToPdf(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count, but Qt
  // allows one application object at a time, hence the static.
  static std::unique_ptr<QGuiApplication> app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt keeps references to argc and argv, so they must live as long as the application.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
  }();
  DemoReport demo;
  PrintContext ctx{demo.results};
  const std::string path = "/tmp/corvantile-report-bench.pdf";
  for (auto _ : state) {
    // A new device is opened and released in every iteration, so that cost is timed along with the
    // layout.
    const auto device = ui::OpenPdfDevice(path);
    benchmark::DoNotOptimize(PrintReport(ctx, *device));
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_ReportToPdf)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corv
