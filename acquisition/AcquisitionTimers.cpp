#include "acquisition/AcquisitionTimers.h"

#include <algorithm>

#include "acquisition/AcquisitionEngine.h"
#include "core/Messages.h"
#include "method/SettingsFile.h"
#include "platform/Host.h"

namespace corv {

// The period of a timer as the settings file gives it, held to the range
// the engine works in. Said in the debug trace when the value is not taken.
int PollingPeriodMs(AcquisitionContext& ctx, const IntSetting& setting) {
  const int written = ctx.settings.Read(setting);
  const int used = written < 1 ? setting.default_value
                               : std::clamp(written, kShortestPollingMs, kLongestPollingMs);
  if (used != written) {
    const std::string text = ctx.settings.ReadString(setting.section, setting.key, "", 64);
    ctx.host.Trace(
        FormatText("[%s] %s=%s is outside %d to %d ms; using %d ms",
                   {setting.section, setting.key, std::string_view(text),
                    int64_t{kShortestPollingMs}, int64_t{kLongestPollingMs}, int64_t{used}}));
  }
  return used;
}

AcquisitionTimers StartAcquisitionTimers(TimerLoop& loop, AcquisitionContext& ctx) {
  AcquisitionTimers timers;
  timers.tick_timer = loop.Add(PollingPeriodMs(ctx, settings::kPollingAcquisition),
                               [&ctx] { HandleTickMessage(ctx); });
  timers.output_timer = loop.Add(PollingPeriodMs(ctx, settings::kPollingTemperature),
                                 [&ctx] { HandleOutputMessage(ctx); });
  return timers;
}

void StopAcquisitionTimers(TimerLoop& loop, const AcquisitionTimers& timers) {
  loop.Remove(timers.tick_timer);
  loop.Remove(timers.output_timer);
}

}  // namespace corv
