#pragma once
// What calibration work needs beyond the component it changes: the channels
// (internal standards, the table a row belongs to), the host for messages,
// the settings file, the folder calibration files lie in and the time.

#include <cstdint>
#include <functional>
#include <list>
#include <string>

#include "core/Channel.h"
#include "quant/CalibrationLevels.h"
#include "quant/CalibrationStatistics.h"
#include "quant/CurveFit.h"
#include "quant/QuantContext.h"

namespace corv {

class Host;
class SettingsFile;

struct CalibrationContext {
  QuantContext quant;  // the six channels, or none for a component on its own
  Host& host;
  // [Statistics] R2IncludeZero is read from here at every fit and every
  // statistics; null gives the defaults (1 for fits, 0 for statistics).
  const SettingsFile* settings = nullptr;
  // The data directory: calibration files named outside a component file,
  // and the channel's component file, are joined to it.
  std::string default_dir;
  char decimal_point = '.';  // numbers in formula texts
  // Seconds since 1970 (recalibration and QC time stamps); unset: the system clock.
  std::function<int64_t()> now;

  int64_t Now() const;
  FitOptions Fit() const;
  bool StatisticsIncludeZero() const;
};

// The table that holds `component`: the channel whose table it is a row of,
// else `fallback`'s table when given, else none.
const std::list<ComponentEntry>* TableHolding(const CalibrationContext& ctx,
                                              const ComponentEntry& component,
                                              const Channel* fallback = nullptr);

// The amount scale of `component` in the table that holds it.
AmountScale ScaleOf(const CalibrationContext& ctx, const ComponentEntry& component,
                    const Channel* fallback = nullptr);

// Refits the component's curve from its levels. With `show_messages` (the fit
// was asked for from a window) a failure is shown: "Not enough data points"
// (message 189) or "Out of memory"; the curve, formula and coefficients then
// stay as they were.
bool FitCurve(const CalibrationContext& ctx, ComponentEntry& component, bool show_messages,
              const Channel* fallback = nullptr);

// The statistics of the component's calibration.
CalibrationStats ComponentStatistics(const CalibrationContext& ctx, const ComponentEntry& component,
                                     const Channel* fallback = nullptr);

}  // namespace corv
