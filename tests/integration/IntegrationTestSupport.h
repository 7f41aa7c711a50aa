#pragma once
// Small synthetic chromatograms for the integration tests: channel 1 of a
// table at 1 Hz, so that one sample is one second and areas are plain sums
// of (signal − baseline) / 1000.

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "core/Channel.h"
#include "integration/IntegrationContext.h"

namespace corv::testing_support {

// Channel 1 holding `samples`, integration on, with the detector settings of
// the tests: peak sensitivity 100 (stride 1, window 1) unless told.
inline void LoadSignal(Channel& c, const std::vector<int32_t>& samples, double peak_sens = 100,
                       double base_sens = 60, double area_reject = 0.1) {
  c.samples.assign(samples.begin(), samples.end());
  c.capacity = static_cast<int32_t>(samples.size());
  c.sample_count = c.capacity;
  c.integrate = 1;
  c.running = 0;
  c.peak_sensitivity = peak_sens;
  c.base_sensitivity = base_sens;
  c.area_reject = area_reject;
}

// An event applied at sample `index` at `rate` Hz: the smallest time in
// milli-minutes that converts to that index.
inline void AddEventAt(Channel& c, int32_t kind, int32_t index, double value = 0, int rate = 1) {
  EventEntry e;
  e.kind = kind;
  e.time = (index * 1000 + rate * 60 - 1) / (rate * 60);
  e.value = value;
  c.events.push_back(e);
}

struct PointRow {
  int32_t type;
  int32_t index;
  int32_t value;
  int32_t baseline;
  bool operator==(const PointRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const PointRow& p) {
  return os << "{type " << p.type << ", index " << p.index << ", value " << p.value << ", baseline "
            << p.baseline << "}";
}

inline std::vector<PointRow> PointsOf(const Channel& c) {
  std::vector<PointRow> rows;
  for (const auto& [index, p] : c.ipoints) rows.push_back({p.type, p.index, p.value, p.baseline});
  return rows;
}

// The fields a record takes from the integration.
struct RecordRow {
  int32_t apex;
  int32_t start;
  int32_t end;
  int32_t height;
  double area;
};

inline std::ostream& operator<<(std::ostream& os, const RecordRow& r) {
  return os << "{apex " << r.apex << ", " << r.start << "-" << r.end << ", height " << r.height
            << ", area " << r.area << "}";
}

inline std::vector<RecordRow> RecordsOf(const Channel& c) {
  std::vector<RecordRow> rows;
  for (const PeakRecord& r : c.peak_results) {
    rows.push_back({r.apex, r.start, r.end, r.height, r.raw_area});
  }
  return rows;
}

// A Gaussian of height 1000 and sigma 2 samples at index 15 on a zero
// baseline, 30 samples in all.
inline std::vector<int32_t> GaussianSignal() {
  return {0,    0,   0,   0,   0,   0,  0,  0, 2, 11, 43, 135, 324, 606, 882,
          1000, 882, 606, 324, 135, 43, 11, 2, 0, 0,  0,  0,   0,   0,   0};
}

// Drifting baseline, noise, isolated and fused Gaussian peaks.
inline std::vector<int32_t> SyntheticRun(int n) {
  struct Peak {
    double centre, height, sigma;
  } peaks[] = {{300, 40000, 12},  {700, 8000, 20},  {760, 15000, 15},  {1200, 90000, 8},
               {1500, 3000, 30},  {1530, 20000, 6}, {2100, 50000, 25}, {2600, 12000, 10},
               {2640, 11000, 10}, {2900, 60000, 14}};
  std::vector<int32_t> s(static_cast<size_t>(n));
  uint32_t noise = 12345;
  for (int i = 0; i < n; ++i) {
    double v = 200 + 0.3 * i;
    for (const Peak& p : peaks) {
      const double z = (i - p.centre) / p.sigma;
      v += p.height * std::exp(-0.5 * z * z);
    }
    noise = noise * 1103515245u + 12345u;
    v += static_cast<double>((noise >> 16) % 61) - 30;
    s[static_cast<size_t>(i)] = static_cast<int32_t>(v);
  }
  return s;
}

}  // namespace corv::testing_support
