#pragma once
// The two periodic timers of the running program: the acquisition tick every
// [Polling] Acquisition milliseconds (default 250) and the output tick every
// [Polling] Temperature milliseconds (default 600). Both run on the loop's
// one thread.

#include "acquisition/AcquisitionContext.h"
#include "platform/TimerLoop.h"

namespace corv {

struct AcquisitionTimers {
  int tick_timer = 0;
  int output_timer = 0;
};

// A period below 1 ms in the settings file is taken as the default: the loop
// must not spin.
AcquisitionTimers StartAcquisitionTimers(TimerLoop& loop, AcquisitionContext& ctx);
void StopAcquisitionTimers(TimerLoop& loop, const AcquisitionTimers& timers);

}  // namespace corv
