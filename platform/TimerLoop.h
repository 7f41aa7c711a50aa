#pragma once
// The headless program's message loop: periodic timers whose callbacks run
// one after another on the thread that runs the loop, so nothing they touch
// needs a lock. A callback that overruns its period does not make the timer
// fire in a burst afterwards: missed periods are skipped, as coalesced timer
// messages are.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Clock.h"

namespace corv {

class TimerLoop {
 public:
  using Callback = std::function<void()>;
  // Blocks until the clock reads `deadline_ms` (or a little later).
  using Wait = std::function<void(int64_t deadline_ms)>;

  // Waits with the thread's sleep; `clock` should be the system clock.
  explicit TimerLoop(const Clock& clock);
  // Waits with `wait` (tests advance a fake clock there).
  TimerLoop(const Clock& clock, Wait wait);

  // A timer every `period_ms` (at least 1), first due one period from now.
  // Returns its id.
  int Add(int64_t period_ms, Callback callback);
  void Remove(int id);

  // Runs the timers until Stop is called (from a callback, a signal handler
  // or another thread; the loop notices within one period).
  void Run();
  // Runs the timers until the clock reaches `until_ms` or Stop is called.
  void RunUntil(int64_t until_ms);
  void Stop() { stop_ = true; }

  // Runs, once each, the timers that are due now, in order of due time; the
  // number run.
  int RunDue();

 private:
  struct Timer {
    int id;
    int64_t period_ms;
    int64_t due_ms;
    Callback callback;
  };

  // The earliest due time, or -1 with no timer.
  int64_t NextDue() const;
  void RunLoop(int64_t until_ms);

  const Clock& clock_;
  Wait wait_;
  std::vector<Timer> timers_;
  int next_id_ = 1;
  std::atomic<bool> stop_{false};
};

}  // namespace corv
