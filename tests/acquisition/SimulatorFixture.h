#pragma once
// A running acquisition system on a fake clock: six channels, the real
// simulator library loaded through the driver loader, a settings file and a
// recording host, in a fresh directory per test.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "acquisition/AcquisitionContext.h"
#include "acquisition/AcquisitionEngine.h"
#include "acquisition/DriverRelays.h"
#include "acquisition/RunControl.h"
#include "core/TimeBase.h"
#include "method/SettingsFile.h"
#include "platform/Clock.h"
#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace corv::test {

// The simulator's clock: normally the engine's fake clock; tests can freeze
// it (a stalled driver) or make one read take long on the engine's clock.
struct DriverTime {
  FakeClock* engine = nullptr;
  bool frozen = false;
  int64_t frozen_ms = 0;
  int64_t slow_read_ms = 0;  // advances the engine clock once, at the next read

  static int64_t Now(void* self) {
    auto* t = static_cast<DriverTime*>(self);
    if (t->slow_read_ms > 0) {
      t->engine->Advance(t->slow_read_ms);
      t->slow_read_ms = 0;
    }
    return t->frozen ? t->frozen_ms : t->engine->NowMs();
  }
};

class SimulatorFixture : public ::testing::Test {
 protected:
  using SetTimeSource = void (*)(int64_t (*)(void*), void*);

  // 1000 s after the clock's origin, so that no run clock is near 0.
  static constexpr int64_t kStartMs = 1'000'000;

  SimulatorFixture() {
    host.set_unattended(true);
    settings.WriteString("Driver", "DLLName", CORV_SIMULATOR_PATH);
    setenv("CORV_SIMULATOR_SETTINGS", SimSettingsPath().c_str(), 1);
    WriteSimulatorSettings("");
    // The loader holds its own reference; this one reaches the extra export.
    own_handle_ = dlopen(CORV_SIMULATOR_PATH, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(own_handle_, nullptr) << dlerror();
    driver_time.engine = &clock;
    if (own_handle_ != nullptr) {
      auto set =
          reinterpret_cast<SetTimeSource>(dlsym(own_handle_, "corv_simulator_set_time_source"));
      EXPECT_NE(set, nullptr);
      if (set != nullptr) set(&DriverTime::Now, &driver_time);
    }
  }

  ~SimulatorFixture() override {
    ShutDownAcquisition(ctx);
    if (own_handle_ != nullptr) {
      auto set =
          reinterpret_cast<SetTimeSource>(dlsym(own_handle_, "corv_simulator_set_time_source"));
      if (set != nullptr) set(nullptr, nullptr);
      dlclose(own_handle_);
    }
    unsetenv("CORV_SIMULATOR_SETTINGS");
  }

  std::string SimSettingsPath() const { return dir.File("simulator.ini"); }
  std::string LogPath() const { return dir.File("simulator.log"); }
  std::string TriggerPath() const { return dir.File("remote.start"); }
  std::string FailPath() const { return dir.File("fail.now"); }

  // `extra` is added to a file that logs every call, fires remote starts on
  // the trigger file and fails while the fail file exists. Channels without
  // their own section keep the simulator's default signal.
  void WriteSimulatorSettings(const std::string& extra) {
    WriteFileBytes(SimSettingsPath(), "[Simulator]\nLog=" + LogPath() +
                                          "\nRemoteStartFile=" + TriggerPath() +
                                          "\nFailFile=" + FailPath() + "\n" + extra);
  }

  // A flat, noiseless signal of `microvolts` on channel `channel` (0..5).
  static std::string Flat(int channel, int microvolts) {
    return "[Channel" + std::to_string(channel + 1) + "]\nBaseline=" + std::to_string(microvolts) +
           "\nDrift=0\nNoise=0\nPeaks=\n";
  }

  // Channels `active` on, at `rate_hz`, with runs of `run_length` milli-minutes.
  void SetUpChannels(std::vector<int> active, int rate_hz, int run_length) {
    for (Channel& ch : channels) {
      ch.rate_hz = rate_hz;
      ch.rate_index = RateIndex(rate_hz);
      ch.run_length = run_length;
    }
    for (int k : active) channels[k].active = 1;
  }

  // Initialises the driver and lets one tick take what it delivered so far.
  void Initialize() {
    ASSERT_TRUE(Reinitialize(ctx));
    AcquisitionTick(ctx);
  }

  // Advances the clock in ticks of `step_ms` for `ms` in all.
  void RunFor(int64_t ms, int64_t step_ms = 250) {
    for (int64_t done = 0; done < ms; done += step_ms) {
      clock.Advance(step_ms);
      AcquisitionTick(ctx);
    }
  }

  std::string Log() const { return ReadFileBytes(LogPath()); }

  std::vector<Sample> Stored(int channel) const {
    const Channel& ch = channels[channel];
    return {ch.samples.begin(), ch.samples.begin() + ch.sample_count};
  }

  int TracesContaining(const std::string& text) const {
    int n = 0;
    for (const HostCall& call : host.CallsOf(HostCallKind::Trace))
      if (call.text.find(text) != std::string::npos) ++n;
    return n;
  }

  TempDir dir;
  FakeClock clock{kStartMs};
  DriverTime driver_time;
  HeadlessHost host;
  SettingsFile settings{dir.File("MELDRIX.INI")};
  DlopenLoader loader;
  AcquisitionDriver driver{loader};
  ChannelTable channels;
  DriverRelays relays{channels, driver};
  AcquisitionContext ctx{channels, driver, clock, host, settings, relays};

 private:
  void* own_handle_ = nullptr;
};

}  // namespace corv::test
