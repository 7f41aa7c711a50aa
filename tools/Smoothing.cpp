#include "tools/Smoothing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Messages.h"
#include "integration/IntegrationParameters.h"
#include "integration/Reintegrate.h"
#include "method/OverallSettings.h"
#include "platform/Host.h"

namespace corv {

namespace {

// Solves a·x = b in place by LU decomposition with partial pivoting; false
// when the matrix is singular.
bool SolveLu(std::vector<std::vector<float>>& a, std::vector<float>& b) {
  const size_t size = b.size();
  for (size_t col = 0; col < size; ++col) {
    size_t pivot = col;
    for (size_t r = col + 1; r < size; ++r) {
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    }
    if (a[pivot][col] == 0.0f || !std::isfinite(a[pivot][col])) return false;
    std::swap(a[pivot], a[col]);
    std::swap(b[pivot], b[col]);
    for (size_t r = col + 1; r < size; ++r) {
      const float f = a[r][col] / a[col][col];
      for (size_t k = col; k < size; ++k) a[r][k] -= f * a[col][k];
      b[r] -= f * b[col];
    }
  }
  for (size_t r = size; r-- > 0;) {
    float v = b[r];
    for (size_t k = r + 1; k < size; ++k) v -= a[r][k] * b[k];
    b[r] = v / a[r][r];
  }
  return std::all_of(b.begin(), b.end(), [](float v) { return std::isfinite(v); });
}

// Why the settings cannot smooth `count` samples, or nothing. A window
// wider than the samples leaves them as they are, so its coefficients are
// never needed.
std::string RejectionOf(const SmoothSettings& s, int32_t count) {
  if (s.type < kMovingAverage || s.type > kSavitzkyGolay)
    return Message(msg::kSmoothUnknownType, {int64_t{s.type}});
  if (s.iterations < 1) return Message(msg::kSmoothIterations, {int64_t{s.iterations}});
  if (s.type != kSavitzkyGolay) return {};
  if (s.order > 2 * int64_t{s.width}) {
    return Message(msg::kSmoothOrderTooHigh, {int64_t{s.order}, (int64_t{s.order} + 1) / 2});
  }
  if (s.order < 0 ||
      (2 * int64_t{s.width} < count && SavitzkyGolayCoefficients(s.width, s.order).empty()))
    return Message(msg::kSmoothSingular, {int64_t{s.order}, int64_t{s.width}});
  return {};
}

int32_t Truncated(double v) {
  return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// The window's largest sample when `v` lies above all of it, its smallest
// when below, else `v`. Most values lie inside their window, which the
// nearest samples show at once, so the window is read outward from the centre.
double LimitToWindow(double v, const Sample* centre, int32_t n) {
  const double here = *centre;
  if (v == here) return v;
  const bool above = v > here;
  double bound = here;
  for (int32_t k = 1; k <= n; ++k) {
    for (const double s : {static_cast<double>(centre[k]), static_cast<double>(centre[-k])}) {
      if (above ? s >= v : s <= v) return v;
      bound = above ? std::max(bound, s) : std::min(bound, s);
    }
  }
  return bound;
}

void MovingAveragePass(const Sample* in, Sample* out, int32_t from, int32_t to, int32_t n) {
  int64_t sum = 0;
  for (int32_t k = from - n; k <= from + n; ++k) sum += in[k];
  const double w = 2.0 * n + 1;
  for (int32_t i = from; i < to; ++i) {
    out[i] = Truncated(static_cast<double>(sum) / w);
    if (i + 1 < to) sum += int64_t{in[i + n + 1]} - in[i - n];
  }
}

void OlympicPass(const Sample* in, Sample* out, int32_t from, int32_t to, int32_t n) {
  const double w = 2.0 * n - 1;
  for (int32_t i = from; i < to; ++i) {
    int64_t sum = 0;
    Sample lo = in[i - n], hi = in[i - n];
    for (int32_t k = i - n; k <= i + n; ++k) {
      sum += in[k];
      lo = std::min(lo, in[k]);
      hi = std::max(hi, in[k]);
    }
    out[i] = Truncated(static_cast<double>(sum - lo - hi) / w);
  }
}

// Blocks of outputs are summed tap by tap, so the inner loop runs over
// neighbouring samples and vectorises. Built also for AVX2, taken when the
// processor has it.
__attribute__((target_clones("avx2", "default"))) void SavitzkyGolaySums(const Sample* in,
                                                                         double* acc, int32_t base,
                                                                         int32_t len, int32_t n,
                                                                         const float* c) {
  const double c0 = c[n];
  const Sample* mid = in + base;
  for (int32_t j = 0; j < len; ++j) acc[j] = c0 * mid[j];
  for (int32_t k = 1; k <= n; ++k) {
    const double cl = c[n - k], cr = c[n + k];
    const Sample* left = mid - k;
    const Sample* right = mid + k;
    for (int32_t j = 0; j < len; ++j) acc[j] += cl * left[j] + cr * right[j];
  }
}

void SavitzkyGolayPass(const Sample* in, Sample* out, int32_t from, int32_t to, int32_t n,
                       const std::vector<float>& c) {
  constexpr int32_t kBlock = 512;
  double acc[kBlock];
  for (int32_t base = from; base < to; base += kBlock) {
    const int32_t len = std::min(kBlock, to - base);
    SavitzkyGolaySums(in, acc, base, len, n, c.data());
    for (int32_t j = 0; j < len; ++j) {
      out[base + j] = Truncated(LimitToWindow(acc[j], in + base + j, n));
    }
  }
}

void Pass(const std::vector<Sample>& in, std::vector<Sample>& out, int32_t count,
          const SmoothSettings& s, const std::vector<float>& coefficients) {
  const int32_t n = s.width;
  const int32_t edge = std::min(n, count);
  std::copy(in.begin(), in.begin() + edge, out.begin());
  const int32_t tail = std::max(edge, count - n);
  std::copy(in.begin() + tail, in.begin() + count, out.begin() + tail);
  if (tail <= n) return;
  switch (s.type) {
    case kMovingAverage:
      MovingAveragePass(in.data(), out.data(), n, tail, n);
      break;
    case kOlympic:
      OlympicPass(in.data(), out.data(), n, tail, n);
      break;
    default:
      SavitzkyGolayPass(in.data(), out.data(), n, tail, n, coefficients);
      break;
  }
}

}  // namespace

SmoothSettings SmoothSettingsOf(const OverallSettings& o) {
  return {o.smooth_source_channel, o.smooth_target_channel, o.smooth_type,
          o.smooth_width,          o.smooth_order,          o.smooth_iterations};
}

std::vector<float> SavitzkyGolayCoefficients(int32_t width, int32_t order) {
  if (width < 1 || order < 0 || order > 2 * int64_t{width}) return {};
  const auto size = static_cast<size_t>(order) + 1;
  // (AᵀA)(j, l) = Σk k^(j+l) over the window.
  std::vector<float> power_sums(2 * size - 1, 0.0f);
  for (int32_t k = -width; k <= width; ++k) {
    float p = 1.0f;
    for (float& sum : power_sums) {
      sum += p;
      p *= static_cast<float>(k);
    }
  }
  std::vector<std::vector<float>> a(size, std::vector<float>(size));
  for (size_t j = 0; j < size; ++j) {
    for (size_t l = 0; l < size; ++l) a[j][l] = power_sums[j + l];
  }
  std::vector<float> b(size, 0.0f);
  b[0] = 1.0f;
  if (!SolveLu(a, b)) return {};
  std::vector<float> c;
  for (int32_t k = -width; k <= width; ++k) {
    float v = 0.0f, p = 1.0f;
    for (const float bj : b) {
      v += bj * p;
      p *= static_cast<float>(k);
    }
    if (!std::isfinite(v)) return {};
    c.push_back(v);
  }
  return c;
}

std::vector<Sample> SmoothSamples(const std::vector<Sample>& samples, int32_t count,
                                  const SmoothSettings& settings, SmoothOutcome& outcome) {
  count = std::clamp<int32_t>(count, 0, static_cast<int32_t>(samples.size()));
  outcome = {};
  if (count <= 0 || settings.width <= 0) return samples;
  outcome.message = RejectionOf(settings, count);
  if (!outcome.message.empty()) {
    outcome.status = SmoothStatus::kRejected;
    return samples;
  }
  outcome.status = SmoothStatus::kSmoothed;
  if (2 * int64_t{settings.width} >= count) {
    std::vector<Sample> copy = samples;
    std::fill(copy.begin() + count, copy.end(), 0);
    return copy;
  }
  const std::vector<float> coefficients =
      settings.type == kSavitzkyGolay ? SavitzkyGolayCoefficients(settings.width, settings.order)
                                      : std::vector<float>{};
  std::vector<Sample> in(samples.begin(), samples.begin() + count);
  std::vector<Sample> out(static_cast<size_t>(count));
  for (int32_t k = 0; k < settings.iterations; ++k) {
    Pass(in, out, count, settings, coefficients);
    std::swap(in, out);
  }
  in.resize(samples.size(), 0);
  return in;
}

SmoothOutcome SmoothChannel(ChannelTable& table, const SmoothSettings& settings,
                            const IntegrationContext& context) {
  SmoothOutcome outcome;
  const int32_t from = settings.source, to = settings.destination;
  if (from < 0 || from >= kChannelCount || to < 0 || to >= kChannelCount) return outcome;
  const Channel& source = table[from];
  if (source.samples.empty() || source.capacity <= 0 || source.sample_count <= 0) return outcome;
  std::vector<Sample> smoothed =
      SmoothSamples(source.samples, source.sample_count, settings, outcome);
  if (outcome.status != SmoothStatus::kSmoothed) return outcome;
  const int32_t capacity = source.capacity;
  const int32_t count = std::min(source.sample_count, static_cast<int32_t>(smoothed.size()));
  const int32_t run_length = source.run_length;
  smoothed.resize(static_cast<size_t>(capacity), 0);
  Channel& destination = table[to];
  FreeSampleBuffer(destination);
  ResetIntegration(destination);
  destination.samples = std::move(smoothed);
  destination.capacity = capacity;
  destination.sample_count = count;
  destination.run_length = run_length;
  Reintegrate(table, to, context);
  if (context.host != nullptr) context.host->RequestRedraw(to);
  return outcome;
}

}  // namespace corv
