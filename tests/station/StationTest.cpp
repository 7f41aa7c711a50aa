// The wiring one installation shares between the program and the
// command-line tool: columns whose sources lie outside quantitation, and the
// datalogger's calibrated value in every place that shows or sends it.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "acquisition/Datalogger.h"
#include "integration/Reintegrate.h"
#include "method/Program.h"
#include "platform/Clock.h"
#include "platform/HeadlessHost.h"
#include "quant/ComponentFile.h"
#include "quant/PeakMeasure.h"
#include "quant/ResultColumn.h"
#include "station/Station.h"
#include "tests/support/TempDir.h"
#include "tools/Signature.h"

namespace corv {
namespace {

class StationTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  HeadlessHost host;
  FakeClock clock;
  Station station{host, clock, StationOptions{.settings_path = dir.File("MELDRIX.INI")}};

  Channel& FirstChannel() { return station.channels()[0]; }
};

TEST_F(StationTest, TemperatureColumnIsTheProgramValueAtTheApex) {
  Channel& c = FirstChannel();
  c.rate_hz = 1;
  // 40.00 degrees for a minute, then 10 degrees a minute up to 100.00.
  c.program = {ProgramSegment{4000, 1000, 1000.0, 10000, 6000}};
  PeakRecord peak;
  peak.apex = 180;  // three minutes at 1 Hz
  const MeasureValue v = PeakMeasure(station.results().measure, kColTemperature, &peak, nullptr, c);
  ASSERT_FALSE(v.empty);
  EXPECT_DOUBLE_EQ(v.number, ProgramValueAt(c, 3000));
  EXPECT_DOUBLE_EQ(v.number, 60.0);
}

// A datalogger calibrated by component 3 (amount = 2 × mV): the value column,
// the high value, the engine's conversion and the analogue output agree.
TEST_F(StationTest, DataloggerUsesTheComponentsCurveEverywhere) {
  Channel& c = FirstChannel();
  c.rate_hz = 1;
  c.datalogger = 1;
  c.datalogger_calibration = 1;
  c.datalogger_component = 3;
  c.datalogger_gain = 10;
  c.datalogger_offset = 1;
  ComponentEntry component;
  component.number = 3;
  component.calibration.curve = {CurvePoint{0, 0}, CurvePoint{1000, 2000}};
  c.components.push_back(component);
  c.last_value = 50000;  // 50 mV
  station.channels().AllocateSampleBuffer(c, 10, host);
  c.samples[4] = 25000;
  c.sample_count = 10;

  const double expected = 10 * 100.0 + 1;
  const MeasureContext& measure = station.results().measure;
  const MeasureValue value = PeakMeasure(measure, kColDatalogger, nullptr, nullptr, c);
  ASSERT_FALSE(value.empty);
  EXPECT_DOUBLE_EQ(value.number, expected);
  EXPECT_DOUBLE_EQ(DataloggerValue(station.acquisition(), 0, 50.0), expected);
  ASSERT_TRUE(station.programs().hooks.datalogger_value);
  EXPECT_DOUBLE_EQ(station.programs().hooks.datalogger_value(0, 50.0), expected);

  PeakRecord peak;
  peak.apex = 4;
  const MeasureValue high = PeakMeasure(measure, kColHighValue, &peak, nullptr, c);
  ASSERT_FALSE(high.empty);
  EXPECT_DOUBLE_EQ(high.number, 10 * 50.0 + 1);

  // No such component: the amount counts as 0.
  c.datalogger_component = 4;
  EXPECT_DOUBLE_EQ(PeakMeasure(measure, kColDatalogger, nullptr, nullptr, c).number, 1.0);
}

// Signatures after a run are saved to and matched in the working directory:
// a run matched against its own fresh signature scores practically 0, and a
// dialog showing an earlier matching is told to close first.
TEST_F(StationTest, PostrunSavesAndMatchesSignatures) {
  Channel& c = FirstChannel();
  c.rate_hz = 1;
  c.data_file = "RUN001.CHR";
  for (auto [apex, area] : {std::pair{60, 300.0}, {150, 1000.0}, {200, 450.0}}) {
    PeakRecord r;
    r.apex = apex;
    r.quant_area = area;
    c.peak_results.Insert(r);
  }
  int closes = 0;
  station.before_signature_match = [&] { ++closes; };
  const PostrunHooks& hooks = station.postrun().hooks;
  ASSERT_TRUE(hooks.generate_signature && hooks.match_signatures);

  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  hooks.generate_signature(0);
  hooks.match_signatures(0);
  std::filesystem::current_path(before);

  const std::optional<Signature> saved = ReadSignature(dir.File("RUN001.CHRSIG"), host);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->peaks.size(), 3u);
  EXPECT_EQ(c.matching_signature, "RUN001");
  EXPECT_LT(c.matching_score, 0.001);
  EXPECT_EQ(closes, 1);
}

// A method loaded over a chromatogram: the peaks follow the new method's
// integration and components at once, by either way of loading, and a
// channel's manual edits stay.
TEST_F(StationTest, LoadingAMethodIntegratesAgainUnderIt) {
  ComponentEntry ethane;
  ethane.number = 1;
  ethane.name = "Ethane";
  ethane.window_start = 900;
  ethane.window_end = 1100;
  test::WriteFileBytes(dir.File("M.CPT"), "<TYPE>=COMPONENT\r\n" + FormatComponentLine(ethane));
  test::WriteFileBytes(dir.File("M.CON"),
                       "<TYPE>=CONTROL\r\n<CHANNEL 1 RATE>=1Hz\r\n<CHANNEL 1 INTEGRATE>=1\r\n"
                       "<CHANNEL 1 COMP FILE>=" +
                           dir.File("M.CPT") +
                           "\r\n<CHANNEL 2 RATE>=1Hz\r\n<CHANNEL 2 INTEGRATE>=1\r\n");
  const auto run = [&](Channel& c) {
    c.rate_hz = 1;
    c.integrate = 1;
    station.channels().AllocateSampleBuffer(c, 180, host);
    for (int i = 0; i < 180; ++i) {
      const double d = (i - 60) / 5.0;
      c.samples[static_cast<size_t>(i)] = 1000 + static_cast<Sample>(30000 * std::exp(-d * d / 2));
    }
    c.sample_count = 180;
    Reintegrate(station.channels(), 0, station.integration());
    Reintegrate(station.channels(), 1, station.integration());
  };
  const auto ethane_peaks = [](const Channel& c) {
    int n = 0;
    for (const PeakRecord& r : c.peak_results)
      n += r.component != nullptr && r.component == &c.components.front() &&
           r.component->name.str() == "Ethane";
    return n;
  };
  const auto plain = [](Station& s, const std::string& path) { return s.LoadMethod(path, true); };
  for (const bool by_request : {false, true}) {
    SCOPED_TRACE(by_request ? "by request" : "plain load");
    Channel& c = FirstChannel();
    Channel& edited = station.channels()[1];
    run(c);
    run(edited);
    ASSERT_FALSE(c.peak_results.empty());
    edited.ipoints.head()->manual = 1;
    const size_t edited_points = edited.ipoints.size();
    const PointList before = c.ipoints;
    c.ipoints.Clear();  // stands for points of an older integration
    if (by_request)
      station.LoadMethodByRequest(dir.File("M.CON"));
    else
      ASSERT_TRUE(plain(station, dir.File("M.CON")));
    ASSERT_EQ(c.components.size(), 1u);
    EXPECT_EQ(c.ipoints.size(), before.size());
    EXPECT_EQ(ethane_peaks(c), 1);
    EXPECT_EQ(edited.ipoints.size(), edited_points);
    EXPECT_EQ(edited.ipoints.head()->manual, 1);
  }
}

}  // namespace
}  // namespace corv
