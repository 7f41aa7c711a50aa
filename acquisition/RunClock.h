#pragma once
// The run clock: ticks of 1/18.2 s (1092 a minute) derived from the
// millisecond clock. It never runs backwards: when the millisecond clock does
// (or wraps), the difference is added to an offset so that run times stay
// continuous, and the event is kept as a diagnostic line.

#include <cstdint>
#include <string>

#include "platform/Clock.h"

namespace corv {

// ((ms × 14) / 100 × 13) / 100 in integer arithmetic: 18.2 ticks a second.
inline int64_t MillisecondsToRunTicks(int64_t ms) {
  return ((ms * 14) / 100 * 13) / 100;
}

class RunClock {
 public:
  explicit RunClock(const Clock& clock) : clock_(clock) {}

  // ReadClock: the ticks now, continuous across a clock that went back.
  int64_t Read() {
    const int64_t raw = MillisecondsToRunTicks(clock_.NowMs());
    if (raw < last_raw_) NoteBackwardsStep(raw);
    last_raw_ = raw;
    return offset_ > 0 ? raw + offset_ : raw;
  }

  const Clock& clock() const { return clock_; }
  int64_t offset() const { return offset_; }
  // "Last real clock reading was ..." after the clock went back; else empty.
  const std::string& last_diagnostic() const { return last_diagnostic_; }
  // How often the clock has gone back so far.
  int backward_steps() const { return backward_steps_; }

 private:
  void NoteBackwardsStep(int64_t raw);

  const Clock& clock_;
  int64_t last_raw_ = 0;
  int64_t offset_ = 0;
  std::string last_diagnostic_;
  int backward_steps_ = 0;
};

}  // namespace corv
