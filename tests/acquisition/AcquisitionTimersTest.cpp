/*
 * Checks that the two acquisition timers take their periods from the settings file, within limits,
 * and end when stopped. The loop's wait function moves the fake clock straight to the next
 * deadline, so many seconds of ticks run without real waiting. Hooks note the clock at each tick,
 * and the periods are read from those times.
 */
#include "acquisition/AcquisitionTimers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/acquisition/SimulatorFixture.h"

namespace corv::test {
namespace {

using AcquisitionTimersTest = SimulatorFixture;

TEST_F(AcquisitionTimersTest, TicksRunAtThePollingPeriodsHeldToASaneRange) {
  struct Case {
    const char* acquisition;  // as written in the settings file; null: not written
    const char* temperature;
    int64_t tick_period, output_period;
    std::vector<std::string> traces;
  };
  // Zero and negative values fall back to the defaults, 250 and 600 ms, while other values outside
  // the range move to the nearer limit: 1 becomes 10 and 10001 becomes 10000. The year in
  // milliseconds does not fit in 32 bits, yet the trace must show it in full.
  const std::vector<Case> cases = {
      {nullptr, nullptr, 250, 600, {}},
      {"100", "1000", 100, 1000, {}},
      {"10", "10000", 10, 10000, {}},
      {"0",
       "-5",
       250,
       600,
       {"[Polling] Acquisition=0 is outside 10 to 10000 ms; using 250 ms",
        "[Polling] Temperature=-5 is outside 10 to 10000 ms; using 600 ms"}},
      {"1",
       "9",
       10,
       10,
       {"[Polling] Acquisition=1 is outside 10 to 10000 ms; using 10 ms",
        "[Polling] Temperature=9 is outside 10 to 10000 ms; using 10 ms"}},
      // A year, and just past the longest period.
      {"31536000000",
       "10001",
       10000,
       10000,
       {"[Polling] Acquisition=31536000000 is outside 10 to 10000 ms; using 10000 ms",
        "[Polling] Temperature=10001 is outside 10 to 10000 ms; using 10000 ms"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.acquisition != nullptr ? c.acquisition : "defaults");
    // Settings persist from case to case, so the row that writes nothing works only as the first
    // one.
    if (c.acquisition != nullptr) {
      settings.WriteString("Polling", "Acquisition", c.acquisition);
      settings.WriteString("Polling", "Temperature", c.temperature);
    }
    host.Clear();
    std::vector<int64_t> ticks, outputs;
    ctx.hooks.update_readouts = [&] { ticks.push_back(clock.NowMs()); };
    ctx.hooks.output_tick = [&] { outputs.push_back(clock.NowMs()); };
    TimerLoop loop(clock, [this](int64_t deadline) { clock.Set(deadline); });
    const int64_t start = clock.NowMs();
    const AcquisitionTimers timers = StartAcquisitionTimers(loop, ctx);
    std::vector<std::string> traces;
    for (const HostCall& call : host.CallsOf(HostCallKind::Trace)) traces.push_back(call.text);
    EXPECT_EQ(traces, c.traces);
    // Twenty seconds is just enough for two ticks at the longest period, 10000 ms, which the
    // interval checks below need.
    loop.RunUntil(start + 20000);
    ASSERT_GE(ticks.size(), 2u);
    ASSERT_GE(outputs.size(), 2u);
    EXPECT_EQ(ticks[0] - start, c.tick_period);
    EXPECT_EQ(ticks[1] - ticks[0], c.tick_period);
    EXPECT_EQ(outputs[0] - start, c.output_period);
    EXPECT_EQ(outputs[1] - outputs[0], c.output_period);
    // Stopped timers tick no more.
    StopAcquisitionTimers(loop, timers);
    const size_t ticked = ticks.size();
    loop.RunUntil(clock.NowMs() + 20000);
    EXPECT_EQ(ticks.size(), ticked);
  }
}

}  // namespace
}  // namespace corv::test
