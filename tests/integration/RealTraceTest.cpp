// A real HPLC run (hplc-py's sample: sugars 10 mM, malate 5 mM, 2 Hz, 40 min,
// GPL-3.0; see the README beside it) integrated with the default settings.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "integration/IntegrationParameters.h"
#include "integration/Reintegrate.h"
#include "tests/support/RealData.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

TEST(RealTraceTest, FindsTheSixPeaksOfTheHplcSample) {
  CORV_SKIP_WITHOUT_REAL_DATA();
  const std::vector<int32_t> samples =
      test::ReadTextExport(test::RealDataDir() + "/hplcpy_sample.txt");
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

// A clone of the project alone has no real data beside it: the tests that
// read it say so and skip, except under CI, where the folder must be there.
TEST(RealTraceTest, MissingRealDataIsAReasonToSkipOutsideCi) {
  const char* saved = std::getenv("CORV_REAL_DATA");
  const std::string previous = saved != nullptr ? saved : "";
  test::TempDir dir;
  ::setenv("CORV_REAL_DATA", dir.File("absent").c_str(), 1);
  const std::optional<std::string> missing = test::RealDataMissing();
  ::setenv("CORV_REAL_DATA", dir.path().c_str(), 1);
  const std::optional<std::string> present = test::RealDataMissing();
  if (saved != nullptr) {
    ::setenv("CORV_REAL_DATA", previous.c_str(), 1);
  } else {
    ::unsetenv("CORV_REAL_DATA");
  }
  ASSERT_TRUE(missing.has_value());
  EXPECT_NE(missing->find(dir.File("absent")), std::string::npos);
  EXPECT_FALSE(present.has_value());

  const char* ci = std::getenv("CI");
  const std::string ci_value = ci != nullptr ? ci : "";
  ::setenv("CI", "1", 1);
  EXPECT_TRUE(test::RunningUnderCi());
  ::setenv("CI", "", 1);
  EXPECT_FALSE(test::RunningUnderCi());
  if (ci != nullptr) {
    ::setenv("CI", ci_value.c_str(), 1);
  } else {
    ::unsetenv("CI");
  }
}

}  // namespace
}  // namespace corv
