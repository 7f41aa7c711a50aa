// CORV_SCREENSHOTS=DIR keeps pictures of the 3D display with five finished
// demo runs (CORV_3D_RUNS=a folder holding run1 .. run5, each an
// installation `corvantile-cli acquire --dir` has left its DEMO1.CHR in) in
// lines, contours and contours with grid, and of its settings dialog, in the
// language of the environment. Run under xvfb-run with QT_QPA_PLATFORM=xcb
// for the OpenGL view; skipped otherwise.

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <cstdlib>
#include <filesystem>

#include "core/Messages.h"
#include "platform/Clock.h"
#include "station/Station.h"
#include "tests/support/TempDir.h"
#include "ui/QtHost.h"
#include "ui/ThreeDDialog.h"
#include "ui/ThreeDSettingsDialog.h"

namespace corv::ui {
namespace {

namespace fs = std::filesystem;

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Not one of the checks: run it by name with --gtest_also_run_disabled_tests.
TEST(ThreeDScreens, DISABLED_Pictures) {
  const char* out = std::getenv("CORV_SCREENSHOTS");
  const char* runs = std::getenv("CORV_3D_RUNS");
  if (out == nullptr || runs == nullptr) GTEST_SKIP() << "CORV_SCREENSHOTS or CORV_3D_RUNS not set";
  SetLanguage(LanguageFromEnvironment());
  const QString dir = QString(out) + "/";
  const fs::path before = fs::current_path();
  fs::current_path(fs::path(runs) / "run1");
  QtHost host;
  FakeClock clock;
  Station station{host, clock, StationOptions{.settings_path = "MELDRIX.INI"}};
  ASSERT_TRUE(station.LoadMethod("DEFAULT.CON", true));
  // The five runs under names of their own, as a day's sequence would have.
  test::TempDir copies;
  std::vector<std::string> files;
  for (int i = 1; i <= 5; ++i) {
    const std::string name = "RUN" + std::to_string(i) + ".CHR";
    fs::copy_file(fs::path(runs) / ("run" + std::to_string(i)) / "DEMO1.CHR", copies.File(name));
    files.push_back(copies.File(name));
  }
  ThreeDSettings& s = station.method().overall.three_d;
  s.autoscale = 1;
  s.description = 1;
  view::ThreeDList list;
  ThreeDDialog d(station, list);
  d.ask_chromatograms = [&] { return files; };
  d.resize(1000, 620);
  d.show();
  d.AddFiles();
  struct Picture {
    const char* name;
    int display_type;
    bool summary, areas;
    int selected;
  };
  for (const Picture& p : {Picture{"ThreeDLines.png", 0, false, false, 2},
                           Picture{"ThreeDContours.png", 1, true, false, -1},
                           Picture{"ThreeDContoursGrid.png", 2, true, true, -1}}) {
    s.display_type = p.display_type;
    s.summary = p.summary ? 1 : 0;
    s.areas = p.areas ? 1 : 0;
    list.Select(p.selected);
    d.Rebuild();
    Settle();
    d.grab().save(dir + p.name);
  }
  d.CopyImage().save(dir + "ThreeDCopy.png");
  ThreeDSettingsDialog settings(s, d.ranges());
  settings.show();
  Settle();
  settings.grab().save(dir + "ThreeDSettings.png");
  d.CloseWindow();
  fs::current_path(before);
  SetLanguage(Language::English);
}

}  // namespace
}  // namespace corv::ui
