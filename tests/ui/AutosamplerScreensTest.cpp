// CORV_SCREENSHOTS=DIR keeps pictures of the autosampler window (a six-row
// queue, running, colour bands of two rows), the entry dialog and the grid
// editor, in the language of the environment, for a look by eye. Skipped
// otherwise.

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTableView>
#include <QTimer>
#include <cstdlib>

#include "automation/QueueTexts.h"
#include "core/Messages.h"
#include "platform/Clock.h"
#include "station/Station.h"
#include "tests/support/TempDir.h"
#include "ui/AutosamplerWindow.h"
#include "ui/QtHost.h"

namespace corv::ui {
namespace {

// Not one of the checks: run it by name with --gtest_also_run_disabled_tests.
TEST(AutosamplerScreens, DISABLED_Pictures) {
  const char* out = std::getenv("CORV_SCREENSHOTS");
  if (out == nullptr) GTEST_SKIP() << "CORV_SCREENSHOTS not set";
  SetLanguage(LanguageFromEnvironment());
  const QString dir = QString(out) + "/";
  corv::test::TempDir files;
  QtHost host;
  host.intercept_notice = [](const std::string&, int) -> std::optional<Answer> {
    return Answer::Ok;
  };
  FakeClock clock;
  Station station{host, clock, StationOptions{.settings_path = files.File("MELDRIX.INI")}};
  const char* samples[] = {"Natural gas A", "Natural gas B", "Blank",
                           "Standard 1",    "Standard 2",    "Check gas"};
  for (int r = 1; r <= 6; ++r) {
    const std::string n = "GAS" + std::to_string(r);
    corv::test::WriteFileBytes(files.File(n + ".CON"),
                               "<TYPE>=CONTROL\r\n<CHANNEL 1 FILE>=" + n +
                                   ".CHR\r\n<CHANNEL 1 SAMPLE>=" + samples[r - 1] +
                                   "\r\n<CHANNEL 1 OPERATOR>=Li Wei\r\n<CHANNEL 2 FILE>=" + n +
                                   "B.CHR\r\n<CHANNEL 2 SAMPLE>=" + samples[r - 1] + "\r\n");
    QueueEntry e;
    e.control_file = files.File(n + ".CON");
    e.data_file = n + ".CHR";
    station.queue().entries.push_back(e);
  }
  // Two more rows share row 5's method (added with Add multiple): they run
  // as its sample.
  for (const char* data : {"GAS7.CHR", "GAS8.CHR"}) {
    QueueEntry e;
    e.control_file = files.File("GAS5.CON");
    e.data_file = data;
    station.queue().entries.push_back(e);
  }
  station.queue().settings.mark_interval = 2;
  station.queue().settings.delay = 2000;
  station.queue().settings.restart = true;
  station.queue().settings.repeat = 3;
  {
    AutosamplerWindow w(station, nullptr);
    w.LoadFile(files.File("MISSING.QUE"));  // only for the title
    w.show();
    w.list()->setCurrentRow(2);
    w.grab().save(dir + "Autosampler.png");
    // Editing row 5 asks before its method is saved over rows 7 and 8.
    AutosamplerSeams().edit_entry = [](QWidget*, Station&) { return true; };
    QTimer::singleShot(500, [&dir] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        box->grab().save(dir + "AutosamplerSharedQuestion.png");
        box->close();
      }
    });
    w.list()->setCurrentRow(4);
    w.Edit();
    AutosamplerSeams() = {};
  }
  station.LoadMethod(files.File("GAS1.CON"), false);
  {
    QueueEntryDialog d(station, nullptr);
    d.show();
    d.grab().save(dir + "AutosamplerEntry.png");
  }
  station.settings().WriteString("Autosampler", "Fields", "14,10,15");
  QueueGridDialog grid(station, nullptr);
  grid.resize(900, 360);
  grid.show();
  grid.grab().save(dir + "AutosamplerGrid.png");
  SetLanguage(Language::English);
}

}  // namespace
}  // namespace corv::ui
