#pragma once
// The millisecond clock. Runs, cycles and time-outs read it through this
// interface so that tests drive them deterministically.

#include <cstdint>

namespace corv {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic milliseconds since an arbitrary origin; never wraps.
  virtual int64_t NowMs() const = 0;
};

// The system's monotonic clock, in milliseconds since the process started
// (every instance shares that origin).
class SteadyClock : public Clock {
 public:
  int64_t NowMs() const override;
};

// A clock that moves only when told to.
class FakeClock : public Clock {
 public:
  explicit FakeClock(int64_t start_ms = 0) : now_(start_ms) {}
  int64_t NowMs() const override { return now_; }
  void Set(int64_t ms) { now_ = ms; }
  void Advance(int64_t ms) { now_ += ms; }

 private:
  int64_t now_;
};

}  // namespace corv
