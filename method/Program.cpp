/*
 * Builds a channel's program segments and interpolates setpoints from them. MakeSegment stores the
 * ramp time that RampTime derives from the rate, and both ProgramTotalTime and Setpoint work from
 * that stored time, not from the rate. A segment whose values change therefore needs its ramp time
 * computed again. Sums and products are formed in 64 bits and clamped where they return to 32.
 */
#include "method/Program.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <new>

namespace corv {

namespace {

int32_t ClampToInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Where `t` lies on one segment that starts at `start`.
enum class Place { Hold, Ramp, After };

// Both bounds are exclusive, so a segment with no ramp goes straight from Hold to After and
// RampValue never divides by zero.
Place PlaceOn(const ProgramSegment& segment, int64_t start, int64_t t) {
  const int64_t hold_end = start + segment.hold_time;
  if (t < hold_end) return Place::Hold;
  if (t < hold_end + segment.ramp_time) return Place::Ramp;
  return Place::After;
}

// Along the ramp: ramp_time is positive here, since hold_end <= t < hold_end + ramp_time.
int32_t RampValue(const ProgramSegment& segment, int64_t start, int64_t t) {
  const int64_t into_ramp = t - start - segment.hold_time;
  // Widened first because two 32-bit values can differ by more than 32 bits hold. From 5000 to
  // 10000 over a 5000 ramp, 2500 into it, the result is 5000 + 5000 * 2500 / 5000 = 7500.
  const int64_t rise = int64_t{segment.end_value} - segment.start_value;
  return ClampToInt32(segment.start_value + rise * into_ramp / segment.ramp_time);
}

}  // namespace

int32_t RampTime(int32_t start_value, int32_t end_value, double ramp_rate) {
  if (ramp_rate == 0 || !std::isfinite(ramp_rate)) return 0;
  const double rise = static_cast<double>(end_value) - static_cast<double>(start_value);
  const double time = rise * 1000.0 / ramp_rate;
  // Limits are tested before the cast, since converting an out-of-range double is undefined. A
  // tiny rate can even make the time infinite, which ends here too.
  if (!(time < 2147483647.0)) return std::numeric_limits<int32_t>::max();
  if (!(time > -2147483648.0)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(time);  // truncates toward zero
}

ProgramSegment MakeSegment(int32_t start_value, int32_t hold_time, double ramp_rate,
                           int32_t end_value) {
  ProgramSegment segment;
  segment.start_value = start_value;
  segment.hold_time = hold_time;
  segment.ramp_rate = ramp_rate;
  segment.end_value = end_value;
  segment.ramp_time = RampTime(start_value, end_value, ramp_rate);
  return segment;
}

void ClearProgram(Channel& channel) {
  channel.program.clear();
}

bool InsertSegment(Channel& channel, const ProgramSegment& segment, int position) {
  auto where = channel.program.end();
  if (position >= 0 && static_cast<size_t>(position) < channel.program.size()) {
    where = std::next(channel.program.begin(), position);
  }
  try {
    channel.program.insert(where, segment);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Reached only after a successful insert, so a failed one leaves the flag alone.
  channel.program_in_use = 1;
  return true;
}

int64_t ProgramTotalTime(const Channel& channel) {
  int64_t total = 0;
  for (const ProgramSegment& segment : channel.program) {
    total += int64_t{segment.hold_time} + segment.ramp_time;
  }
  return total;
}

int32_t Setpoint(const Channel& channel, int64_t t) {
  if (!channel.program_in_use || channel.program.empty()) return channel.isotemp;
  int64_t start = 0;
  for (auto it = channel.program.begin(); it != channel.program.end(); ++it) {
    switch (PlaceOn(*it, start, t)) {
      case Place::Hold:
        return it->start_value;
      case Place::Ramp:
        return RampValue(*it, start, t);
      case Place::After:
        if (std::next(it) == channel.program.end()) return it->end_value;
        // The next segment begins where this one's ramp ends: a hold of 2000 and a ramp of 5000
        // move the start from 0 to 7000.
        start += int64_t{it->hold_time} + it->ramp_time;
        break;
    }
  }
  return channel.isotemp;  // not reached: the last segment returns
}

double ProgramValueAt(const Channel& channel, int64_t retention_mm) {
  return Setpoint(channel, retention_mm) / 100.0;
}

}  // namespace corv
