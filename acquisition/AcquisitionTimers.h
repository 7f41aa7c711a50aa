#pragma once
// The two periodic timers of the running program: the acquisition tick every
// [Polling] Acquisition milliseconds (default 250) and the output tick every
// [Polling] Temperature milliseconds (default 600). Both run on the loop's
// one thread.

#include "acquisition/AcquisitionContext.h"
#include "method/SettingsKeys.h"
#include "platform/TimerLoop.h"

namespace corv {

struct AcquisitionTimers {
  int tick_timer = 0;
  int output_timer = 0;
};

// The periods the timers are held to. Below 10 ms a tick would come more
// often than the fastest sample rate (100 Hz) delivers a reading, and only
// keep the one thread busy. Above 10 s the things that wait for a tick (the
// end of a full run, a remote start, the lag check that reports about a
// second of delay, the program outputs) would come many seconds late.
inline constexpr int kShortestPollingMs = 10;
inline constexpr int kLongestPollingMs = 10'000;

// A period outside kShortestPollingMs..kLongestPollingMs is held to the
// nearest end, and one below 1 ms (nothing sensible was meant) is taken as
// the default; either is said in the debug trace, with the key and the
// period used.
int PollingPeriodMs(AcquisitionContext& ctx, const IntSetting& setting);

// Both timers with their [Polling] periods.
AcquisitionTimers StartAcquisitionTimers(TimerLoop& loop, AcquisitionContext& ctx);
void StopAcquisitionTimers(TimerLoop& loop, const AcquisitionTimers& timers);

}  // namespace corv
