#pragma once
// The detector's working parameters, the reset that starts an integration
// from scratch, and the timed integration events that change them.

#include <cstdint>

#include "core/Channel.h"

namespace corv {

// Integration modes; 0 to 8 share the codes of the point kinds they produce.
inline constexpr int32_t kModeNone = 0;
inline constexpr int32_t kModeAuto = 99;

// Detector states kept in `slope_state`.
inline constexpr int32_t kRising = 0;
inline constexpr int32_t kFalling = 1;
inline constexpr int32_t kFlat = 2;

// What an integration event asks of the step it falls in; codes combine by OR.
inline constexpr int kForceNone = 0;
inline constexpr int kForcePoint = 1;
inline constexpr int kForceZeroPoint = 2;

// Peak sensitivity PS (percent) sets the detector stride and averaging window:
// with f = (100 − PS) / 100, step = 1 + trunc(20 f), count = 5 when f ≥ 0.05
// else 1 + trunc(100 f), threshold 1, start = step × count. PS is clamped to
// 0..100 (NaN counts as 0) so that stride and window stay positive.
void SetPeakSensitivity(Channel& channel, double percent);

// Base sensitivity BS (percent): `base_threshold` = BS / 100 × 10000 signal units.
void SetBaseSensitivity(Channel& channel, double percent);

// Frees the points, the undo and redo copies and the peak records, and starts
// the detector afresh: nothing examined, rising, mode auto, the event cursor at
// the first event, parameters from `peak_sensitivity` and `base_sensitivity`.
void ResetIntegration(Channel& channel);

// Applies one event-table row to the engine and returns its force code
// (kForceNone, kForcePoint or kForceZeroPoint). Rows that are not integration
// events change nothing.
int ApplyIntegEvent(Channel& channel, const EventEntry& event);

// Sample index at which an event is applied: time × rate × 60 / 1000,
// truncated toward zero, with channel 1's rate.
int64_t EventSampleIndex(const EventEntry& event, int timing_rate);

}  // namespace corv
