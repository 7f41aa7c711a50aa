#include "station/StationSources.h"

#include "acquisition/Datalogger.h"
#include "method/Program.h"
#include "quant/CalibrationCurve.h"

namespace corv {

std::optional<double> StationSources::ProgramValue(const Channel& channel,
                                                   int64_t retention_mm) const {
  return ProgramValueAt(channel, retention_mm);
}

std::optional<double> StationSources::DataloggerValue(const Channel& channel,
                                                      double millivolts) const {
  return DataloggerConversion(channel, millivolts, [&](int component, double x) {
    return CalibratedAmount(channel, component, x);
  });
}

}  // namespace corv
