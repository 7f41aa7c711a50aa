#pragma once
// The simulated acquisition interface behind the driver exports: readings by
// the clock at the rate of the last init, run time axes started by the run
// status, relays, outputs, remote starts and failures on request.

#include <array>
#include <cstdint>
#include <string>

#include "SignalModel.h"
#include "SimulatorSettings.h"
#include "acquisition/DriverAbi.h"

namespace corv::sim {

// Milliseconds of the clock the simulator runs on.
using TimeSource = int64_t (*)(void* context);

class SimulatorDevice {
 public:
  static constexpr int kChannels = 6;
  static constexpr int kGroups = 4;

  // Times taken on another clock mean nothing on this one: the runs' time
  // axes start afresh at the next init.
  void set_time_source(TimeSource source, void* context) {
    time_source_ = source;
    time_context_ = context;
    in_run_.fill(false);
  }

  bool Init(int32_t port, int32_t rate, const std::array<int32_t, kChannels>& on,
            const std::string& settings_path);
  void Close();
  bool ReadData(CorvReadingCallback callback);
  void ClearRelays();
  void SwitchRelay(int32_t relay, int32_t on);
  void SendTemp(int32_t value, int32_t channel);
  bool RemoteStart(int32_t group);
  void SetRunStatus(int32_t status, int32_t channel);

 private:
  int64_t Now() const;
  void Log(const std::string& line) const;
  void CollectRemoteStarts();
  bool Failing() const;

  TimeSource time_source_ = nullptr;
  void* time_context_ = nullptr;
  SimulatorSettings settings_;
  bool initialised_ = false;
  int32_t rate_ = 1;
  std::array<int32_t, kChannels> on_{};
  int64_t init_ms_ = 0;
  std::array<int64_t, kChannels> delivered_{};
  // Each channel's time axis: from its run's start, else from the last init.
  // A channel in a run keeps its axis across inits (the program initialises
  // the driver again after a failure, and the run goes on).
  std::array<int64_t, kChannels> run_start_ms_{};
  std::array<bool, kChannels> in_run_{};
  std::array<bool, kGroups> remote_pending_{};
  int64_t scheduled_fires_ = 0;
  std::array<int32_t, 8> relays_{};
  Noise noise_;
};

}  // namespace corv::sim
