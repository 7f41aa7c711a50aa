/*
 * Supplies the timing rate, curve amounts and neighbouring channels, with a fallback when the
 * table or lookup is null, and converts between sample indexes and milli-minutes.
 */
#include "quant/QuantContext.h"

#include <cmath>
#include <limits>

#include "quant/CalibrationCurve.h"

namespace corv {

int QuantContext::TimingRate(const Channel& channel) const {
  const int rate = channels != nullptr ? channels->timing_rate() : channel.rate_hz;
  // Raising a rate of 0 or less to 1 keeps it usable as a divisor.
  return rate > 0 ? rate : 1;
}

double QuantContext::CurveAmount(const ComponentEntry& component, double response) const {
  return curves != nullptr ? curves->Amount(component, response)
                           : CurveLookupAmount(component, response);
}

const Channel* QuantContext::ChannelAt(int index) const {
  if (channels == nullptr || index < 0 || index >= kChannelCount) return nullptr;
  return &(*channels)[index];
}

int64_t IndexToMilliMinutes(int64_t index, int rate) {
  const int64_t r = rate > 0 ? rate : 1;
  // Index 1500 at rate 10 gives 1500000 / 600 = 2500 milli-minutes; a remainder is dropped.
  return index * 1000 / (r * 60);
}

int32_t MilliMinutesToIndex(double milli_minutes, int rate) {
  const double r = rate > 0 ? rate : 1;
  const double index = std::trunc(milli_minutes * r * 60.0 / 1000.0);
  // Tested before the limits because comparisons with NaN are false, and it would otherwise reach
  // the cast, which is undefined for it.
  if (std::isnan(index)) return 0;
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  if (index <= kMin) return std::numeric_limits<int32_t>::min();
  if (index >= kMax) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(index);
}

}  // namespace corv
