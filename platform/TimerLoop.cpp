/*
 * Runs periodic callbacks in order of due time on the calling thread. RunLoop alternates between
 * RunDue, which calls what is due and moves it on, and a wait until the next due time or the end
 * time. Stop is checked between passes, so a pass under way is finished first.
 */
#include "platform/TimerLoop.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

namespace corv {

namespace {

// Never sleeps longer than this, so that Stop from elsewhere is noticed.
constexpr int64_t kLongestWaitMs = 100;

}  // namespace

TimerLoop::TimerLoop(const Clock& clock)
    : TimerLoop(clock, [&clock](int64_t deadline_ms) {
        // A deadline 4000 ms away sleeps only 100 ms; RunLoop then finds nothing due and waits
        // again.
        const int64_t ms = std::min(deadline_ms - clock.NowMs(), kLongestWaitMs);
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      }) {}

TimerLoop::TimerLoop(const Clock& clock, Wait wait) : clock_(clock), wait_(std::move(wait)) {}

int TimerLoop::Add(int64_t period_ms, Callback callback) {
  const int64_t period = std::max<int64_t>(period_ms, 1);
  timers_.push_back(Timer{next_id_, period, clock_.NowMs() + period, std::move(callback)});
  return next_id_++;
}

void TimerLoop::Remove(int id) {
  std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

int64_t TimerLoop::NextDue() const {
  int64_t next = -1;
  for (const Timer& t : timers_)
    if (next < 0 || t.due_ms < next) next = t.due_ms;
  return next;
}

int TimerLoop::RunDue() {
  int run = 0;
  for (;;) {
    const int64_t now = clock_.NowMs();
    auto due = timers_.end();
    // Searched afresh after each callback, since it may have changed the list. On equal due times
    // the timer added first wins.
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
      if (it->due_ms <= now && (due == timers_.end() || it->due_ms < due->due_ms)) due = it;
    if (due == timers_.end() || run >= static_cast<int>(timers_.size())) return run;
    due->due_ms += due->period_ms;
    // Due at 100 with period 50: at 110 the next is 150, but at 230 it becomes 280, dropping the
    // missed ones.
    if (due->due_ms <= now) due->due_ms = now + due->period_ms;
    // The callback may add or remove timers: run a copy.
    const Callback callback = due->callback;
    callback();
    ++run;
  }
}

void TimerLoop::RunLoop(int64_t until_ms) {
  stop_ = false;
  while (!stop_) {
    RunDue();
    if (stop_) return;
    const int64_t now = clock_.NowMs();
    if (now >= until_ms) return;
    int64_t next = NextDue();
    // With no timer left the loop still waits for the end time.
    if (next < 0 || next > until_ms) next = until_ms;
    if (next > now) wait_(next);
  }
}

void TimerLoop::Run() {
  RunLoop(std::numeric_limits<int64_t>::max());
}

void TimerLoop::RunUntil(int64_t until_ms) {
  RunLoop(until_ms);
}

}  // namespace corv
