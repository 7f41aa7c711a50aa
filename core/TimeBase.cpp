#include "core/TimeBase.h"

#include <cstddef>
#include <cstdint>

namespace corv {

namespace {
// A rate of 0 would divide by zero; the table never holds one, but a record
// may before it is initialised.
int64_t SafeRate(int rate_hz) {
  return rate_hz > 0 ? rate_hz : 1;
}

// value * mul / div, where mul and div are positive; a product beyond the
// 64-bit range (only from a corrupt file's counts) saturates.
int64_t ScaleSaturating(int64_t value, int64_t mul, int64_t div) {
  int64_t product = 0;
  if (__builtin_mul_overflow(value, mul, &product)) return value < 0 ? INT64_MIN : INT64_MAX;
  return product / div;
}
}  // namespace

int RateIndex(int rate_hz) {
  for (int i = 0; i < static_cast<int>(kRateTable.size()); ++i)
    if (kRateTable[static_cast<std::size_t>(i)] == rate_hz) return i;
  return 0;
}

int RateOfIndex(int index) {
  if (index < 0 || index >= static_cast<int>(kRateTable.size())) return 1;
  return kRateTable[static_cast<std::size_t>(index)];
}

int64_t SamplesToMilliMinutes(int64_t samples, int rate_hz) {
  return ScaleSaturating(samples, 1000, SafeRate(rate_hz) * 60);
}

int64_t MilliMinutesToSamples(int64_t milli_minutes, int rate_hz) {
  return ScaleSaturating(milli_minutes, SafeRate(rate_hz) * 60, 1000);
}

int64_t TicksToMilliMinutes(int64_t ticks) {
  return ScaleSaturating(ticks, 1000, kTicksPerMinute);
}
int64_t MilliMinutesToTicks(int64_t milli_minutes) {
  return ScaleSaturating(milli_minutes, kTicksPerMinute, 1000);
}

double SamplesToMilliMinutesF(double samples, int rate_hz) {
  return samples * 1000.0 / (static_cast<double>(SafeRate(rate_hz)) * 60.0);
}
double MilliMinutesToSamplesF(double milli_minutes, int rate_hz) {
  return milli_minutes * static_cast<double>(SafeRate(rate_hz)) * 60.0 / 1000.0;
}
double TicksToMilliMinutesF(double ticks) {
  return ticks * 1000.0 / kTicksPerMinute;
}
double MilliMinutesToTicksF(double milli_minutes) {
  return milli_minutes * kTicksPerMinute / 1000.0;
}

int SampleInterval(int rate_hz) {
  return static_cast<int>(1000 / (SafeRate(rate_hz) * 60));
}

}  // namespace corv
