#pragma once
// The two-Gaussian deconvolution of channel 1's first two peaks. The model
// and its parts are spread over the other channels: 2 Gaussian peak 1,
// 3 Gaussian peak 2, 4 their sum, 5 the residual (channel 1 − channel 4),
// 6 the reconstruction (2 + 3 + 5). The dialog drives this class and shows
// its model; the class keeps the model for the life of the program.

#include <array>
#include <cstdint>
#include <string>

#include "core/Channel.h"
#include "integration/IntegrationContext.h"

namespace corv {

struct GaussianPeak {
  double time = 0;    // sample index of the apex
  double height = 0;  // signal units
  double sd = 10;     // standard deviation in samples
};

struct GaussianModel {
  std::array<GaussianPeak, 2> peaks{};
  double width_change = 0;  // Δ in samples, added to both deviations
  double deviation = 0;     // BaselineDeviation of the residual, last computed
  int iterations = 0;       // evaluations of the last search
  int improvements = 0;     // steps the last search took
};

// Standard deviation of the successive differences of the channel's
// samples (n − 1 of them, divided by n − 1); 0 with one sample or none.
double BaselineDeviation(const Channel& channel);

// trunc(h × (s / (s + Δ)) × exp(−½ ((i − t) / (s + Δ))²)): the width change
// keeps the area. 0 where s + Δ is not above 0.
Sample GaussianSample(const GaussianPeak& peak, double width_change, int32_t i);

// The six parameters the search and the buttons move: peak 1 time, height,
// deviation, then the same for peak 2.
enum class GaussianParameter : int { kTime1, kHeight1, kSd1, kTime2, kHeight2, kSd2 };

class Deconvolution {
 public:
  // Evaluations after which Find optimum gives up.
  static constexpr int kEvaluationLimit = 10000;

  // `model` carries on from an earlier use (the dialog keeps it for the
  // life of the program).
  Deconvolution(ChannelTable& table, const IntegrationContext& context, GaussianModel model = {})
      : table_(table), context_(context), model_(model) {}

  const GaussianModel& model() const { return model_; }

  // Peak 1 and 2 from channel 1's first two peak records (apex and height),
  // deviations 10, Δ 0; channels 2 and 3 receive them. With fewer than two
  // records nothing changes and the reason is returned (and shown).
  std::string Create();

  // Left/Right, Down/Up, Thinner/Thicker: moves one parameter by `steps`
  // of its step (time 1, height 10, deviation 0.1), then regenerates the
  // peaks, their sum, the residual and the deviation.
  void Adjust(GaussianParameter parameter, int steps);

  // Channel 4 = channel 2 + channel 3, re-integrated.
  void Combine();
  // Channel 5 = channel 1 − channel 4 (reset, not integrated); returns and
  // keeps its BaselineDeviation.
  double CalculateRemainingBaseline();

  struct SearchResult {
    int iterations = 0;
    int improvements = 0;
    double deviation = 0;
    bool limit_reached = false;  // stopped after kEvaluationLimit evaluations
  };
  // Moves the parameter, one step at a time, that lowers the deviation most
  // until no step lowers it, or the evaluations reach `limit`; the model
  // and channels 2-5 end with the best parameters found.
  SearchResult FindOptimum(int limit = kEvaluationLimit);

  // Channel 6 = channel 2 + channel 3 + channel 5, re-integrated.
  void Recreate();
  // Reduce (−1) or Increase (+1): Δ changes by 0.1, the peaks are made again
  // with it, combined and recreated over the earlier residual.
  void ChangeWidth(int steps);

  // "Baseline deviation is %.5f" and "Iterations=%d, Improvements=%d".
  std::string DeviationText() const;
  std::string CountersText() const;

 private:
  double& Parameter(GaussianParameter p);
  void WritePeak(int channel, const GaussianPeak& peak);
  void RegeneratePeaks();
  double Evaluate();
  Channel& Role(int channel);  // channel 1..6, its buffer made ready

  ChannelTable& table_;
  const IntegrationContext& context_;
  GaussianModel model_;
};

}  // namespace corv
