// Batch reprocessing of one-hour 100 Hz binary chromatograms (360,000 samples,
// 20 peaks on a noisy baseline) with a 20-component calibrated method: one
// file at a time on one worker, and a whole batch on the worker pool. The
// files are made once, in a temporary folder removed at exit.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/BatchProcess.h"
#include "app/cli/BatchWorker.h"
#include "core/ChromatogramFile.h"
#include "core/TimeBase.h"
#include "platform/HeadlessHost.h"

namespace corv::cli {
namespace {

// The sizes below depend on each other: the control file written by WriteMethod spells out "100Hz"
// as text, so a change to kRate has to be made there too.
constexpr int kRate = 100;
constexpr int kSamples = 3600 * kRate;
constexpr int kComponents = 20;
constexpr int kFiles = 100;

// Peak k's apex, in samples: every three minutes from the second minute.
double Apex(int k) {
  // Apexes stand 2.9 minutes, or 17,400 samples, apart: k = 0 gives 12,000 and k = 19 gives
  // 342,600. The widest peak reaches 8 * 249 = 1,992 samples to each side, so all 20 fit in the
  // 360,000 samples without touching.
  return (2.0 + 2.9 * k) * 60 * kRate;
}

// Builds one run in channels[0] of a private table and saves it. The seed alone decides peak
// heights, widths and noise, so a given seed yields the same samples on every run of the
// benchmark.
void WriteRun(const std::string& path, uint32_t seed) {
  ChannelTable channels;
  HeadlessHost host;
  ChromatogramContext ctx{channels, host, {}, {}};
  Channel& c = channels[0];
  c.rate_index = RateIndex(kRate);
  c.rate_hz = RateOfIndex(c.rate_index);
  // Allocation sets sample_count back to 0, which is why the count is stored only after the
  // samples are filled in.
  channels.AllocateSampleBuffer(c, kSamples, host);
  uint32_t rnd = seed;
  auto next = [&rnd] {
    // The unsigned product wraps modulo 2^32, which is the generator's modulus. The low bits of
    // such a generator repeat after short periods, so the lowest eight are dropped before the
    // remainders below are taken.
    rnd = rnd * 1664525u + 1013904223u;
    return rnd >> 8;
  };
  std::vector<double> signal(kSamples, 500.0);
  for (int k = 0; k < kComponents; ++k) {
    // Heights run from 5,000 to 104,999 and sigmas from 100 to 249 samples. Each peak draws its
    // height first and its sigma second; swapping the draws would change every file.
    const double height = 5000 + static_cast<double>(next() % 100000);
    const double sigma = 100 + static_cast<double>(next() % 150);
    // At 8 sigma the curve has fallen to exp(-32), far below one count even for the tallest peak,
    // so the exponential is computed only where it matters.
    const int from = std::max(0, static_cast<int>(Apex(k) - 8 * sigma));
    const int to = std::min(kSamples, static_cast<int>(Apex(k) + 8 * sigma));
    for (int i = from; i < to; ++i) {
      const double z = (i - Apex(k)) / sigma;
      signal[static_cast<size_t>(i)] += height * std::exp(-0.5 * z * z);
    }
  }
  // The remainder 0..40 less 20 gives noise of -20..20 counts, so the flat baseline of 500 varies
  // between 480 and 520.
  for (int i = 0; i < kSamples; ++i)
    c.samples[static_cast<size_t>(i)] =
        static_cast<Sample>(signal[static_cast<size_t>(i)]) + static_cast<Sample>(next() % 41) - 20;
  c.sample_count = kSamples;
  WriteChromatogram(ctx, 0, path, false, false);
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so the file is
// complete when the function returns.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Writes one calibration file per component, the component table that names them, and the control
// file that names the table.
void WriteMethod(const std::string& dir) {
  std::string table = "<TYPE>=COMPONENT\r\n";
  for (int k = 0; k < kComponents; ++k) {
    // Converts the apex from samples to milli-minutes: 12,000 samples become 2,000, giving a
    // window of 1,500 to 2,500. The next apex lies at 4,900, so windows 1,000 wide never overlap.
    const double mm = Apex(k) * 1000 / (60 * kRate);
    const std::string cal = "C" + std::to_string(k + 1) + ".CAL";
    table += std::to_string(k + 1) + ",Compound " + std::to_string(k + 1) + "," +
             std::to_string(mm - 500) + "," + std::to_string(mm + 500) + ",0,ppm," + cal + "\r\n";
    WriteText(dir + "/" + cal,
              "<TYPE>=CALIBRATION\r\n<RECALIB METHOD>=1\r\n<CALIB LEVEL 1>=1,100\r\n"
              "<CALIB LEVEL 2>=5,520\r\n<CALIB LEVEL 3>=10,990\r\n");
  }
  WriteText(dir + "/BENCH.CPT", table);
  WriteText(dir + "/BENCH.CON", "<TYPE>=CONTROL\r\n<DATA FILE PATH>=" + dir +
                                    "\r\n<CHANNEL 1 ACTIVE>=1\r\n<CHANNEL 1 RATE>=100Hz\r\n"
                                    "<CHANNEL 1 INTEGRATE>=1\r\n<CHANNEL 1 COMP FILE>=BENCH.CPT\r\n"
                                    "<CHANNEL 1 AREA REJECT>=50.000000\r\n");
}

// The folder with the method and kFiles runs, made on first use.
class BenchData {
 public:
  BenchData() {
    char name[] = "/tmp/corv-process-bench-XXXXXX";
    // mkdtemp replaces the X's in the array itself, so name holds the real folder after the call.
    dir_ = ::mkdtemp(name) ? name : "";
    WriteMethod(dir_);
    for (int i = 0; i < kFiles; ++i) {
      files_.push_back(dir_ + "/RUN" + std::to_string(i) + ".CHR");
      WriteRun(files_.back(), 1000u + static_cast<uint32_t>(i));
    }
    // The results go inside the same folder, so the destructor's single removal takes them as
    // well.
    std::filesystem::create_directory(dir_ + "/out");
  }
  ~BenchData() {
    // The error_code overload reports a failed removal through its argument instead of throwing
    // out of a destructor.
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  // A copy would hold the same folder name and delete the files while the other object still used
  // them.
  BenchData(const BenchData&) = delete;
  BenchData& operator=(const BenchData&) = delete;

  const std::vector<std::string>& files() const { return files_; }
  std::string control_file() const { return dir_ + "/BENCH.CON"; }
  std::string out_dir() const { return dir_ + "/out"; }
  // Nothing here writes this file; it is only a path inside the temporary folder.
  std::string settings_file() const { return dir_ + "/none.ini"; }

 private:
  std::string dir_;
  std::vector<std::string> files_;
};

const BenchData& Data() {
  // Built on the first call and destroyed at exit, so both benchmarks share one set of files and
  // the cost of making them stays outside the timed loops.
  static const BenchData data;
  return data;
}

// One worker, one file per iteration: load, re-integrate, quantitate, write.
void BM_ProcessOneFile(benchmark::State& state) {
  const BenchData& data = Data();
  // The worker and its loaded method serve all iterations, so method loading is not part of the
  // measured time.
  BatchWorker worker(data.settings_file(), data.out_dir());
  if (!worker.LoadMethod(data.control_file())) {
    state.SkipWithError("method not loaded");
    return;
  }
  size_t i = 0;
  size_t peaks = 0;
  for (auto _ : state) {
    // The remainder walks through the 100 files in turn; iteration 100 starts again at RUN0.
    const ProcessedFile r = worker.Process(data.files()[i++ % data.files().size()]);
    if (!r.ok) state.SkipWithError("file not processed");
    peaks = r.peaks;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["peaks"] = static_cast<double>(peaks);
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessOneFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole batch (method loads included) on `jobs` workers.
void BM_ProcessBatch(benchmark::State& state) {
  const BenchData& data = Data();
  BatchOptions options;
  options.control_file = data.control_file();
  options.out_dir = data.out_dir();
  options.settings_file = data.settings_file();
  options.jobs = static_cast<int>(state.range(0));
  // A stream without a buffer is in a failed state from the start, so everything printed to it is
  // dropped.
  std::ostream nowhere(nullptr);
  for (auto _ : state) {
    bool all_ok = true;
    const bool loaded = ProcessBatch(options, data.files(), nowhere,
                                     [&](const ProcessedFile& r) { all_ok = all_ok && r.ok; });
    if (!loaded || !all_ok) state.SkipWithError("batch failed");
  }
  const double files = static_cast<double>(state.iterations()) * kFiles;
  state.SetItemsProcessed(static_cast<int64_t>(files));
  state.counters["files/s"] = benchmark::Counter(files, benchmark::Counter::kIsRate);
  // The rate is thousands of files per second, and kInvert turns it over: 200 files in 4 seconds
  // give 0.05, shown as 20 seconds per 1,000 files.
  state.counters["s_per_1000"] =
      benchmark::Counter(files / 1000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Wall-clock time is used because CPU time of the calling thread would leave out work done on
// other threads.
BENCHMARK(BM_ProcessBatch)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace corv::cli
