#pragma once
// The time base every subsystem shares. Times are integers in milli-minutes
// (thousandths of a minute, 60 ms); the run clock counts ticks of 1/18.2 s,
// 1092 a minute. Every conversion takes the sample rate of channel 1, also
// for the other channels, and truncates like the integer arithmetic it is.

#include <array>
#include <cstdint>

namespace corv {

inline constexpr std::array<int, 7> kRateTable = {1, 2, 5, 10, 20, 50, 100};
inline constexpr int kTicksPerMinute = 1092;

// Position of `rate_hz` in the rate table; 0 (1 Hz) when absent.
int RateIndex(int rate_hz);
// Rate of table position `index`; 1 Hz outside 0..6.
int RateOfIndex(int index);

// n × 1000 / (R × 60), truncated.
int64_t SamplesToMilliMinutes(int64_t samples, int rate_hz);
// m × R × 60 / 1000, truncated.
int64_t MilliMinutesToSamples(int64_t milli_minutes, int rate_hz);
// t × 1000 / 1092 and m × 1092 / 1000, truncated.
int64_t TicksToMilliMinutes(int64_t ticks);
int64_t MilliMinutesToTicks(int64_t milli_minutes);

// The same formulas in double precision, for displays.
double SamplesToMilliMinutesF(double samples, int rate_hz);
double MilliMinutesToSamplesF(double milli_minutes, int rate_hz);
double TicksToMilliMinutesF(double ticks);
double MilliMinutesToTicksF(double milli_minutes);

// Milli-minutes per sample at `rate_hz`: 1000 / (R × 60), truncated (0 from 20 Hz on).
int SampleInterval(int rate_hz);

}  // namespace corv
