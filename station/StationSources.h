#pragma once
// The results columns whose values come from outside quantitation: the
// program value at a peak's retention time ("Temperature") and the
// datalogger's conversion ("High value" in datalogger mode, "Datalogger").

#include <functional>
#include <optional>

#include "quant/MeasureSources.h"

namespace corv {

class StationSources : public MeasureSources {
 public:
  // The amount the channel's component numbered `component` gives for `x`;
  // unset: each channel's own component table and curves.
  using CalibratedAmountFn =
      std::function<std::optional<double>(int channel, int component, double x)>;

  StationSources() = default;
  explicit StationSources(CalibratedAmountFn calibrated) : calibrated_(std::move(calibrated)) {}

  std::optional<double> ProgramValue(const Channel& channel, int64_t retention_mm) const override;
  std::optional<double> DataloggerValue(const Channel& channel, double millivolts) const override;

 private:
  CalibratedAmountFn calibrated_;
};

}  // namespace corv
