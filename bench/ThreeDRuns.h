#pragma once
// Twenty one-hour runs at 100 Hz for the 3D benchmarks: a drifting
// baseline, noise and a peak every 40 s that moves a little per run.

#include <cmath>

#include "view/ThreeD.h"

namespace corv::bench {

inline view::ThreeDList TwentyOneHourRuns(ThreeDSettings& settings) {
  view::ThreeDList list;
  constexpr int kSamples = 360000;
  for (int r = 0; r < 20; ++r) {
    Channel c;
    c.samples.resize(kSamples);
    for (int i = 0; i < kSamples; ++i) {
      double v = 2000.0 + 0.01 * i + 30.0 * std::sin(i * 0.37 + r);
      const double t = std::fmod(i + 50.0 * r, 4000.0) - 2000.0;
      v += 400000.0 * std::exp(-0.5 * (t / 150.0) * (t / 150.0));
      c.samples[static_cast<size_t>(i)] = static_cast<Sample>(v);
    }
    c.capacity = c.sample_count = kSamples;
    view::AddThreeDEntry(list, c, settings);
  }
  return list;
}

}  // namespace corv::bench
