#pragma once
// The results columns whose values come from outside quantitation: the
// program value at a peak's retention time ("Temperature") and the
// datalogger's conversion ("High value" in datalogger mode, "Datalogger") and
// the components' user calculations (Calc1-Calc8, TextCalc1-TextCalc2).

#include <optional>

#include "quant/MeasureSources.h"

namespace corv {

// The datalogger's calibrated amount comes from the channel's own component
// table and curves, as the acquisition engine takes it.
class StationSources : public MeasureSources {
 public:
  std::optional<double> ProgramValue(const Channel& channel, int64_t retention_mm) const override;
  std::optional<double> DataloggerValue(const Channel& channel, double millivolts) const override;
  std::optional<double> UserCalculation(const MeasureContext& ctx, int index,
                                        const PeakRecord* record, const ComponentEntry* component,
                                        const Channel& channel) const override;
  std::optional<std::string> TextCalculation(const MeasureContext& ctx, int index,
                                             const PeakRecord* record,
                                             const ComponentEntry* component,
                                             const Channel& channel) const override;
};

}  // namespace corv
