#pragma once
// Turning program setpoints into the values sent to the acquisition
// hardware's analogue outputs (or a channel's serial pump), and the output
// tick that sends them between and during runs.
//
// A value goes through these steps (SendOutput):
//  1. the program's setpoint at the run time, or the channel's override
//     value × 10 when `output_override` is set;
//  2. gradient channels: scaled by the overall gradient limits (channel 2
//     delivering the complement of channel 1's program, so that pump B
//     follows pump A), scaled by channel 6's program when channel 6 is a
//     gradient channel too, by the pump speed, and through the pump speed
//     calibration; a channel with a serial pump gets the value as a flow
//     command instead of an analogue output;
//  3. temperature and pressure: whole units, unless high resolution is on;
//  4. the channel's DAC scale and offset.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/Channel.h"
#include "method/OverallSettings.h"

namespace corv {

class SettingsFile;

// The loopback factor when [Ostrand] LoopbackFactor does not replace it.
inline constexpr double kDefaultLoopbackFactor = 0.098;
inline constexpr std::string_view kPumpCalibrationDebugFile = "PumpCalibrationDebug.txt";

struct ProgramOutputHooks {
  // The driver's send_temp (value, channel 0..5).
  std::function<void(int32_t value, int channel)> send_temp;
  // A gradient channel with `pump_port` >= 1: its value goes to the pump
  // link as a flow command instead (the link formats and sends it).
  std::function<void(int channel, int32_t value)> pump_flow;
  // The datalogger conversion of a reading in millivolts (with the
  // channel's calibration). Unset: gain × mV + offset, and the offset alone
  // when the channel asks for a calibration.
  std::function<double(int channel, double millivolts)> datalogger_value;
  // The run clock in ticks (1092 a minute).
  std::function<int64_t()> run_clock;
};

// What one output step gives for a channel.
struct OutputValue {
  int32_t value = 0;
  bool to_pump = false;  // the value is a flow for the serial pump, not a DAC value
};

class ProgramOutput {
 public:
  // `settings` may be null: [Ostrand] MaxCount, LoopbackFactor and
  // DebugPumpCalibration then have their defaults.
  ProgramOutput(ChannelTable& channels, const OverallSettings& overall,
                const SettingsFile* settings);

  ProgramOutputHooks hooks;

  // Steps 1 to 4 for `channel` at `t` milli-minutes into its run; records
  // the setpoint (or override) as the channel's last output value.
  OutputValue ComputeOutput(int channel, int64_t t);

  // Computes and sends the output of `channel` for time `t`: to the pump
  // link or through send_temp, recording the value sent.
  void SendOutput(int channel, int64_t t);

  // The second timer's work: hardware loopback replays channel 6's data on
  // the first output; otherwise every active, acquiring channel (not taking
  // its readings from the previous one) gets a datalogger's output value
  // when a datalogger is routed to it, its program value at its run time
  // while running, and its program's initial value between runs.
  void OutputTick();

  // The pump speed calibration curve at `x`: linear between the points,
  // extrapolated from the end segments, the lower point's output where two
  // input points are equal. Appends a line to the debug file when
  // [Ostrand] DebugPumpCalibration is set.
  double Calibrate(double x);

  // Ten-thousandths of a volt instead of hundredths: [Ostrand] MaxCount of
  // 1 or more (read once), or a board model of 6 or above.
  bool HighResolution();

  // The last setpoint (or override, or loopback value) of each channel, as
  // the display's readout shows it, and the last value sent.
  const std::array<int32_t, kChannelCount>& last_output() const { return last_output_; }
  const std::array<int32_t, kChannelCount>& last_sent() const { return last_sent_; }

  // Where the calibration debug lines go (the working directory by default).
  void set_debug_file(std::string path) { debug_file_ = std::move(path); }

 private:
  int32_t GradientValue(int channel, int32_t v, int64_t t);
  int32_t ApplyDac(const Channel& channel, int32_t v) const;
  void Send(int channel, int32_t value);
  double DataloggerValue(int channel, double millivolts) const;
  double LoopbackFactor();
  void LoopbackTick();
  int64_t RunTime(const Channel& channel) const;
  // The first acquiring datalogger routed to output `channel`, or -1.
  int DataloggerFor(int channel) const;
  void WriteDebugLine(double x, int segment, double result);

  ChannelTable& channels_;
  const OverallSettings& overall_;
  const SettingsFile* settings_;
  std::array<int32_t, kChannelCount> last_output_{};
  std::array<int32_t, kChannelCount> last_sent_{};
  std::optional<bool> max_count_on_;
  std::optional<double> loopback_factor_;
  std::string debug_file_{kPumpCalibrationDebugFile};
};

}  // namespace corv
