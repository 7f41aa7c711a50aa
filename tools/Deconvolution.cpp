/*
 * Fits two Gaussian peaks to the signal in channel 1 and keeps each stage of the model in a
 * channel of its own. Create seeds the model from peak records, and Adjust and FindOptimum change
 * its parameters. Evaluate then rewrites the peaks, their sum and the residual in that order,
 * since each stage reads what the one before wrote. The roughness of the residual is the score
 * that the search lowers. Recreate adds the peaks to whatever residual is stored, so one must have
 * been calculated first.
 */
#include "tools/Deconvolution.h"

#include <algorithm>
#include <cmath>

#include "core/Messages.h"
#include "integration/IntegrationParameters.h"
#include "integration/Reintegrate.h"
#include "platform/Host.h"

namespace corv {

namespace {

// Channel numbers count from 1, so table accesses subtract 1. The steps below are indexed by
// GaussianParameter and must keep its order.
constexpr int kMeasured = 1, kPeak1 = 2, kPeak2 = 3, kSum = 4, kResidual = 5, kRebuilt = 6;
constexpr double kSteps[] = {1, 10, 0.1, 1, 10, 0.1};
constexpr double kWidthStep = 0.1;

int32_t UsableCount(const Channel& c) {
  return std::clamp<int32_t>(c.sample_count, 0, static_cast<int32_t>(c.samples.size()));
}

int64_t At(const Channel& c, int32_t i) {
  return i < UsableCount(c) ? c.samples[static_cast<size_t>(i)] : 0;
}

Sample Saturated(double v) {
  return static_cast<Sample>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

}  // namespace

// Only changes in slope count, so a steady drift costs nothing: 0, 5, 10 gives 0, while 0, 1, 0
// has differences 1 and -1 and gives 1.
double BaselineDeviation(const Channel& channel) {
  const int32_t n = UsableCount(channel);
  if (n <= 1) return 0;
  const Sample* s = channel.samples.data();
  double mean = 0;
  for (int32_t i = 0; i + 1 < n; ++i) mean += static_cast<double>(s[i + 1]) - s[i];
  mean /= n - 1;
  double sum = 0;
  for (int32_t i = 0; i + 1 < n; ++i) {
    const double d = static_cast<double>(s[i + 1]) - s[i] - mean;
    sum += d * d;
  }
  return std::sqrt(sum / (n - 1));
}

Sample GaussianSample(const GaussianPeak& peak, double width_change, int32_t i) {
  const double w = peak.sd + width_change;
  if (!(w > 0)) return 0;
  // Dividing the height by the same widening keeps the area: height 1000 and sd 10 with a change
  // of 10 peak at 500.
  const double z = (i - peak.time) / w;
  return Saturated(peak.height * (peak.sd / w) * std::exp(-0.5 * z * z));
}

Channel& Deconvolution::Role(int channel) {
  Channel& c = table_[channel - 1];
  const int32_t measured = UsableCount(table_[kMeasured - 1]);
  // An unused channel takes the measured length as its capacity, while one with a buffer keeps its
  // own, even if shorter. At reads 0 beyond a channel's samples, so differing lengths can be
  // combined.
  if (c.samples.empty() || c.capacity <= 0) c.capacity = measured;
  c.samples.resize(static_cast<size_t>(c.capacity), 0);
  // Filled over its whole buffer, counted as far as the measured run goes.
  c.sample_count = std::min(c.capacity, measured);
  return c;
}

void Deconvolution::WritePeak(int channel, const GaussianPeak& peak) {
  Channel& c = Role(channel);
  for (int32_t i = 0; i < c.capacity; ++i) {
    c.samples[static_cast<size_t>(i)] = GaussianSample(peak, model_.width_change, i);
  }
  Reintegrate(table_, channel - 1, context_);
}

void Deconvolution::RegeneratePeaks() {
  WritePeak(kPeak1, model_.peaks[0]);
  WritePeak(kPeak2, model_.peaks[1]);
}

std::string Deconvolution::Create() {
  const Channel& measured = table_[kMeasured - 1];
  std::vector<const PeakRecord*> records;
  // Merged records are passed over, and the first two left in list order are taken, whatever their
  // size.
  for (const PeakRecord& r : measured.peak_results) {
    if (!r.merged) records.push_back(&r);
  }
  if (records.size() < 2) {
    std::string why = Message(msg::kTooFewPeaks, {static_cast<int64_t>(records.size())});
    if (context_.host != nullptr) context_.host->Warn(why);
    return why;
  }
  for (size_t k = 0; k < 2; ++k) {
    model_.peaks[k] = {static_cast<double>(records[k]->apex),
                       static_cast<double>(records[k]->height), 10.0};
  }
  model_.width_change = 0;
  model_.deviation = 0;
  // Only the two peak channels are rewritten here. The sum and residual keep their earlier
  // contents until the next evaluation.
  RegeneratePeaks();
  if (context_.host != nullptr) context_.host->RequestRedraw(-1);
  return {};
}

double& Deconvolution::Parameter(GaussianParameter p) {
  const int k = static_cast<int>(p);
  // Three parameters belong to each peak, so kHeight2, which is 4, selects peak index 1 and field
  // 1. The reference lets callers change the model directly.
  GaussianPeak& peak = model_.peaks[static_cast<size_t>(k / 3)];
  switch (k % 3) {
    case 0:
      return peak.time;
    case 1:
      return peak.height;
    default:
      return peak.sd;
  }
}

double Deconvolution::Evaluate() {
  RegeneratePeaks();
  Combine();
  return CalculateRemainingBaseline();
}

void Deconvolution::Adjust(GaussianParameter parameter, int steps) {
  Parameter(parameter) += steps * kSteps[static_cast<int>(parameter)];
  Evaluate();
  if (context_.host != nullptr) context_.host->RequestRedraw(-1);
}

void Deconvolution::Combine() {
  Channel& sum = Role(kSum);
  const Channel& a = table_[kPeak1 - 1];
  const Channel& b = table_[kPeak2 - 1];
  for (int32_t i = 0; i < sum.capacity; ++i) {
    sum.samples[static_cast<size_t>(i)] = Saturated(static_cast<double>(At(a, i)) + At(b, i));
  }
  Reintegrate(table_, kSum - 1, context_);
}

double Deconvolution::CalculateRemainingBaseline() {
  Channel& residual = Role(kResidual);
  const Channel& measured = table_[kMeasured - 1];
  const Channel& sum = table_[kSum - 1];
  for (int32_t i = 0; i < residual.capacity; ++i) {
    residual.samples[static_cast<size_t>(i)] =
        Saturated(static_cast<double>(At(measured, i)) - At(sum, i));
  }
  ResetIntegration(residual);
  model_.deviation = BaselineDeviation(residual);
  return model_.deviation;
}

// Each pass tries all six parameters one step up and down, then takes only the single best move. A
// full pass with a move therefore counts 13 iterations, 12 trials and the step itself. Every move
// must strictly lower the deviation, so the search cannot circle among equal values.
Deconvolution::SearchResult Deconvolution::FindOptimum(int limit) {
  SearchResult r;
  double current = Evaluate();  // the start, as it stands: not counted
  for (;;) {
    int best = -1, direction = 0;
    double lowest = current;
    for (int k = 0; k < 6 && !r.limit_reached; ++k) {
      double& value = Parameter(static_cast<GaussianParameter>(k));
      const double start = value;
      for (const int d : {1, -1}) {
        if (r.iterations >= limit) {
          r.limit_reached = true;
          break;
        }
        value = start + d * kSteps[k];
        const double e = Evaluate();
        ++r.iterations;
        if (e < lowest) {
          lowest = e;
          best = k;
          direction = d;
        }
      }
      // Puts back the saved value instead of undoing the step, which avoids rounding drift. It
      // also runs when the limit breaks off the trials.
      value = start;
    }
    // A move found as the limit is reached is dropped, not taken: with limit 12, the first pass
    // uses all 12 trials and ends there. If that pass found no better value, the search has
    // converged and the limit is not reported.
    if (best < 0 || r.limit_reached || r.iterations >= limit) {
      r.limit_reached = r.limit_reached || (best >= 0);
      // The channels still hold the last trial, so they are rebuilt to match the restored
      // parameters.
      current = Evaluate();  // back to the parameters this pass started from
      break;
    }
    Parameter(static_cast<GaussianParameter>(best)) += direction * kSteps[best];
    ++r.iterations;
    ++r.improvements;
    current = Evaluate();
  }
  r.deviation = current;
  model_.iterations = r.iterations;
  model_.improvements = r.improvements;
  if (r.limit_reached && context_.host != nullptr) {
    context_.host->Trace(Message(msg::kSearchLimit, {int64_t{r.iterations}}));
  }
  if (context_.host != nullptr) context_.host->RequestRedraw(-1);
  return r;
}

void Deconvolution::Recreate() {
  Channel& rebuilt = Role(kRebuilt);
  const Channel& a = table_[kPeak1 - 1];
  const Channel& b = table_[kPeak2 - 1];
  const Channel& residual = table_[kResidual - 1];
  for (int32_t i = 0; i < rebuilt.capacity; ++i) {
    rebuilt.samples[static_cast<size_t>(i)] =
        Saturated(static_cast<double>(At(a, i)) + At(b, i) + At(residual, i));
  }
  Reintegrate(table_, kRebuilt - 1, context_);
  if (context_.host != nullptr) context_.host->RequestRedraw(-1);
}

// The residual is deliberately not recalculated, since that would cancel the new width. With
// measured 100, sum 90 and residual 10, a sum changed to 80 rebuilds to 90, not back to 100.
void Deconvolution::ChangeWidth(int steps) {
  model_.width_change += steps * kWidthStep;
  RegeneratePeaks();
  Combine();
  Recreate();
}

std::string Deconvolution::DeviationText() const {
  return Message(msg::kBaselineDeviation, {model_.deviation});
}

std::string Deconvolution::CountersText() const {
  return Message(msg::kSearchCounters, {int64_t{model_.iterations}, int64_t{model_.improvements}});
}

}  // namespace corv
