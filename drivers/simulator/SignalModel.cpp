/*
 * Computes a detector reading for a given minute of a run. CleanSignal adds the peaks to the
 * drifting baseline, and Reading puts noise on top, then rounds to an integer. The noise state
 * belongs to the caller and advances with each noisy reading, so repeating a run takes the same
 * seed and the same order of calls.
 */
#include "SignalModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corv::sim {

uint64_t Noise::Next() {
  // xorshift64*
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  return state_ * 0x2545F4914F6CDD1Dull;
}

double Noise::Normal() {
  // The sum of twelve uniforms less six: cheap and close enough to normal.
  double sum = 0;
  // The top 53 bits scale to [0, 1). Twelve such values have mean 6 and variance 1, so subtracting
  // 6 is enough.
  for (int i = 0; i < 12; ++i) sum += static_cast<double>(Next() >> 11) * 0x1.0p-53;
  return sum - 6.0;
}

double CleanSignal(const ChannelModel& model, double t_min) {
  double v = model.baseline_uv + model.drift_uv_per_min * t_min;
  for (const Peak& p : model.peaks) {
    // The floor keeps the division below finite. With sigma 0.030 and tail 1.8, the trailing side
    // uses 0.054.
    const double sigma = std::max(t_min < p.time_min ? p.sigma_min : p.sigma_min * p.tail, 1e-6);
    const double z = (t_min - p.time_min) / sigma;
    if (std::fabs(z) < 12) v += p.height_uv * std::exp(-0.5 * z * z);
  }
  return v;
}

int32_t Reading(const ChannelModel& model, double t_min, Noise& noise) {
  double v = CleanSignal(model, t_min);
  if (model.noise_uv > 0) v += model.noise_uv * noise.Normal();
  // Clamped before the cast, because converting an out-of-range double to int32_t is undefined.
  v = std::clamp(std::round(v), static_cast<double>(std::numeric_limits<int32_t>::min()),
                 static_cast<double>(std::numeric_limits<int32_t>::max()));
  return static_cast<int32_t>(v);
}

std::vector<ChannelModel> DefaultChannels() {
  std::vector<ChannelModel> channels(6);
  for (size_t k = 0; k < channels.size(); ++k) {
    ChannelModel& m = channels[k];
    const double scale = 1.0 + 0.25 * static_cast<double>(k);
    m.baseline_uv = 2000.0 * static_cast<double>(k + 1);
    m.drift_uv_per_min = 50.0;
    m.noise_uv = 8.0;
    m.peaks = {
        {0.50 + 0.05 * static_cast<double>(k), 40000.0 * scale, 0.020, 1.0},
        {2.10 + 0.05 * static_cast<double>(k), 150000.0 * scale, 0.030, 1.8},
        {3.60 + 0.05 * static_cast<double>(k), 80000.0 * scale, 0.035, 1.2},
        {3.80 + 0.05 * static_cast<double>(k), 30000.0 * scale, 0.030, 1.0},
        {6.50 + 0.05 * static_cast<double>(k), 250000.0 * scale, 0.060, 2.5},
    };
  }
  return channels;
}

}  // namespace corv::sim
