#pragma once
// What identification and quantitation need beyond the channel they work on:
// the other channels (spike channel, internal standards of merged peaks,
// channel 1's rate) and the calibration curves.

#include <cstdint>

#include "core/Channel.h"

namespace corv {

// The curve lookup: the amount that a component's calibration curve gives
// for a response (an area, a height in millivolts or, for a component
// computed against an internal standard, an area ratio). -1 when the
// component has no curve.
class CurveLookup {
 public:
  virtual ~CurveLookup() = default;
  virtual double Amount(const ComponentEntry& component, double response) const = 0;
};

// No component has a curve: every lookup gives -1.
class NoCurves : public CurveLookup {
 public:
  double Amount(const ComponentEntry& /*component*/, double /*response*/) const override {
    return -1;
  }
};

struct QuantContext {
  // The six channels. Null for a record outside them: then no spike channel
  // is subtracted, internal standards are looked up in the channel being
  // quantitated, and times use that channel's own rate.
  const ChannelTable* channels = nullptr;
  // Null: each component's own calibration curve (CalibrationCurves).
  const CurveLookup* curves = nullptr;

  // Channel 1's rate, which governs every time conversion; never below 1.
  int TimingRate(const Channel& channel) const;
  // The curve lookup of `response`; -1 for a component without a curve.
  double CurveAmount(const ComponentEntry& component, double response) const;
  // Channel 0..5 of the table, or null.
  const Channel* ChannelAt(int index) const;
};

// The apex (or any sample index) as a time in whole milli-minutes, the way
// identification and the results columns take it: index × 1000 / (rate × 60)
// in integer division.
int64_t IndexToMilliMinutes(int64_t index, int rate);

// A time in milli-minutes (a real from the component table) as a sample
// index: trunc(mm × rate × 60 / 1000), held within the 32-bit range.
int32_t MilliMinutesToIndex(double milli_minutes, int rate);

}  // namespace corv
