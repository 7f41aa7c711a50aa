#include "acquisition/AcquisitionTimers.h"

#include <gtest/gtest.h>

#include "tests/acquisition/SimulatorFixture.h"

namespace corv::test {
namespace {

using AcquisitionTimersTest = SimulatorFixture;

TEST_F(AcquisitionTimersTest, TicksRunAtThePollingPeriodsOnTheLoopsThread) {
  struct Case {
    const char* acquisition;
    const char* temperature;
    int ticks, outputs;  // in 3 s
  };
  for (const Case& c :
       std::vector<Case>{{nullptr, nullptr, 12, 5}, {"100", "1000", 30, 3}, {"0", "-5", 12, 5}}) {
    SCOPED_TRACE(c.acquisition != nullptr ? c.acquisition : "defaults");
    if (c.acquisition != nullptr) {
      settings.WriteString("Polling", "Acquisition", c.acquisition);
      settings.WriteString("Polling", "Temperature", c.temperature);
    }
    int ticks = 0, outputs = 0;
    ctx.hooks.update_readouts = [&] { ++ticks; };
    ctx.hooks.output_tick = [&] { ++outputs; };
    TimerLoop loop(clock, [this](int64_t deadline) { clock.Set(deadline); });
    const AcquisitionTimers timers = StartAcquisitionTimers(loop, ctx);
    loop.RunUntil(clock.NowMs() + 3000);
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(outputs, c.outputs);
    StopAcquisitionTimers(loop, timers);
    loop.RunUntil(clock.NowMs() + 3000);
    EXPECT_EQ(ticks, c.ticks);
  }
}

}  // namespace
}  // namespace corv::test
