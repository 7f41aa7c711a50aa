// One end-to-end calibration on real data: the lactose series of the shared
// real-data folder (one peak near 13.7 min, four calibration standards and
// four blind samples of known concentration). Areas are trapezoid sums over
// the 12-17 min trace above the straight line joining its ends; the expected
// amounts were computed from the same areas with an independent fit (Python).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/HeadlessHost.h"
#include "quant/CalibrationRecalibrate.h"
#include "quant/Quantitation.h"
#include "tests/quant/QuantFixture.h"
#include "tests/support/RealData.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

// The peak area in mV·s of one CSV trace (time in minutes, signal in µV).
double LactoseArea(const std::string& concentration) {
  std::ifstream in(test::RealDataDir() + "/lactose/lactose_mM_" + concentration + ".csv");
  std::string line;
  std::getline(in, line);  // header
  std::vector<double> t, s;
  while (std::getline(in, line)) {
    const size_t comma = line.find(',');
    t.push_back(std::stod(line.substr(0, comma)));
    s.push_back(std::stod(line.substr(comma + 1)));
  }
  if (t.size() < 2) return 0;
  double area = 0;
  for (size_t i = 0; i + 1 < t.size(); ++i) area += (s[i] + s[i + 1]) / 2 * (t[i + 1] - t[i]);
  const double base = (s.front() + s.back()) / 2 * (t.back() - t.front());
  return (area - base) * 60 / 1000;
}

TEST(CalibrationLactoseTest, CalibrateOnFourStandardsAndQuantitateFourBlindSamples) {
  CORV_SKIP_WITHOUT_REAL_DATA();
  test::QuantFixture f;
  HeadlessHost host;
  const CalibrationContext ctx{.quant = f.ctx, .host = host};
  ComponentEntry& lactose = f.AddRow(1, 13000, 14500);
  ComponentCalibration& cal = lactose.calibration;
  cal.fit_method = kFitLine;
  const std::string standards[] = {"0.5", "1", "3", "6"};
  for (int i = 0; i < 4; ++i) {
    cal.levels[static_cast<size_t>(i)].amount = std::stod(standards[i]);
    PeakRecord& peak = f.AddPeak(820, LactoseArea(standards[i]), &lactose);
    ASSERT_GT(peak.quant_area, 0) << "real data missing in " << test::RealDataDir();
    EXPECT_TRUE(Recalibrate(ctx, lactose, &peak, i, true, false, f.ch()));
    f.ch().peak_results.Clear();
  }
  EXPECT_TRUE(host.Messages().empty());
  EXPECT_EQ(UsedLevels(cal), 4);
  EXPECT_NEAR(cal.fit.a, 80.02702694008266, 1e-6);
  EXPECT_NEAR(cal.fit.b, 5.017643525826812, 1e-6);
  const CalibrationStats stats = ComponentStatistics(ctx, lactose);
  EXPECT_NEAR(stats.r2, 0.9988810704275377, 1e-9);
  EXPECT_NEAR(stats.cf_rsd, 8.784034069971371, 1e-6);

  struct Blind {
    std::string name;
    double known, expected;
  };
  const Blind blinds[] = {{"1.5", 1.5, 1.5838631162578796},
                          {"2", 2, 1.9247916880568654},
                          {"4", 4, 3.9846333028580703},
                          {"8", 8, 8.08447947539739}};
  for (const Blind& b : blinds) {
    PeakRecord& peak = f.AddPeak(820, LactoseArea(b.name), &lactose);
    Quantitate(f.ctx, peak, f.ch());
    EXPECT_NEAR(peak.amount, b.expected, 1e-6) << b.name;
    EXPECT_NEAR(peak.amount, b.known, 0.06 * b.known) << b.name;
  }
}

}  // namespace
}  // namespace corv
