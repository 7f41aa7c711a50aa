/*
 * Supplies the curve fit and the calibration statistics with what they need from the program: the
 * amount scale, the include-zero choice and the decimal point. FitCurve and ComponentStatistics
 * both go through ScaleOf, which finds the component's table with TableHolding, so the two work on
 * the same scale. Only FitCurve hands over the calibration to be changed and reports failures to
 * the host.
 */
#include "quant/CalibrationContext.h"

#include <ctime>

#include "core/Messages.h"
#include "method/SettingsFile.h"
#include "platform/Host.h"
#include "quant/ComponentTable.h"

namespace corv {

int64_t CalibrationContext::Now() const {
  return now ? now() : static_cast<int64_t>(std::time(nullptr));
}

FitOptions CalibrationContext::Fit() const {
  FitOptions options;
  // Without a settings file the key's own default applies, so the default is kept in one place.
  options.include_zero = settings != nullptr
                             ? settings->Read(settings::kR2IncludeZeroForCurveFit) != 0
                             : settings::kR2IncludeZeroForCurveFit.default_value != 0;
  options.decimal_point = decimal_point;
  return options;
}

bool CalibrationContext::StatisticsIncludeZero() const {
  return settings != nullptr ? settings->Read(settings::kR2IncludeZeroForStatistics) != 0
                             : settings::kR2IncludeZeroForStatistics.default_value != 0;
}

// The pointer refers to a channel's own list and is not the caller's to free. An owning channel
// wins over `fallback`, even when they differ.
const std::list<ComponentEntry>* TableHolding(const CalibrationContext& ctx,
                                              const ComponentEntry& component,
                                              const Channel* fallback) {
  if (ctx.quant.channels != nullptr) {
    const int owner = OwningChannel(*ctx.quant.channels, &component);
    // A negative owner means that no channel holds the row.
    if (owner >= 0) return &(*ctx.quant.channels)[owner].components;
  }
  return fallback != nullptr ? &fallback->components : nullptr;
}

AmountScale ScaleOf(const CalibrationContext& ctx, const ComponentEntry& component,
                    const Channel* fallback) {
  // The table may be null here, for a component on its own without a fallback.
  return AmountScaleOf(component, TableHolding(ctx, component, fallback));
}

bool FitCurve(const CalibrationContext& ctx, ComponentEntry& component, bool show_messages,
              const Channel* fallback) {
  const FitStatus status =
      FitCurveToLevels(component.calibration, ScaleOf(ctx, component, fallback), ctx.Fit());
  if (status == FitStatus::kFitted) return true;
  // The result is false either way; `show_messages` decides only whether the user is told.
  if (show_messages) {
    // Every failure other than lack of memory is shown as too few data points, so a new FitStatus
    // would need its own branch.
    if (status == FitStatus::kOutOfMemory)
      ctx.host.Warn(Message(msg::kOutOfMemory));
    else
      ctx.host.Inform(Message(msg::kNotEnoughDataPoints));
  }
  return false;
}

CalibrationStats ComponentStatistics(const CalibrationContext& ctx, const ComponentEntry& component,
                                     const Channel* fallback) {
  return CalibrationStatistics(component.calibration, ScaleOf(ctx, component, fallback),
                               ctx.StatisticsIncludeZero());
}

}  // namespace corv
