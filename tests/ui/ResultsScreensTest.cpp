// CORV_SCREENSHOTS=DIR keeps pictures of the results window on a finished
// demo run (CORV_DEMO_RUN=the folder `make run` or `corvantile-cli acquire
// --dir` left it in) and of both variants of the format dialog, in the
// language of the environment, for a look by eye. Skipped otherwise.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>

#include "core/ChromatogramFile.h"
#include "core/Messages.h"
#include "integration/PeakResults.h"
#include "platform/Clock.h"
#include "quant/ResultColumn.h"
#include "station/Station.h"
#include "ui/FormatDialog.h"
#include "ui/QtHost.h"
#include "ui/ResultsWindow.h"

namespace corv::ui {
namespace {

namespace fs = std::filesystem;

// Not one of the checks: run it by name with --gtest_also_run_disabled_tests.
TEST(ResultsScreens, DISABLED_Pictures) {
  const char* out = std::getenv("CORV_SCREENSHOTS");
  const char* run = std::getenv("CORV_DEMO_RUN");
  if (out == nullptr || run == nullptr) GTEST_SKIP() << "CORV_SCREENSHOTS or CORV_DEMO_RUN not set";
  SetLanguage(LanguageFromEnvironment());
  const QString dir = QString(out) + "/";
  const fs::path before = fs::current_path();
  // The demo's method names its files relative to its own folder.
  fs::current_path(run);
  QtHost host;
  FakeClock clock;
  Station station{host, clock, StationOptions{.settings_path = "MELDRIX.INI"}};
  ASSERT_TRUE(station.LoadMethod("DEFAULT.CON", true));
  ASSERT_EQ(ReadChromatogram(station.chromatograms(), 0, "DEMO1.CHR"), kChromRead);
  ASSERT_EQ(ReadChromatogram(station.chromatograms(), 1, "DEMO2.CHR"), kChromRead);
  {
    ResultsWindow w(station, nullptr);
    w.show();
    w.table()->setCurrentItem(w.table()->topLevelItem(1));
    w.grab().save(dir + "Results.png");
    w.RunButton(results_id::kUpdate);
    w.UpdateDdeMarker(true);
    w.channel_list()->setCurrentIndex(1);
    w.grab().save(dir + "ResultsChannel2Dde.png");
    w.CloseWindow();
  }
  ReportSettings& report = station.method().reports[0];
  report.column_titles[kColExternal] = "Conc.";
  FormatDialog format(report, FormatDialog::Variant::Results);
  format.available()->setCurrentRow(kColExternal);
  format.show();
  format.grab().save(dir + "Format.png");
  FormatDialog print(report, FormatDialog::Variant::Report);
  print.available()->setCurrentRow(kColLabName);
  print.show();
  print.grab().save(dir + "ReportFormat.png");
  fs::current_path(before);
  SetLanguage(Language::English);
}

}  // namespace
}  // namespace corv::ui
