#pragma once
// The two periodic timers of the running program: the acquisition tick every
// [Polling] Acquisition milliseconds (default 250) and the output tick every
// [Polling] Temperature milliseconds (default 600). Both run on the loop's
// one thread.

#include "acquisition/AcquisitionContext.h"
#include "method/SettingsKeys.h"
#include "platform/TimerLoop.h"

namespace corv {

class SettingsFile;

struct AcquisitionTimers {
  int tick_timer = 0;
  int output_timer = 0;
};

// The period of a [Polling] timer: a period below 1 ms in the settings file
// is taken as the default, so that no loop spins.
int PollingPeriodMs(const SettingsFile& settings, const IntSetting& setting);

// Both timers with their [Polling] periods.
AcquisitionTimers StartAcquisitionTimers(TimerLoop& loop, AcquisitionContext& ctx);
void StopAcquisitionTimers(TimerLoop& loop, const AcquisitionTimers& timers);

}  // namespace corv
