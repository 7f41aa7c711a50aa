/*
 * Drives the timer loop on a fake clock, so seconds of timer activity pass without real waiting.
 * The loop's wait function sets the clock straight to the next deadline, and callbacks may advance
 * it further to imitate slow work. Times start at 5000, so the tests work with offsets from that
 * value.
 */
#include "platform/TimerLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corv {
namespace {

// A loop whose waits move the fake clock to the deadline.
struct FakeLoop {
  FakeClock clock{5000};
  // The clock comes first because the loop is built on it. The lambda captures this, so a FakeLoop
  // must stay where it was created.
  TimerLoop loop{clock, [this](int64_t deadline) { clock.Set(deadline); }};
};

TEST(TimerLoopTest, TimersFireAtTheirPeriodsInOrderOfDueTime) {
  FakeLoop f;
  std::vector<std::string> fired;
  f.loop.Add(250, [&] { fired.push_back("tick@" + std::to_string(f.clock.NowMs() - 5000)); });
  f.loop.Add(600, [&] { fired.push_back("out@" + std::to_string(f.clock.NowMs() - 5000)); });
  f.loop.RunUntil(5000 + 1250);
  EXPECT_EQ(fired, (std::vector<std::string>{"tick@250", "tick@500", "out@600", "tick@750",
                                             "tick@1000", "out@1200", "tick@1250"}));
}

TEST(TimerLoopTest, OverrunningCallbackSkipsMissedPeriodsInsteadOfBursting) {
  FakeLoop f;
  int ticks = 0;
  f.loop.Add(250, [&] {
    if (++ticks == 2) f.clock.Advance(1000);  // a slow tick
  });
  f.loop.RunUntil(5000 + 2000);
  // 250, 500 (which takes until 1500), one late tick at 1500 for all the
  // missed ones, then 1750 and 2000.
  EXPECT_EQ(ticks, 5);
}

TEST(TimerLoopTest, StopFromACallbackEndsTheRunAndRemovedTimersStayQuiet) {
  FakeLoop f;
  int a = 0, b = 0;
  const int id_b = f.loop.Add(100, [&] { ++b; });
  f.loop.Add(300, [&] {
    if (++a == 2) f.loop.Stop();
  });
  f.loop.Run();
  EXPECT_EQ(a, 2);
  // The second timer stops the run at 600, where both are due; the 100 ms timer was added first
  // and has already fired its sixth time.
  EXPECT_EQ(b, 6);
  f.loop.Remove(id_b);
  f.loop.RunUntil(f.clock.NowMs() + 1000);
  EXPECT_EQ(b, 6);
  EXPECT_GT(a, 2);
}

TEST(TimerLoopTest, PeriodBelowOneMillisecondIsOne) {
  FakeLoop f;
  int n = 0;
  f.loop.Add(0, [&] { ++n; });
  // Fires at 5001 through 5010: the end time itself is included.
  f.loop.RunUntil(5010);
  EXPECT_EQ(n, 10);
}

}  // namespace
}  // namespace corv
