// The acquisition tick with six channels at 100 Hz, through a driver that
// hands readings from memory: the cost per stored reading outside the driver
// (goal: 100 ns or less), and the cost of a tick that finds nothing new (goal:
// 2 us or less).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/AcquisitionEngine.h"
#include "acquisition/DriverRelays.h"
#include "acquisition/RunControl.h"
#include "core/TimeBase.h"
#include "method/SettingsFile.h"
#include "platform/HeadlessHost.h"

namespace corv {
namespace {

constexpr int kRate = 100;
constexpr int kTickMs = 250;
constexpr int kReadingsPerChannel = kRate * kTickMs / 1000;  // 25
constexpr int kReadingsPerTick = kReadingsPerChannel * kChannelCount;

// What the in-memory driver delivers at its next read.
struct MemoryDriver {
  std::vector<int32_t> values;  // one tick's readings of one channel
  bool deliver = true;
};
MemoryDriver& Memory() {
  static MemoryDriver driver;
  return driver;
}

int32_t Init6(void*, void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
              int32_t) {
  return 1;
}
int32_t ReadFromMemory(CorvReadingCallback callback) {
  const MemoryDriver& m = Memory();
  if (!m.deliver) return 1;
  for (int32_t k = 0; k < kChannelCount; ++k)
    for (int32_t v : m.values) callback(k, v);
  return 1;
}
int32_t NoRemoteStart(int32_t) {
  return 0;
}

class MemoryLibrary : public LoadedLibrary {
 public:
  void* Symbol(const char* name) override {
    static const std::map<std::string, void*> symbols = {
        {"init_device6", reinterpret_cast<void*>(&Init6)},
        {"read_data", reinterpret_cast<void*>(&ReadFromMemory)},
        {"get_device_remote_start", reinterpret_cast<void*>(&NoRemoteStart)},
    };
    const auto it = symbols.find(name);
    return it == symbols.end() ? nullptr : it->second;
  }
};

class MemoryLoader : public LibraryLoader {
 public:
  std::unique_ptr<LoadedLibrary> Load(const std::string&, std::string&) override {
    return std::make_unique<MemoryLibrary>();
  }
};

struct Fixture {
  std::string dir;
  FakeClock clock{1000000};
  HeadlessHost host;
  std::unique_ptr<SettingsFile> settings;
  MemoryLoader loader;
  AcquisitionDriver driver{loader};
  ChannelTable channels;
  DriverRelays relays{channels, driver};
  std::unique_ptr<AcquisitionContext> ctx;

  Fixture() {
    char tmpl[] = "/tmp/corv-bench-XXXXXX";
    dir = ::mkdtemp(tmpl);
    settings = std::make_unique<SettingsFile>(dir + "/MELDRIX.INI");
    settings->WriteString("Driver", "DLLName", "/memory/libdriver.so");
    ctx = std::make_unique<AcquisitionContext>(channels, driver, clock, host, *settings, relays);
    for (Channel& ch : channels) {
      ch.active = 1;
      ch.rate_hz = kRate;
      ch.rate_index = RateIndex(kRate);
      ch.run_length = 60000;  // an hour
    }
    Memory().values.clear();
    for (int i = 0; i < kReadingsPerChannel; ++i) Memory().values.push_back(1000 + 37 * i);
    Reinitialize(*ctx);
    StartGroup(*ctx, 0, true);
    host.Clear();
  }
  ~Fixture() {
    ctx.reset();
    settings.reset();
    std::string file = dir + "/MELDRIX.INI";
    std::remove(file.c_str());
    ::rmdir(dir.c_str());
  }

  // Starts the run's time axis afresh before the buffers fill, so that no
  // run ends and no channel lags.
  void RewindWhenFull() {
    if (channels[0].sample_count + kReadingsPerChannel < channels[0].capacity) return;
    const int64_t now = ReadClock(*ctx);
    for (Channel& ch : channels) {
      ch.sample_count = 0;
      ch.run_start_clock = now;
    }
  }
};

void BM_TickStoringSixChannelsAt100Hz(benchmark::State& state) {
  Fixture f;
  Memory().deliver = true;
  for (auto _ : state) {
    f.clock.Advance(kTickMs);
    AcquisitionTick(*f.ctx);
    f.RewindWhenFull();
  }
  // Seconds per stored reading: the tick's time divided among its readings.
  state.counters["per_reading"] = benchmark::Counter(
      static_cast<double>(kReadingsPerTick),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * kReadingsPerTick);
  if (!f.channels[0].running || !f.host.calls().empty()) state.SkipWithError("run disturbed");
}
BENCHMARK(BM_TickStoringSixChannelsAt100Hz);

// The same readings without the driver's loop: one StoreReading call each.
void BM_StoreReading(benchmark::State& state) {
  Fixture f;
  int32_t v = 1000;
  for (auto _ : state) {
    for (int k = 0; k < kChannelCount; ++k) StoreReading(*f.ctx, k, v, false);
    v = v == 5000 ? 1000 : v + 1;
    f.RewindWhenFull();
  }
  state.counters["per_reading"] = benchmark::Counter(
      static_cast<double>(kChannelCount),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StoreReading);

void BM_IdleTick(benchmark::State& state) {
  Fixture f;
  Memory().deliver = false;
  for (auto _ : state) AcquisitionTick(*f.ctx);
  Memory().deliver = true;
  if (!f.channels[0].running) state.SkipWithError("run disturbed");
}
BENCHMARK(BM_IdleTick);

}  // namespace
}  // namespace corv
