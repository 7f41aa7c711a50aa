#include "tools/Smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// Buffers of one Savitzky-Golay smoothing, kept from pass to pass.
struct SavitzkyGolayScratch {
  static constexpr int32_t kBlock = 512;  // outputs per block, kept in the L1 cache
  std::vector<Sample> window;             // the block's window of the previous pass
  std::vector<double> values;             // the same as reals
  std::vector<double> sums;
  std::vector<Sample> lo[2], hi[2];  // window minima and maxima, built by doubling

  explicit SavitzkyGolayScratch(int32_t n) {
    const auto span = static_cast<size_t>(kBlock) + 2 * static_cast<size_t>(n);
    window.resize(span);
    values.resize(span);
    sums.resize(kBlock);
    for (auto* v : {&lo[0], &lo[1], &hi[0], &hi[1]}) v->resize(span);
  }
};

// sums[j] = c(0)·x(j) + Σk=1..n (c(−k)·x(j−k) + c(k)·x(j+k)), added in
// this order for every output so that the results never depend on the
// block or the processor; `mid` points at x(0). Eight outputs at a time
// keep their sums in registers across the taps, as two vectors of four. Built also for AVX2 (which
// brings no fused multiply-add, so the roundings are the same), taken when
// the processor has it.
__attribute__((target_clones("avx2", "default"))) void SavitzkyGolaySums(
    const double* __restrict mid, double* __restrict sums, int32_t len, int32_t n,
    const float* __restrict c) {
  using V4 = double __attribute__((vector_size(32)));
  const auto load = [](V4& v, const double* p) { std::memcpy(&v, p, sizeof v); };
  const double c0 = c[n];
  int32_t j = 0;
  for (; j + 8 <= len; j += 8) {
    const double* m = mid + j;
    V4 a0, a1, l0, l1, r0, r1;
    load(a0, m);
    load(a1, m + 4);
    a0 *= c0;
    a1 *= c0;
    for (int32_t k = 1; k <= n; ++k) {
      const double cl = c[n - k], cr = c[n + k];
      load(l0, m - k);
      load(l1, m + 4 - k);
      load(r0, m + k);
      load(r1, m + 4 + k);
      a0 += cl * l0 + cr * r0;
      a1 += cl * l1 + cr * r1;
    }
    std::memcpy(sums + j, &a0, sizeof a0);
    std::memcpy(sums + j + 4, &a1, sizeof a1);
  }
  for (; j < len; ++j) {
    double a = c0 * mid[j];
    for (int32_t k = 1; k <= n; ++k) a += c[n - k] * mid[j - k] + c[n + k] * mid[j + k];
    sums[j] = a;
  }
}

// lo[t] and hi[t] become the smallest and largest of x(t) … x(t + 2n) for
// t < len, where x holds len + 2n samples: minima over runs of 1, 2, 4, …
// samples are doubled up to the largest power of two P ≤ 2n + 1, and the
// window is two overlapping runs of P. Exact, and the loops vectorise.
const Sample* WindowRange(const Sample* x, int32_t len, int32_t n, SavitzkyGolayScratch& s,
                          const Sample** hi_out) {
  const int32_t w = 2 * n + 1;
  int32_t span = len + 2 * n;
  const Sample* lo_in = x;
  const Sample* hi_in = x;
  int32_t p = 1, next = 0;
  for (; 2 * p <= w; p *= 2, next ^= 1) {
    span -= p;
    Sample* __restrict lo = s.lo[next].data();
    Sample* __restrict hi = s.hi[next].data();
    for (int32_t t = 0; t < span; ++t) {
      lo[t] = std::min(lo_in[t], lo_in[t + p]);
      hi[t] = std::max(hi_in[t], hi_in[t + p]);
    }
    lo_in = lo;
    hi_in = hi;
  }
  Sample* __restrict lo = s.lo[next].data();
  Sample* __restrict hi = s.hi[next].data();
  const int32_t shift = w - p;
  for (int32_t t = 0; t < len; ++t) {
    lo[t] = std::min(lo_in[t], lo_in[t + shift]);
    hi[t] = std::max(hi_in[t], hi_in[t + shift]);
  }
  *hi_out = hi;
  return lo;
}

// One pass over x(0) … x(count − 1) in place. Each block's window is
// copied first; the n samples before the next block, which the block
// overwrites, are carried over from that copy. Each value is limited to the
// range of its window and truncated toward zero; inside the range of
// Samples the conversion truncates by itself.
void SavitzkyGolayPass(Sample* x, int32_t count, int32_t n, const std::vector<float>& c,
                       SavitzkyGolayScratch& s) {
  Sample* window = s.window.data();
  std::copy(x, x + n, window);
  for (int32_t base = n; base < count - n; base += SavitzkyGolayScratch::kBlock) {
    const int32_t len = std::min(SavitzkyGolayScratch::kBlock, count - n - base);
    std::copy(x + base, x + base + len + n, window + n);
    double* values = s.values.data();
    for (int32_t t = 0; t < len + 2 * n; ++t) values[t] = window[t];
    SavitzkyGolaySums(values + n, s.sums.data(), len, n, c.data());
    const Sample* hi = nullptr;
    const Sample* lo = WindowRange(window, len, n, s, &hi);
    const double* sums = s.sums.data();
    Sample* o = x + base;
    for (int32_t j = 0; j < len; ++j) {
      const double v =
          std::min(std::max(sums[j], static_cast<double>(lo[j])), static_cast<double>(hi[j]));
      o[j] = static_cast<Sample>(v);
    }
    std::copy(window + len, window + len + n, window);
  }
}

void Pass(const std::vector<Sample>& in, std::vector<Sample>& out, int32_t count,
          const SmoothSettings& s) {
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
    default:
      OlympicPass(in.data(), out.data(), n, tail, n);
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
  if (settings.type == kSavitzkyGolay) {
    // Smoothed in place in the buffer that is returned: one allocation.
    const std::vector<float> coefficients =
        SavitzkyGolayCoefficients(settings.width, settings.order);
    SavitzkyGolayScratch scratch(settings.width);
    std::vector<Sample> result;
    result.reserve(samples.size());
    result.assign(samples.begin(), samples.begin() + count);
    result.resize(samples.size(), 0);
    for (int32_t k = 0; k < settings.iterations; ++k)
      SavitzkyGolayPass(result.data(), count, settings.width, coefficients, scratch);
    return result;
  }
  std::vector<Sample> in(samples.begin(), samples.begin() + count);
  std::vector<Sample> out(static_cast<size_t>(count));
  for (int32_t k = 0; k < settings.iterations; ++k) {
    Pass(in, out, count, settings);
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
