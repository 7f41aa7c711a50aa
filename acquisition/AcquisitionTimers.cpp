#include "acquisition/AcquisitionTimers.h"

#include "acquisition/AcquisitionEngine.h"
#include "method/SettingsFile.h"

namespace corv {

int PollingPeriodMs(const SettingsFile& settings, const IntSetting& setting) {
  const int ms = settings.Read(setting);
  return ms >= 1 ? ms : setting.default_value;
}

AcquisitionTimers StartAcquisitionTimers(TimerLoop& loop, AcquisitionContext& ctx) {
  AcquisitionTimers timers;
  timers.tick_timer = loop.Add(PollingPeriodMs(ctx.settings, settings::kPollingAcquisition),
                               [&ctx] { HandleTickMessage(ctx); });
  timers.output_timer = loop.Add(PollingPeriodMs(ctx.settings, settings::kPollingTemperature),
                                 [&ctx] { HandleOutputMessage(ctx); });
  return timers;
}

void StopAcquisitionTimers(TimerLoop& loop, const AcquisitionTimers& timers) {
  loop.Remove(timers.tick_timer);
  loop.Remove(timers.output_timer);
}

}  // namespace corv
