#pragma once
// Everything the acquisition engine and run control act on: the six channels,
// the driver, the run clock, the host, the settings file, the relays and the
// hooks of the subsystems above. One per process, used from the one program
// thread; the engine keeps no other state.

#include <array>
#include <cstdint>
#include <string>

#include "acquisition/AcquisitionDriver.h"
#include "acquisition/RunClock.h"
#include "acquisition/RunHooks.h"
#include "core/Channel.h"
#include "integration/IntegrationContext.h"

namespace corv {

class EventActions;
class Host;
class SettingsFile;

// A failed driver being retried: while the notice is up, and, when the host
// came back from its countdown sooner than the countdown lasts (a host
// without a screen does not wait), until the countdown has run out on the
// run clock. Retries are therefore never closer than the countdown.
struct DriverRecovery {
  enum class State { Idle, NoticeShown, RetryPending };
  enum class Origin { ReadFailure, SettingsChange };
  State state = State::Idle;
  Origin origin = Origin::ReadFailure;
  int64_t retry_at = 0;  // run-clock ticks
};

struct AcquisitionContext {
  AcquisitionContext(ChannelTable& channels, AcquisitionDriver& driver, const Clock& clock,
                     Host& host, SettingsFile& settings, EventActions& relays)
      : channels(channels),
        driver(driver),
        run_clock(clock),
        host(host),
        settings(settings),
        relays(relays) {
    integration.host = &host;
    // The first periodic results save comes one period after the program
    // starts, not at its first tick.
    last_results_save.fill(MillisecondsToRunTicks(clock.NowMs()));
  }
  AcquisitionContext(const AcquisitionContext&) = delete;
  AcquisitionContext& operator=(const AcquisitionContext&) = delete;

  ChannelTable& channels;
  AcquisitionDriver& driver;
  RunClock run_clock;
  Host& host;
  SettingsFile& settings;
  // Relays, pumps and the autosampler link, as events switch them.
  EventActions& relays;
  RunHooks hooks;
  // How the periodic re-integration during a run integrates (unless the
  // reintegrate hook replaces it). Start-up fills the options in.
  IntegrationContext integration;

  // Where a driver named without a directory is found.
  std::string program_dir;
  // Handed to the driver's init function; null without a screen.
  void* module_handle = nullptr;
  void* window_handle = nullptr;

  // Replace every stored reading by channel 6's sample at the same index.
  bool software_loopback = false;
  // Groups stopped with post-run whose run status "0" waits until no post-run
  // processing is in progress any more (a sequence already running had
  // queued theirs).
  std::array<bool, kGroupCount> run_status_after_postrun{};
  // Cycle restarts per group since its last user start.
  std::array<int, kGroupCount> cycle_count{};
  // The last remote-start answer of each group, "1" or "0" ("x" not yet asked).
  std::array<char, kGroupCount> remote_start_text{'x', 'x', 'x', 'x'};
  // Run clock of each channel's last datalogger results save; before the
  // first, the time the context was made (the program's start).
  std::array<int64_t, kChannelCount> last_results_save{};
  DriverRecovery recovery;
  int traced_clock_steps = 0;
};

inline bool IsValidChannel(int channel) {
  return channel >= 0 && channel < kChannelCount;
}
inline bool IsValidGroup(int group) {
  return group >= 0 && group < kGroupCount;
}
inline bool IsValidRelay(int relay) {
  return relay >= 0 && relay < kRelayCount;
}

}  // namespace corv
