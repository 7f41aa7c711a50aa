#pragma once
// One segment of a channel's temperature, pressure or gradient program: hold
// a value for a while, then ramp to a new value at a given rate. Values are
// hundredths of the program's unit (degrees, PSI or percent).

#include <cstdint>

namespace corv {

struct ProgramSegment {
  int32_t start_value = 0;  // hundredths of a unit
  int32_t hold_time = 0;    // milli-minutes spent at start_value
  double ramp_rate = 0;     // hundredths of a unit per minute
  int32_t end_value = 0;    // hundredths of a unit at the end of the ramp
  // Milli-minutes of the ramp: (end_value - start_value) × 1000 / ramp_rate,
  // truncated; 0 when ramp_rate is 0. Kept as computed or entered, never
  // recomputed behind the caller's back.
  int32_t ramp_time = 0;

  bool operator==(const ProgramSegment&) const = default;
};

}  // namespace corv
