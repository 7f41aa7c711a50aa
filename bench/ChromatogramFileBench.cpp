// Reading and writing a one-hour chromatogram at 100 Hz in both variants,
// against one plain read() of the same bytes.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/ChromatogramFile.h"
#include "core/FileIO.h"
#include "platform/HeadlessHost.h"

namespace corv {
namespace {

constexpr int kSamples = 360000;  // one hour at 100 Hz
// One peak every 360000 / 300 = 1200 samples, or 12 seconds.
constexpr int kPeaks = 300;

// Channel 0 holds the run that is written and channel 1 takes what is read back, so reading leaves
// the source of the write benchmarks alone.
struct Fixture {
  ChannelTable channels;
  HeadlessHost host;
  ChromatogramContext ctx{channels, host, {}, {}};
  std::string dir;

  Fixture() {
    char tmpl[] = "/tmp/corv-bench-XXXXXX";
    dir = ::mkdtemp(tmpl);
    Channel& c = channels[0];
    c.rate_hz = 100;
    c.rate_index = 6;
    channels.AllocateSampleBuffer(c, kSamples, host);
    for (int i = 0; i < kSamples; ++i) {
      // The position within the peak's own stretch, 0 to 1199, with the top at 600.
      const double t = i % (kSamples / kPeaks);
      // A Gaussian 150000 high on a baseline of 2000, with a repeatable ripple of 0 to 96 added.
      // The index is widened before the multiplication because 359999 * 7919 is about 2.85
      // billion, more than a 32-bit int holds.
      c.samples[static_cast<size_t>(i)] =
          static_cast<Sample>(2000 + 150000 * std::exp(-(t - 600) * (t - 600) / 800.0) +
                              (static_cast<int64_t>(i) * 7919 % 97));
    }
    c.sample_count = kSamples;
    // 600 points, 600 samples apart: even ones lie between peaks (0, 1200, ...), odd ones on the
    // tops (600, 1800, ...). The last, at 359400, is still inside the run.
    for (int p = 0; p < kPeaks * 2; ++p) {
      IntegrationPoint* ip =
          c.ipoints.Create(p * (kSamples / kPeaks / 2), 2000, p % 2 ? kDrop : kBased);
      ip->area = 12345.678 * p;
      ip->apex = ip->index;
    }
    for (bool ascii : {false, true}) {
      ctx.options.ascii = ascii;
      WriteChromatogram(ctx, 0, Path(ascii), false, false);
    }
    // The same run without integration points: the sample path alone.
    PointList points = std::move(c.ipoints);
    // Makes the list empty whatever the move left in it.
    c.ipoints.Clear();
    ctx.options.ascii = false;
    WriteChromatogram(ctx, 0, dir + "/BARE.CHR", false, false);
    // Put back because BM_Write writes this channel with its points.
    c.ipoints = std::move(points);
  }
  ~Fixture() {
    ::unlink(Path(false).c_str());
    ::unlink(Path(true).c_str());
    ::unlink((dir + "/BARE.CHR").c_str());
    ::rmdir(dir.c_str());
  }
  std::string Path(bool ascii) const { return dir + (ascii ? "/RUN.ASC" : "/RUN.CHR"); }
};

// Built at first use and kept until the program exits, so the files are there for every benchmark.
// The ascii option is shared as well, which is why each benchmark that uses the context sets it
// first.
Fixture& Shared() {
  static Fixture f;
  return f;
}

int64_t FileBytes(const std::string& path) {
  InputFile f;
  f.Open(path, false);
  return f.Size();
}

void BM_PlainRead(benchmark::State& state) {
  Fixture& f = Shared();
  const std::string path = f.Path(false);
  // Sized before the loop, so neither the size query nor the allocation is timed; opening and
  // closing the file are.
  std::vector<char> buf(static_cast<size_t>(FileBytes(path)));
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    benchmark::DoNotOptimize(::read(fd, buf.data(), buf.size()));
    ::close(fd);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buf.size()));
}

void BM_Read(benchmark::State& state) {
  Fixture& f = Shared();
  const bool ascii = state.range(0) != 0;
  f.ctx.options.ascii = ascii;
  for (auto _ : state) {
    if (ReadChromatogram(f.ctx, 1, f.Path(ascii)) != kChromRead) state.SkipWithError("read failed");
  }
  // Uses the size of the variant's own file, so the byte rates of text and binary rest on
  // different sizes for the same run; the time per iteration compares them directly.
  state.SetBytesProcessed(state.iterations() * FileBytes(f.Path(ascii)));
  state.SetLabel(ascii ? "text .ASC" : "binary .CHR");
}

// Set against the binary case of BM_Read, the difference in time is what the 600 integration
// points cost.
void BM_ReadSamplesOnly(benchmark::State& state) {
  Fixture& f = Shared();
  f.ctx.options.ascii = false;
  const std::string path = f.dir + "/BARE.CHR";
  for (auto _ : state) {
    if (ReadChromatogram(f.ctx, 1, path) != kChromRead) state.SkipWithError("read failed");
  }
  state.SetBytesProcessed(state.iterations() * FileBytes(path));
  state.SetLabel("binary .CHR without points");
}

void BM_Write(benchmark::State& state) {
  Fixture& f = Shared();
  const bool ascii = state.range(0) != 0;
  f.ctx.options.ascii = ascii;
  // A name of its own, so the RUN files that the read benchmarks need are not overwritten.
  const std::string path = f.dir + (ascii ? "/W.ASC" : "/W.CHR");
  for (auto _ : state) {
    if (WriteChromatogram(f.ctx, 0, path, false, false) != 1) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(state.iterations() * FileBytes(path));
  state.SetLabel(ascii ? "text .ASC" : "binary .CHR");
  ::unlink(path.c_str());
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
// Argument 0 is the binary variant, 1 the text variant.
BENCHMARK(BM_Read)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSamplesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corv
