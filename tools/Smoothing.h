#pragma once
// Smoothing of a channel's samples: moving average, Olympic average (the
// window without its highest and lowest sample) and Savitzky-Golay.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Channel.h"
#include "integration/IntegrationContext.h"

namespace corv {

struct OverallSettings;

enum SmoothType : int32_t { kMovingAverage = 0, kOlympic = 1, kSavitzkyGolay = 2 };

struct SmoothSettings {
  int32_t source = 0;       // channel 0..5
  int32_t destination = 1;  // channel 0..5
  int32_t type = kMovingAverage;
  int32_t width = 2;  // half-width n: the window holds 2n + 1 samples
  int32_t order = 2;  // polynomial order of Savitzky-Golay
  int32_t iterations = 1;
};

// The method's smoothing settings.
SmoothSettings SmoothSettingsOf(const OverallSettings& overall);

// Savitzky-Golay smoothing coefficients c(−n)..c(n) for a window of 2n + 1
// samples and polynomial order m: the least-squares fit solved by LU
// decomposition with partial pivoting in single precision. Empty when there
// are none: m < 0, m > 2n, n < 1 or a singular system.
std::vector<float> SavitzkyGolayCoefficients(int32_t width, int32_t order);

enum class SmoothStatus {
  kSmoothed,
  kNothingToSmooth,  // empty source or width ≤ 0: unchanged, nothing to say
  kRejected,         // settings without a filter: unchanged, `message` says why
};

struct SmoothOutcome {
  SmoothStatus status = SmoothStatus::kNothingToSmooth;
  std::string message;
};

// The samples after `iterations` passes of the filter over the first
// `count` of `samples`; the result has the size of `samples`, with zeros
// after `count`. The first and last n samples of each pass are copied.
// Settings are checked as SmoothChannel does; `outcome` receives the status.
std::vector<Sample> SmoothSamples(const std::vector<Sample>& samples, int32_t count,
                                  const SmoothSettings& settings, SmoothOutcome& outcome);

// Smooths channel `settings.source` into `settings.destination`: the
// destination is cleared and takes the smoothed samples with the source's
// capacity, sample count and run length, and is re-integrated and redrawn.
// A source without samples, a width ≤ 0, an unknown type, iterations below
// 1 or Savitzky-Golay settings without coefficients leave both channels as
// they are.
SmoothOutcome SmoothChannel(ChannelTable& table, const SmoothSettings& settings,
                            const IntegrationContext& context);

}  // namespace corv
