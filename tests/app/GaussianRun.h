#pragma once
// A small stored run for the command tests: one Gaussian peak at sample 150
// (2.5 minutes at 1 Hz) on a flat baseline, 300 samples, no stored points.

#include <cmath>
#include <string>

#include "core/ChromatogramFile.h"
#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace corv::test {

inline std::string WriteGaussianRun(const TempDir& dir, const std::string& name = "G.CHR",
                                    const std::string& operator_name = {}) {
  ChannelTable channels;
  HeadlessHost host;
  ChromatogramContext ctx{channels, host, {}, {}};
  Channel& c = channels[0];
  channels.AllocateSampleBuffer(c, 300, host);
  for (int i = 0; i < 300; ++i)
    c.samples[static_cast<size_t>(i)] =
        1000 + static_cast<Sample>(50000 * std::exp(-(i - 150.0) * (i - 150.0) / 50.0));
  c.sample_count = 300;
  c.operator_name = operator_name;
  const std::string path = dir.File(name);
  WriteChromatogram(ctx, 0, path, false, false);
  return path;
}

}  // namespace corv::test
