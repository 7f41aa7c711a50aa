#pragma once
// Results columns whose values other subsystems compute: calibration
// statistics, program values, user calculations and the datalogger
// conversion. Every default gives no value, which the column shows as empty.

#include <cstdint>
#include <optional>
#include <string>

#include "core/Channel.h"

namespace corv {

struct MeasureContext;

class MeasureSources {
 public:
  virtual ~MeasureSources() = default;

  // Relative SD of the component's calibration factors, percent (column 14).
  virtual std::optional<double> CalibrationRsd(const ComponentEntry& /*component*/) const {
    return std::nullopt;
  }
  // The channel's program value at `retention_mm` (column 21).
  virtual std::optional<double> ProgramValue(const Channel& /*channel*/,
                                             int64_t /*retention_mm*/) const {
    return std::nullopt;
  }
  // User calculation 0..7 of the row (columns 47-54); `ctx` reads the
  // columns the calculation names.
  virtual std::optional<double> UserCalculation(const MeasureContext& /*ctx*/, int /*index*/,
                                                const PeakRecord* /*record*/,
                                                const ComponentEntry* /*component*/,
                                                const Channel& /*channel*/) const {
    return std::nullopt;
  }
  // Text user calculation 0..1 of the row (columns 59-60).
  virtual std::optional<std::string> TextCalculation(const MeasureContext& /*ctx*/, int /*index*/,
                                                     const PeakRecord* /*record*/,
                                                     const ComponentEntry* /*component*/,
                                                     const Channel& /*channel*/) const {
    return std::nullopt;
  }
  // The channel's datalogger conversion of a reading in millivolts
  // (column 61, and column 44 in datalogger mode).
  virtual std::optional<double> DataloggerValue(const Channel& /*channel*/,
                                                double /*millivolts*/) const {
    return std::nullopt;
  }
};

}  // namespace corv
