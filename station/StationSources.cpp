/*
 * Supplies result columns from outside quantitation by forwarding each request to a free function.
 * The class keeps no state, so an answer depends on the arguments and on what the channel holds at
 * the time of the call.
 */
#include "station/StationSources.h"

#include "acquisition/Datalogger.h"
#include "method/Program.h"
#include "quant/CalibrationCurve.h"
#include "tools/UserCalc.h"

namespace corv {

std::optional<double> StationSources::ProgramValue(const Channel& channel,
                                                   int64_t retention_mm) const {
  return ProgramValueAt(channel, retention_mm);
}

std::optional<double> StationSources::DataloggerValue(const Channel& channel,
                                                      double millivolts) const {
  // The conversion gets the calibrated amount through this callback, which is bound to the same
  // channel. It holds that channel by reference.
  return DataloggerConversion(channel, millivolts, [&](int component, double x) {
    return CalibratedAmount(channel, component, x);
  });
}

std::optional<double> StationSources::UserCalculation(const MeasureContext& ctx, int index,
                                                      const PeakRecord* record,
                                                      const ComponentEntry* component,
                                                      const Channel& channel) const {
  // The evaluator takes the component before the record, the reverse of this method's own order,
  // and the measure context last, by address.
  return EvaluateCalc(component, record, index, channel, &ctx);
}

std::optional<std::string> StationSources::TextCalculation(const MeasureContext& ctx, int index,
                                                           const PeakRecord* record,
                                                           const ComponentEntry* component,
                                                           const Channel& channel) const {
  return EvaluateTextCalc(component, record, index, channel, &ctx);
}

}  // namespace corv
