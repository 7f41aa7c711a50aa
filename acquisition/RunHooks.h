#pragma once
// What the acquisition engine and run control ask of the subsystems built on
// top of them: remote control, the autosampler queue, post-run processing,
// alarms, calibration, programs, relays and the display. Each hook is named
// after what it does; one that is not set does nothing (or answers with the
// value given beside it), so acquisition runs on its own until the owning
// subsystem wires its hook in.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace corv {

struct RunHooks {
  // Named pipe: serve one pending request.
  std::function<void()> serve_pipe_request;

  // Autosampler queue. The queue is active while its state is not 0.
  std::function<int()> queue_state;       // unset: 0
  std::function<int()> queue_wait_state;  // unset: 0; 2 = waiting for the next remote start
  std::function<void(int)> set_queue_wait_state;
  std::function<void()> reset_queue;  // queue state and wait state back to 0
  std::function<void()> end_queue_mode;
  std::function<void()> queue_step;

  // Post-run processing and the results it writes.
  std::function<void(int channel)> run_postrun;
  // The command that runs post-run processing again on all six channels.
  std::function<void()> run_postrun_all_channels;
  std::function<void()> check_cycles;  // automatic restart after post-run
  // The data file name of a channel whose group starts outside queue mode.
  std::function<void(int channel)> assign_run_file_name;
  // Queue mode: the next counted-up name when the file exists.
  std::function<void(int channel)> advance_file_name;
  std::function<bool(int channel)> data_file_exists;  // unset: false
  std::function<bool()> overwrite_protect;            // unset: false
  std::function<bool()> printer_busy;                 // unset: false
  std::function<void(int channel)> save_results_file;
  std::function<void()> refresh_results_window;

  // The method: board model, control file name, overall settings.
  std::function<int()> board_model;  // unset: 0, which selects the default driver
  std::function<std::string()> current_control_file;
  std::function<bool()> reset_relays_at_end;  // unset: false
  std::function<void(const std::string& path)> load_incremental_control_file;

  // Programs: the output for a run time, and the output tick.
  std::function<void(int channel, int32_t milli_minutes)> send_output;
  std::function<void()> output_tick;

  // Component alarms.
  std::function<void(int channel)> reset_alarms;
  std::function<void(int channel)> check_alarms;
  std::function<void()> alarm_flash_step;

  // Calibration: the amount component `component` of the channel's table
  // gives for `x`; nothing when there is no such component or no amount.
  std::function<std::optional<double>(int channel, int component, double x)> calibrated_amount;

  // Relays: clear the hardware's relays and the channel's relay flags (unset:
  // the driver's clear_relays and the flags). Switching a relay and
  // refreshing the relay window go through the context's EventActions.
  std::function<void(int channel)> clear_relays;

  // Display.
  std::function<void()> extend_traces;  // draw the newly stored samples
  std::function<void()> update_readouts;
  std::function<void()> lay_out_display;

  // Full re-integration of a channel (reset, integrate, results pass).
  std::function<void(int channel)> reintegrate;

  // Local date and time of a run start (unset: the system's local time).
  std::function<std::tm()> local_time;
};

// Calls `hook` when it is set.
template <typename Fn, typename... Args>
void CallHook(const std::function<Fn>& hook, Args&&... args) {
  if (hook) hook(std::forward<Args>(args)...);
}

// The hook's answer, or `fallback` when it is not set.
template <typename R, typename... Params, typename... Args>
R HookAnswer(const std::function<R(Params...)>& hook, R fallback, Args&&... args) {
  return hook ? hook(std::forward<Args>(args)...) : fallback;
}

}  // namespace corv
