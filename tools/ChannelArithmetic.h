#pragma once
// Adding or subtracting one channel's signal into another, shifted in time
// and scaled in time and counts.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Channel.h"
#include "integration/IntegrationContext.h"

namespace corv {

struct ArithmeticSettings {
  bool subtract = true;
  int32_t source = 1;           // channel 0..5
  int32_t destination = 0;      // channel 0..5
  int32_t time_offset = 0;      // samples the source is shifted right by
  int32_t time_factor = 1000;   // thousandths; the source is read at i × 1000 / factor
  int32_t count_factor = 1000;  // thousandths applied to the source's counts
};

// Why the settings cannot combine the two channels ("One or both channels
// are empty", a time factor not above 0), or nothing.
std::string CombineRejection(const ChannelTable& table, const ArithmeticSettings& settings);

// The combination on the destination's samples alone, without
// re-integrating: for every index i below both sample counts, the source
// read at d = (1000 / time factor) × i − offset, interpolated linearly
// between its neighbours (0 outside the source), times the count factor,
// truncated, is added or subtracted. Results saturate at the 32-bit range.
// False, changing nothing, when CombineRejection has a reason.
bool ApplyCombination(ChannelTable& table, const ArithmeticSettings& settings);

// ApplyCombination, then re-integrates and redraws the destination. A
// rejection is shown to the user (host) and returned; empty on success.
std::string CombineChannels(ChannelTable& table, const ArithmeticSettings& settings,
                            const IntegrationContext& context);

// The dialog's live preview: the destination's samples are kept when the
// preview starts and put back before each new combination and at the end.
// Acquisition goes on while the dialog is open: only the samples the
// preview changed are put back, so readings stored meanwhile stay, and a
// buffer that was replaced meanwhile (a new run, a loaded file) is left
// alone.
class CombinePreview {
 public:
  // Keeps the destination's samples and applies the combination.
  void Start(ChannelTable& table, const ArithmeticSettings& settings);
  // Puts the kept samples back and applies the combination with new settings.
  void Update(ChannelTable& table, const ArithmeticSettings& settings);
  // Puts the kept samples back; the preview ends.
  void Stop(ChannelTable& table);
  bool active() const { return channel_ >= 0; }

 private:
  int channel_ = -1;
  std::vector<Sample> kept_;  // the destination's samples that the preview may change
  // What identifies the buffer the preview changed.
  const Sample* buffer_ = nullptr;
  size_t buffer_size_ = 0;
  int32_t kept_count_ = 0;
  int64_t run_start_clock_ = 0;
};

}  // namespace corv
