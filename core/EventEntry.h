#pragma once
// One row of a channel's event table: an action at a time of the run.

#include <cstdint>

#include "core/Text.h"

namespace corv {

// Event codes 0..42, as stored in event files and in the table. Relays:
// 0..7 switch relay A..H on, 8..15 switch it off.
enum EventKind : int32_t {
  kRelayOnA = 0,
  kRelayOnH = 7,
  kRelayOffA = 8,
  kRelayOffH = 15,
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

inline constexpr bool IsKnownEventKind(int32_t kind) {
  return kind >= 0 && kind < kEventKindCount;
}
inline constexpr bool IsRelayEvent(int32_t kind) {
  return kind >= kRelayOnA && kind <= kRelayOffH;
}
// Relay 0..7 (A..H) that a relay event switches.
inline constexpr int RelayOfEvent(int32_t kind) {
  return kind % 8;
}
// Kinds whose payload is `text`.
inline constexpr bool IsTextEvent(int32_t kind) {
  return kind == kEventDosCommand || kind == kEventSound || kind == kEventAutosamplerControl;
}
inline constexpr bool IsSensitivityEvent(int32_t kind) {
  return kind == kEventPeakSensitivity || kind == kEventBaseSensitivity;
}
inline constexpr bool IsPumpEvent(int32_t kind) {
  return kind == kEventPumpStart || kind == kEventPumpStop;
}

// Only the payload field of the row's kind is meaningful; the others stay 0
// or empty.
struct EventEntry {
  int32_t kind = 0;
  int32_t time = 0;      // milli-minutes from run start
  double value = 0;      // sensitivity events
  uint32_t pump = 0;     // pump events, 1..6
  FixedText<2000> text;  // command, sound file, autosampler script (1999 UTF-16 units)
};

}  // namespace corv
