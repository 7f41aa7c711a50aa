#include "platform/Clock.h"

#include <chrono>

namespace corv {

namespace {

using std::chrono::steady_clock;

// The run clock and everything timed from the program's start (the
// remote-start dead time at start-up, the first periodic results save) count
// from the process start, not from the machine's boot.
steady_clock::time_point ProcessStart() {
  static const steady_clock::time_point start = steady_clock::now();
  return start;
}

// Taken while the program loads, before main, unless a clock was read even
// earlier.
[[maybe_unused]] const steady_clock::time_point kTakenAtLoad = ProcessStart();

}  // namespace

int64_t SteadyClock::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now() - ProcessStart()).count();
}

}  // namespace corv
