// CORV_SCREENSHOTS=DIR keeps pictures of the component, calibration,
// statistics and add-many dialogs, in the language of the environment, for
// a look by eye: the demo's component table and a calibration of the lactose
// series (the peak's area above a straight baseline at each known
// concentration). Skipped otherwise.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPixmap>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Messages.h"
#include "platform/Clock.h"
#include "quant/CalibrationContext.h"
#include "quant/ComponentTable.h"
#include "station/Station.h"
#include "tests/support/TempDir.h"
#include "ui/CalibrationDialog.h"
#include "ui/ComponentDialogs.h"
#include "ui/QtHost.h"
#include "ui/QuantDialogs.h"
#include "ui/RecordDialogs.h"
#include "ui/UiTexts.h"
#include "ui/ValueFields.h"

namespace corv::ui {
namespace {

namespace fs = std::filesystem;

// The lactose peak's area (signal × seconds) between 13.0 and 14.2 minutes,
// above the straight line joining the signal at those ends.
double LactoseArea(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  // The first line is read and dropped, so the data has to begin on the second. A file that cannot
  // be opened yields no points and ends as area 0 below.
  std::getline(in, line);
  std::vector<std::pair<double, double>> points;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    double t = 0, v = 0;
    char comma = 0;
    if (s >> t >> comma >> v && t >= 13.0 && t <= 14.2) points.emplace_back(t, v);
  }
  // One point gives no baseline: t1 - t0 would be 0 and is a divisor below.
  if (points.size() < 2) return 0;
  const auto [t0, v0] = points.front();
  const auto [t1, v1] = points.back();
  double area = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    // Height of the joining line at t. With 10 at 13.0 and 12 at 14.2 minutes, t = 13.6 gives 10 +
    // 2 × 0.6 / 1.2 = 11.
    const auto base = [&](double t) { return v0 + (v1 - v0) * (t - t0) / (t1 - t0); };
    const double a = points[i - 1].second - base(points[i - 1].first);
    const double b = points[i].second - base(points[i].first);
    // Trapezoid between two neighbouring points; the factor 60 turns minutes into seconds. Heights
    // 2 and 4 that are 0.01 minutes apart add 3 × 0.01 × 60 = 1.8. Stretches below the baseline
    // count as negative.
    area += (a + b) / 2 * (points[i].first - points[i - 1].first) * 60;
  }
  return area;
}

// Not one of the checks: run it by name with --gtest_also_run_disabled_tests.
TEST(QuantScreens, DISABLED_Pictures) {
  const char* out = std::getenv("CORV_SCREENSHOTS");
  if (out == nullptr) GTEST_SKIP() << "CORV_SCREENSHOTS not set";
  SetLanguage(LanguageFromEnvironment());
  const QString dir = QString(out) + "/";
  corv::test::TempDir tmp;
  // The station works on copies in the temporary directory, so what it writes there stays out of
  // the source tree.
  for (const auto& e : fs::directory_iterator(fs::path(CORV_SOURCE_DIR) / "demo"))
    fs::copy_file(e.path(), tmp.File(e.path().filename().string()));
  QtHost host;
  FakeClock clock;
  Station station{host, clock, StationOptions{.settings_path = tmp.File("MELDRIX.INI")}};
  station.method().overall.data_file_path = tmp.path();
  Channel& c = station.channels()[0];
  ReadComponentsWithCurves(host, station.calibration_hooks(), c, tmp.File("DEMO1.CPT"), nullptr);
  c.component_file = "DEMO1.CPT";
  // This and the next line need at least two rows in the demo table, as does selecting item 1
  // below.
  c.components.front().istd_amount = 0;
  std::next(c.components.begin())->istd_peak = 0;

  ComponentsDialog table(station, 0);
  table.list()->setCurrentItem(table.list()->topLevelItem(1));
  table.show();
  table.grab().save(dir + "Components.png");
  ComponentEntry& methane = c.components.front();
  methane.area_alarm = 1;
  methane.area_high = 5000;
  methane.alarm_relay = 1;
  ComponentDialog details(methane, CalcLabelsOf(station, 0), DialogDecimalPoint());
  details.show();
  details.grab().save(dir + "Component.png");
  AlarmDialog alarm(methane, DialogDecimalPoint());
  alarm.show();
  alarm.grab().save(dir + "Alarm.png");
  CalibrationDialog demo(station, 0, methane, PeakRef{}, -1);
  demo.show();
  demo.grab().save(dir + "CalibrationDemo.png");

  ComponentEntry lactose;
  lactose.name = "Lactose";
  lactose.units = "mM";
  // The same 13.0 to 14.2 minutes that LactoseArea integrates, in thousandths of a minute.
  lactose.window_start = 13000;
  lactose.window_end = 14200;
  lactose.calibration.fit_method = 1;
  const double mm[] = {0.5, 1, 3, 6};
  const std::string real = "/work/shared/data/real/lactose/lactose_mM_";
  // Runs in step with mm: the concentration as it is spelled in the file name.
  const char* names[] = {"0.5", "1", "3", "6"};
  for (size_t i = 0; i < 4; ++i) {
    lactose.calibration.levels[i].amount = mm[i];
    lactose.calibration.levels[i].response = LactoseArea(real + names[i] + ".csv");
  }
  // `row` is the entry in the channel's table; the fits and dialogs below share it, so each
  // picture is saved before the row is changed for the next.
  ComponentEntry& row = InsertComponent(c, lactose);
  FitCurve(station.calibration(), row, false);
  PeakRecord peak;
  // The 8 series is not among the levels and lies above the highest of them, 6.
  peak.quant_area = peak.area = peak.raw_area = LactoseArea(real + "8.csv");
  // Thousandths of a minute to samples: at 10 Hz, 13560 × 10 × 60 / 1000 = 8136.
  peak.apex = 13560 * c.rate_hz * 60 / 1000;
  peak.component = &row;
  CalibrationDialog cal(station, 0, row, station.channels()[0].peak_results.Ref(&peak), 4);
  cal.show();
  cal.grab().save(dir + "CalibrationLactose.png");
  row.calibration.loglog = 1;
  CalibrationDialog log(station, 0, row, PeakRef{}, -1);
  log.descending()->setChecked(true);
  log.show();
  log.grab().save(dir + "CalibrationLactoseLogDescending.png");
  RecalibrationLevelDialog level(&row, "Lactose", &peak, c.rate_hz);
  level.show();
  level.grab().save(dir + "RecalibrationLevel.png");
  // Fitted again without loglog before the statistics are computed, so they describe the curve on
  // linear scales.
  row.calibration.loglog = 0;
  FitCurve(station.calibration(), row, false);
  RecalibrationTypeDialog type(row);
  type.show();
  type.grab().save(dir + "RecalibrationType.png");
  StatisticsDialog stats(row.name.str(), ComponentStatistics(station.calibration(), row),
                         row.calibration, {});
  stats.show();
  stats.grab().save(dir + "Statistics.png");
  AddComponentsDialog add(DefaultAddManyRequest(2300, 3, c.rate_hz));
  add.show();
  add.grab().save(dir + "AddComponents.png");
  // The language holds beyond this test, so English is put back for whatever runs next in the
  // process.
  SetLanguage(Language::English);
}

}  // namespace
}  // namespace corv::ui
