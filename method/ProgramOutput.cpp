/*
 * Computes each channel's output value and sends it to the hardware or to a pump. OutputTick
 * drives the work: it replays stored samples in loopback mode, and otherwise sends each eligible
 * channel either a datalogger reading or its program value through SendOutput. ComputeOutput
 * records the value before any scaling in last_output_, while Send records the final one in
 * last_sent_. Hardware access goes through the hooks, and an unset send or pump hook simply sends
 * nothing.
 */
#include "method/ProgramOutput.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/TimeBase.h"
#include "method/Program.h"
#include "method/SettingsFile.h"
#include "method/SettingsKeys.h"

namespace corv {

namespace {

constexpr int kComplementChannel = 1;  // channel 2 follows channel 1's complement
constexpr int kScalingChannel = 5;     // channel 6's gradient program scales the others
constexpr int kGradient = 2;
constexpr int64_t kFullScale = 10000;  // 100.00 %

int32_t Clamp32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Cut toward zero and held within 32 bits; not-a-number gives 0.
int32_t Trunc32(double value) {
  // Not-a-number fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// (v × max + 10 × min) / 10000, cut toward zero.
int32_t ScaleToGradientLimits(int64_t v, const OverallSettings& overall) {
  return Clamp32((v * overall.gradient_max + 10 * int64_t{overall.gradient_min}) / kFullScale);
}

}  // namespace

// The table and overall settings are held by reference and the settings file by pointer, so they
// must outlive this object. Changes to the first two take effect at the next computation.
ProgramOutput::ProgramOutput(ChannelTable& channels, const OverallSettings& overall,
                             const SettingsFile* settings)
    : channels_(channels), overall_(overall), settings_(settings) {}

bool ProgramOutput::HighResolution() {
  // The setting is read on the first call and kept, so a later change to it goes unnoticed; the
  // board model is checked afresh whenever the setting is off.
  if (!max_count_on_) {
    max_count_on_ = settings_ != nullptr && settings_->Read(settings::kOstrandMaxCount) >= 1;
  }
  return *max_count_on_ || overall_.board_model >= kBoardArduino;
}

double ProgramOutput::LoopbackFactor() {
  if (!loopback_factor_) {
    const double configured =
        settings_ != nullptr ? settings_->Read(settings::kOstrandLoopbackFactor) : 0.0;
    // A missing settings file or a factor of zero or less selects the default, and the choice is
    // then kept for later calls.
    loopback_factor_ = configured > 0 ? configured : kDefaultLoopbackFactor;
  }
  return *loopback_factor_;
}

OutputValue ProgramOutput::ComputeOutput(int channel, int64_t t) {
  const Channel& c = channels_[channel];
  int32_t v = c.output_override ? Trunc32(c.output_override_value * 10) : Setpoint(c, t);
  // Recorded before gradient, unit and DAC scaling, so it stays in program units whatever is sent.
  last_output_[static_cast<size_t>(channel)] = v;
  if (c.temperature_type == kGradient) {
    v = GradientValue(channel, v, t);
    // A pump flow returns here and so skips the DAC scale and offset.
    if (c.pump_port >= 1) return {v, true};
  } else if (!HighResolution()) {
    // Hundredths become whole units, cut toward zero: 7550 gives 75.
    v /= 100;
  }
  return {ApplyDac(c, v), false};
}

int32_t ProgramOutput::GradientValue(int channel, int32_t v, int64_t t) {
  int32_t out = ScaleToGradientLimits(v, overall_);
  if (channel == kComplementChannel) {
    // Replaces the channel's own value: with channel 1 at 3000, the complement to be scaled is
    // 10000 - 3000 = 7000.
    out = ScaleToGradientLimits(kFullScale - Setpoint(channels_[0], t), overall_);
  }
  if (channels_[kScalingChannel].temperature_type == kGradient) {
    // Channel 6's setpoint acts as a percentage: at 5000 (50.00 %) a value of 8000 becomes 4000.
    // The product is formed in 64 bits, as it can exceed 32.
    out = Clamp32(int64_t{out} * Setpoint(channels_[kScalingChannel], t) / kFullScale);
  }
  if (overall_.pump_speed != 1.0) out = Trunc32(out * overall_.pump_speed);
  // The calibration curve works in units ten times larger than the value, hence the division
  // before and the multiplication after.
  if (overall_.use_pump_speed_calibration) out = Trunc32(Calibrate(out / 10.0) * 10);
  return out;
}

int32_t ProgramOutput::ApplyDac(const Channel& channel, int32_t v) const {
  // A scale of 0 counts as no scaling, so a channel without one still gives its value instead of a
  // constant offset.
  const int32_t scaled =
      (channel.dac_scale == 0 || channel.dac_scale == 1) ? v : Trunc32(v * channel.dac_scale);
  return Clamp32(int64_t{scaled} + channel.dac_offset);
}

void ProgramOutput::Send(int channel, int32_t value) {
  if (hooks.send_temp) hooks.send_temp(value, channel);
  last_sent_[static_cast<size_t>(channel)] = value;
}

void ProgramOutput::SendOutput(int channel, int64_t t) {
  // ComputeOutput indexes its arrays without a check, so the range is tested here first.
  if (channel < 0 || channel >= kChannelCount) return;
  const OutputValue out = ComputeOutput(channel, t);
  if (!out.to_pump) {
    Send(channel, out.value);
  } else if (hooks.pump_flow) {
    hooks.pump_flow(channel, out.value);
  }
}

double ProgramOutput::Calibrate(double x) {
  const auto& in = overall_.pump_calibration_in;
  const auto& out = overall_.pump_calibration_out;
  // Starts at the last segment, which serves any x that no later input exceeds. With inputs
  // starting 0, 10, 20 and outputs 0, 12, 26, x = 15 stops at k = 1 and gives 12 + 14 * 5 / 10 =
  // 19.
  int k = kPumpCalibrationPoints - 2;
  for (int i = 0; i + 1 < kPumpCalibrationPoints; ++i) {
    if (in[static_cast<size_t>(i + 1)] > x) {
      k = i;
      break;
    }
  }
  const auto lo = static_cast<size_t>(k);
  const auto hi = lo + 1;
  const double result =
      in[lo] < in[hi] ? out[lo] + (out[hi] - out[lo]) * (x - in[lo]) / (in[hi] - in[lo]) : out[lo];
  if (settings_ != nullptr && settings_->Read(settings::kOstrandDebugPumpCalibration) != 0) {
    WriteDebugLine(x, k, result);
  }
  return result;
}

void ProgramOutput::WriteDebugLine(double x, int segment, double result) {
  OutputFile file;
  if (!file.Open(debug_file_, "at")) return;  // the line is dropped
  file.Write(FormatText("\nPump calibration input=%.4f, segment=%d, output=%.4f",
                        {x, int64_t{segment}, result}));
  file.Commit();
}

double ProgramOutput::DataloggerValue(int channel, double millivolts) const {
  if (hooks.datalogger_value) return hooks.datalogger_value(channel, millivolts);
  const Channel& c = channels_[channel];
  const double x = c.datalogger_calibration ? 0.0 : millivolts;
  return c.datalogger_gain * x + c.datalogger_offset;
}

int64_t ProgramOutput::RunTime(const Channel& channel) const {
  const int64_t now = hooks.run_clock ? hooks.run_clock() : 0;
  return TicksToMilliMinutes(now - channel.run_start_clock);
}

int ProgramOutput::DataloggerFor(int channel) const {
  for (int j = 0; j < kChannelCount; ++j) {
    const Channel& c = channels_[j];
    if (c.acquiring && c.datalogger && c.datalogger_output &&
        c.datalogger_output_channel == channel)
      return j;
  }
  return -1;
}

void ProgramOutput::LoopbackTick() {
  int32_t v = 0;
  if (channels_.AnyChannelRunning()) {
    const Channel& source = channels_[kScalingChannel];
    const int64_t i = channels_.MmToSamples(RunTime(channels_[0]));
    // The smaller of the recorded count and the real vector size bounds the index, so a count
    // ahead of the storage cannot read past its end.
    const int64_t stored =
        std::min<int64_t>(source.sample_count, static_cast<int64_t>(source.samples.size()));
    if (i >= 0 && i < stored) {
      v = Trunc32((source.samples[static_cast<size_t>(i)] / 10) * LoopbackFactor());
    }
  }
  // Every channel's readout shows the replayed value, though only the first output is sent it.
  last_output_.fill(v);
  if (hooks.send_temp) hooks.send_temp(v, 0);
}

void ProgramOutput::OutputTick() {
  if (overall_.hardware_loopback) {
    LoopbackTick();
    return;
  }
  for (int k = 0; k < kChannelCount; ++k) {
    const Channel& c = channels_[k];
    if (!c.active || c.acquire_from_previous || !c.acquiring) continue;
    // A routed datalogger takes precedence over the channel's own program, and the lowest-numbered
    // one wins.
    if (const int j = DataloggerFor(k); j >= 0) {
      const double value = DataloggerValue(j, channels_[j].last_value / 1000.0);
      Send(k, ApplyDac(c, Trunc32(value * 10)));
    } else {
      SendOutput(k, c.running ? RunTime(c) : 0);
    }
  }
}

}  // namespace corv
