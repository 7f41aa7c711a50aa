#pragma once
// The simulated detector signal of one channel: a baseline with drift and
// noise, and Gaussian peaks, optionally tailed (a wider trailing half).

#include <cstdint>
#include <vector>

namespace corv::sim {

struct Peak {
  double time_min = 0;   // retention time, minutes from run start
  double height_uv = 0;  // microvolts above the baseline
  double sigma_min = 0.02;
  double tail = 1.0;  // trailing sigma = sigma × tail
};

struct ChannelModel {
  double baseline_uv = 0;
  double drift_uv_per_min = 0;
  double noise_uv = 0;  // standard deviation
  std::vector<Peak> peaks;
};

// A small deterministic generator, so that a seed gives the same run twice.
class Noise {
 public:
  explicit Noise(uint64_t seed = 1) { Reseed(seed); }
  void Reseed(uint64_t seed) { state_ = seed != 0 ? seed : 0x9E3779B97F4A7C15ull; }
  // Approximately normal, mean 0 and standard deviation 1.
  double Normal();

 private:
  uint64_t Next();
  uint64_t state_ = 1;
};

// The noiseless signal at `t_min` minutes from run start.
double CleanSignal(const ChannelModel& model, double t_min);

// The reading at `t_min`, with noise, in whole microvolts.
int32_t Reading(const ChannelModel& model, double t_min, Noise& noise);

// The six channels a simulator without a settings file gives.
std::vector<ChannelModel> DefaultChannels();

}  // namespace corv::sim
