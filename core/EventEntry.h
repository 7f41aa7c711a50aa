#pragma once
// One row of a channel's event table: an action at a time of the run.

#include <cstdint>

#include "core/Text.h"

namespace corv {

// Event codes 0..42. Relays: 0..7 switch relay A..H on, 8..15 off.
enum EventKind : int32_t {
  kRelayOnA = 0,
  kRelayOffA = 8,
  kEventZero = 16,
  kEventReverse = 17,
  kEventPeakSensitivity = 18,
  kEventBaseSensitivity = 19,
  kEventIntegAuto = 20,
  kEventIntegNone = 21,
  kEventIntegDrop = 22,
  kEventIntegBased = 23,
  kEventIntegLeadSkim = 24,
  kEventIntegTrailSkim = 25,
  kEventIntegLeadHoriz = 26,
  kEventIntegTrailHoriz = 27,
  kEventIntegInhibit = 28,
  kEventIntegImmediate = 29,
  kEventDosCommand = 30,
  kEventIntegRubberBand = 31,
  kEventSound = 32,
  kEventZero100 = 33,
  kEventAbsorbanceOn = 34,
  kEventAbsorbanceOff = 35,
  kEventIntegZero = 36,
  kEventDataZero = 37,
  kEventDataNormal = 38,
  kEventIntegRubberBandStop = 39,
  kEventPumpStart = 40,
  kEventPumpStop = 41,
  kEventAutosamplerControl = 42,
};
inline constexpr int32_t kEventKindCount = 43;

struct EventEntry {
  int32_t kind = 0;
  int32_t time = 0;            // milli-minutes from run start
  double value = 0;            // sensitivity events
  uint32_t pump = 0;           // pump events, 1..6
  FixedText<2000> text;        // command, sound file, autosampler script
};

}  // namespace corv
