// A real HPLC run (hplc-py's sample: sugars 10 mM, malate 5 mM, 2 Hz, 40 min,
// GPL-3.0; see the README beside it) integrated with the default settings.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "integration/IntegrationParameters.h"
#include "integration/Reintegrate.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

// The instrument's text export: header sections, then "R.Time (min),Intensity"
// and one "time,intensity" line per sample (integer microvolts).
std::vector<int32_t> LoadExport(const std::string& path) {
  std::ifstream in(path);
  std::vector<int32_t> samples;
  std::string line;
  bool data = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!data) {
      data = line == "R.Time (min),Intensity";
      continue;
    }
    const size_t comma = line.find(',');
    if (comma == std::string::npos) break;
    samples.push_back(static_cast<int32_t>(std::strtol(line.c_str() + comma + 1, nullptr, 10)));
  }
  return samples;
}

TEST(RealTraceTest, FindsTheSixPeaksOfTheHplcSample) {
  const std::vector<int32_t> samples = LoadExport(test::RealDataDir() + "/hplcpy_sample.txt");
  ASSERT_EQ(samples.size(), 4801u);

  ChannelTable table;
  Channel& c = table[0];
  c.rate_hz = 2;
  c.integrate = 1;
  c.samples = samples;
  c.capacity = c.sample_count = static_cast<int32_t>(samples.size());
  ASSERT_TRUE(Reintegrate(table, 0, {}));

  // The six peaks and nothing else above the area reject. The times given with
  // the data are the centres of skewed fits, up to 0.27 min from the highest
  // sample; the peaks are at least 0.77 min apart.
  ASSERT_EQ(c.peak_results.size(), 6u);
  auto record = c.peak_results.begin();
  for (double expected : {10.90, 13.17, 14.45, 15.53, 16.52, 17.29}) {
    EXPECT_NEAR(record->apex / 120.0, expected, 0.3);
    ++record;
  }
  // Every record lies inside the run and has a positive height and area.
  for (const PeakRecord& r : c.peak_results) {
    EXPECT_GT(r.raw_area, 0);
    EXPECT_GT(r.height, 0);
    EXPECT_LE(r.start, r.apex);
    EXPECT_LE(r.apex, r.end);
    EXPECT_LT(r.end, c.sample_count);
  }
}

}  // namespace
}  // namespace corv
