// CORV_SCREENSHOTS=DIR keeps pictures of manual integration for a look by
// eye, in the language of the environment: the tool window in its four
// arrangements, and the main window on a finished demo run
// (CORV_DEMO_RUN=its folder) with a pair of peaks corrected by hand (as the
// integrator left it, integrated as one, after a drop at the valley, while
// and after a baseline is drawn).
// CORV_PAIR=first,second names the apex times of the pair in minutes
// (default 0.62,0.655). Skipped otherwise.

#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "core/ChromatogramFile.h"
#include "core/Messages.h"
#include "method/OverallSettings.h"
#include "tests/ui/UiFixture.h"
#include "ui/ChromatogramViewWidget.h"
#include "ui/Commands.h"
#include "ui/ManualIntegrationMode.h"
#include "ui/ManualToolWindow.h"

namespace corv::ui {
namespace {

namespace fs = std::filesystem;

// Not one of the checks: run it by name with --gtest_also_run_disabled_tests.
TEST(ManualScreens, DISABLED_Pictures) {
  const char* out = std::getenv("CORV_SCREENSHOTS");
  const char* run = std::getenv("CORV_DEMO_RUN");
  if (out == nullptr || run == nullptr) GTEST_SKIP() << "CORV_SCREENSHOTS or CORV_DEMO_RUN not set";
  double first = 0.62, second = 0.655;
  if (const char* pair = std::getenv("CORV_PAIR")) {
    std::istringstream in(pair);
    char comma = 0;
    in >> first >> comma >> second;
  }
  SetLanguage(LanguageFromEnvironment());
  const QString dir = QString(out) + "/";
  const fs::path before = fs::current_path();
  // The demo's method names its files relative to its own folder.
  fs::current_path(run);
  {
    test::DesktopFixture f({(fs::path(run) / "DEFAULT.CON").string()});
    ASSERT_TRUE(f.program->Start());
    MainWindow& w = *f.program->window();
    Station& s = f.program->station();
    ASSERT_EQ(ReadChromatogram(s.chromatograms(), 0, "DEMO1.CHR"), kChromRead);
    w.RunCommand(cmd::kShowChannel1, Qt::NoModifier);
    s.method().overall.display_start = static_cast<int32_t>(first * 1000) - 120;
    s.method().overall.display_end = static_cast<int32_t>(second * 1000) + 120;
    w.resize(1000, 640);
    w.show();
    w.LayOutView();

    w.RunCommand(cmd::kManualIntegration, Qt::NoModifier);
    ManualToolWindow* tools = w.manual_window();
    ASSERT_NE(tools, nullptr);
    for (int a = 0; a < ManualToolWindow::kArrangements; ++a) {
      tools->SetArrangement(a);
      tools->grab().save(dir + QString("ManualWindow%1.png").arg(a + 1));
    }
    tools->SetArrangement(0);

    ChromatogramViewWidget& view = *w.view();
    view::ChromatogramView& m = view.view();
    const Channel& c = s.channels()[0];
    const auto at = [&](int32_t i) {
      return QPoint(m.SampleToPixel(0, i), m.ValueToY(0, c.samples[static_cast<size_t>(i)]));
    };
    w.grab().save(dir + "ManualBefore.png");

    // The None tool takes the integrator's drop at the valley away, so that
    // the pair is integrated as one; then a drop by hand splits it again.
    const auto sample = [&](double minutes) {
      return static_cast<int32_t>(s.channels().MmToSamples(static_cast<int64_t>(minutes * 1000)));
    };
    int32_t valley = sample(first);
    for (int32_t i = sample(first); i < sample(second); ++i)
      if (c.samples[static_cast<size_t>(i)] < c.samples[static_cast<size_t>(valley)]) valley = i;
    w.RunCommand(cmd::kManualTool0 + 1, Qt::NoModifier);
    QTest::mousePress(&view, Qt::LeftButton, {}, at(valley));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at(valley));
    w.grab().save(dir + "ManualAsOne.png");
    w.RunCommand(cmd::kManualTool0 + 2, Qt::NoModifier);
    QTest::mousePress(&view, Qt::LeftButton, {}, at(valley));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at(valley));
    w.grab().save(dir + "ManualDrop.png");

    // A baseline drawn under the pair, from before it to after it.
    const int32_t from = sample(first - 0.06), to = sample(second + 0.06);
    w.RunCommand(cmd::kManualTool0 + 9, Qt::NoModifier);
    const QPoint start = at(from) - QPoint(0, 4);
    const QPoint end = at(to) - QPoint(0, 5);
    QTest::mousePress(&view, Qt::LeftButton, {}, start);
    QTest::mouseMove(&view, end);
    w.grab().save(dir + "ManualDrawing.png");
    QTest::mouseRelease(&view, Qt::LeftButton, {}, end);
    w.grab().save(dir + "ManualDrawn.png");
    w.hide();
  }
  fs::current_path(before);
  SetLanguage(Language::English);
}

}  // namespace
}  // namespace corv::ui
