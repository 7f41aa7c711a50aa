// Manual integration in the desktop program: the switch with its tool bar
// and tool window, clicks and drags in the view, undo and redo by key, the
// window's arrangements and the overwrite question of re-integrate.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <tuple>
#include <vector>

#include "core/ChromatogramFile.h"
#include "core/Messages.h"
#include "integration/ManualIntegration.h"
#include "integration/Reintegrate.h"
#include "method/OverallSettings.h"
#include "tests/ui/UiFixture.h"
#include "ui/ChromatogramViewWidget.h"
#include "ui/Commands.h"
#include "ui/ManualIntegrationMode.h"
#include "ui/ManualToolWindow.h"
#include "ui/UiTexts.h"

namespace corv::ui {
namespace {

using test::DesktopFixture;
using PointRow = std::tuple<int32_t, int32_t, int32_t, int32_t>;  // index, type, baseline, manual

constexpr int kSamples = 600;  // one minute at 10 Hz

// Copies the points into plain rows, so that a list taken before an edit can be compared with one
// taken after it. The channel changes its own points in place.
std::vector<PointRow> Points(const Channel& c) {
  std::vector<PointRow> rows;
  for (const auto& [index, p] : c.ipoints) rows.emplace_back(index, p.type, p.baseline, p.manual);
  return rows;
}

bool AnyManual(const Channel& c) {
  return HasManualPoints(c);
}

// Each test gets its own started program with the same artificial run in channel 1, already
// integrated. The points of that first integration are kept in automatic as the state without any
// edit by hand.
class ManualIntegrationUiTest : public ::testing::Test {
 protected:
  // A failed ASSERT in here keeps the test body from running, so the tests may use w and the
  // channel without checking them.
  void SetUp() override {
    ASSERT_TRUE(f.program->Start());
    w = f.program->window();
    Station& s = f.program->station();
    // Channel 1 alone, one minute of two peaks that run into each other.
    for (int k = 0; k < kChannelCount; ++k) s.channels()[k].display = k == 0;
    Channel& c = s.channels()[0];
    c.samples.assign(kSamples, 0);
    for (int i = 0; i < kSamples; ++i) {
      // A bell curve with a standard deviation of 14 samples. The apexes at 250 and 305 lie 55
      // samples apart, under four deviations, so the trace does not get back to its base of 1000
      // between them and a valley is left.
      const auto bump = [i](double at, double height) {
        return height * std::exp(-(i - at) * (i - at) / (2 * 14.0 * 14.0));
      };
      c.samples[static_cast<size_t>(i)] =
          static_cast<Sample>(1000 + bump(250, 100000) + bump(305, 70000));
    }
    c.capacity = c.sample_count = kSamples;
    c.integrate = 1;
    // Both axes are set to fixed ranges, because the tests turn samples and values into pixels and
    // back.
    c.display_min = 0;
    c.display_max = 120;
    s.method().overall.display_start = 0;
    s.method().overall.display_end = 1000;
    // Searches from the first apex up to the second for the lowest sample. The strict comparison
    // keeps the first one if several are equal.
    valley = 250;
    for (int i = 250; i < 305; ++i)
      if (c.samples[static_cast<size_t>(i)] < c.samples[static_cast<size_t>(valley)]) valley = i;
    ASSERT_TRUE(Reintegrate(s.channels(), 0, s.integration()));
    // Taken right after the automatic integration, before any test can edit the points.
    automatic = Points(c);
    view().resize(1000, 600);
    // The layout must follow the new size before a test asks for a pixel position.
    view().Relayout();
  }

  Channel& channel() { return f.program->station().channels()[0]; }
  ChromatogramViewWidget& view() { return *w->view(); }
  view::ChromatogramView& mapping() { return view().view(); }
  // The pixel on the trace itself at this sample, in the layout of the moment. The point tools
  // snap to the trace, so a press has to land on it or close by.
  QPoint At(int32_t sample) {
    return {mapping().SampleToPixel(0, sample), mapping().ValueToY(0, channel().samples[sample])};
  }
  void Run(int command) { w->RunCommand(command, Qt::NoModifier); }

  // Declared before w, which points to a window held by this program.
  DesktopFixture f;
  MainWindow* w = nullptr;
  std::vector<PointRow> automatic;
  int32_t valley = 0;  // the lowest sample between the two apexes
};

TEST_F(ManualIntegrationUiTest, SwitchShowsTheToolBarAndWindowAndValleysOnlyNeedsTheWindow) {
  QToolBar* bar = w->tool_bar(text::kToolBarManualIntegration);
  ASSERT_NE(bar, nullptr);
  QAction* valleys = w->action(cmd::kValleysOnly);
  EXPECT_TRUE(bar->isHidden());
  // Valleys-only is ticked from the start but cannot be changed until manual integration is on;
  // its state and its availability are separate.
  EXPECT_FALSE(valleys->isEnabled());
  EXPECT_TRUE(valleys->isChecked());  // on at start-up
  EXPECT_EQ(w->action(6004)->toolTip().toStdString(), LookupString(6004));

  Run(cmd::kManualIntegration);
  EXPECT_TRUE(w->action(cmd::kManualIntegration)->isChecked());
  EXPECT_FALSE(bar->isHidden());
  ASSERT_NE(w->manual_window(), nullptr);
  EXPECT_TRUE(w->manual_window()->isVisible());
  EXPECT_EQ(w->manual_window()->windowTitle(), "Manual integration");
  EXPECT_TRUE(valleys->isEnabled());
  // The first run of the command switches it off, since it was on at start-up.
  Run(cmd::kValleysOnly);
  EXPECT_FALSE(w->manual_mode().valleys_only());
  EXPECT_FALSE(valleys->isChecked());

  // A tool chosen on the bar is the window's chosen tool, and the other way.
  w->action(cmd::kManualTool0 + 3)->trigger();
  EXPECT_TRUE(w->manual_window()->button(3)->isChecked());
  // The opposite direction: a click in the window has to move the mode and the tool bar along.
  // Tool 9 is the drawing tool, and choosing it must release tool 3.
  QTest::mouseClick(w->manual_window()->button(9), Qt::LeftButton);
  EXPECT_EQ(w->manual_mode().tool(), ManualTool::kDraw);
  EXPECT_TRUE(w->action(cmd::kManualTool0 + 9)->isChecked());
  EXPECT_FALSE(w->action(cmd::kManualTool0 + 3)->isChecked());

  // The close box ends manual integration.
  QTest::mouseClick(w->manual_window()->close_box(), Qt::LeftButton);
  // The window is gone after the close box, so a pointer taken earlier may not be used again.
  // Closing it must undo all that the switch had turned on.
  EXPECT_EQ(w->manual_window(), nullptr);
  EXPECT_FALSE(w->manual_mode().on());
  EXPECT_FALSE(w->action(cmd::kManualIntegration)->isChecked());
  EXPECT_TRUE(bar->isHidden());
  EXPECT_FALSE(valleys->isEnabled());
}

TEST_F(ManualIntegrationUiTest, ArrangementsCycleByDoubleClickingTheCaption) {
  Run(cmd::kManualIntegration);
  ManualToolWindow* window = w->manual_window();
  ASSERT_NE(window, nullptr);
  const QSize first = window->size();
  EXPECT_EQ(first.width(), ManualToolWindow::kCell + 2);  // one column
  // Each size is columns * 40 + 2 by rows * 40 + 18. Two columns of seven rows give 82 by 298,
  // seven columns of two rows 282 by 98, and one row of thirteen 522 by 58. The fourth
  // double-click comes back to the first size.
  const std::vector<QSize> next = {
      {2 * 40 + 2, 7 * 40 + 18}, {7 * 40 + 2, 2 * 40 + 18}, {13 * 40 + 2, 40 + 18}, first};
  for (const QSize& expected : next) {
    QTest::mouseDClick(window->caption(), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(window->size(), expected);
  }
  EXPECT_EQ(window->arrangement(), 0);
}

TEST_F(ManualIntegrationUiTest, DropAtAValleyThenUndoAndRedoByKey) {
  const size_t peaks = channel().peak_results.size();
  Run(cmd::kManualIntegration);
  // The None tool takes the point at the valley away: the pair becomes one peak.
  Run(cmd::kManualTool0 + 1);
  // Points into automatic, which this test does not change, so it stays valid through the edits
  // below.
  const PointRow* at_valley = nullptr;
  for (const PointRow& row : automatic)
    if (std::abs(std::get<0>(row) - valley) < 3) at_valley = &row;
  // The integration may have put its point up to two samples beside the lowest one. If there is
  // none that close, the removal is left out and the rest starts from the points as they are.
  if (at_valley != nullptr) {
    // The press alone does the edit; no release is sent before the result is checked.
    QTest::mousePress(&view(), Qt::LeftButton, {}, At(std::get<0>(*at_valley)));
    EXPECT_EQ(channel().ipoints.Find(std::get<0>(*at_valley)), nullptr);
    EXPECT_LT(channel().peak_results.size(), peaks);
  }
  // The state that a single undo has to bring back. It already holds the removal, so it differs
  // from automatic when a point was taken away.
  const std::vector<PointRow> before = Points(channel());
  const size_t one_peak_fewer = channel().peak_results.size();

  // Drop at the valley splits them again, by hand.
  QTest::mouseClick(w->manual_window()->button(2), Qt::LeftButton);
  QTest::mousePress(&view(), Qt::LeftButton, {}, At(valley));
  const IntegrationPoint* drop = channel().ipoints.Find(valley);
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(drop->type, kDrop);
  EXPECT_EQ(drop->manual, 1);
  // Counted from the state just before the drop, so the check holds whether or not the removal
  // took place.
  EXPECT_EQ(channel().peak_results.size(), one_peak_fewer + 1);
  EXPECT_EQ(w->manual_mode().last_channel(), 0);
  const std::vector<PointRow> edited = Points(channel());

  // The last clicks went to the tool window, and a shortcut works only in the active window.
  w->activateWindow();
  QApplication::setActiveWindow(w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
  // One undo takes back the drop and nothing before it; the redo below must restore exactly the
  // edited points.
  EXPECT_EQ(Points(channel()), before);
  EXPECT_EQ(channel().peak_results.size(), one_peak_fewer);
  QTest::keyClick(w, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Points(channel()), edited);

  // A press away from the trace snaps to nothing and changes nothing.
  QTest::mousePress(&view(), Qt::LeftButton, {}, At(valley) - QPoint(0, 200));
  // Qt counts y downwards, so subtracting 200 puts the press above the trace, at the same sample
  // as the drop.
  EXPECT_EQ(Points(channel()), edited);
}

TEST_F(ManualIntegrationUiTest, DrawnBaselineFollowsThePointerAndSetsBasedPointsAtBothEnds) {
  Run(cmd::kManualIntegration);
  Run(cmd::kManualTool0 + 9);
  view::ChromatogramView& m = mapping();
  // The line runs from sample 200 to sample 360 and so passes under both apexes, at 250 and 305.
  // Its heights, 20000 and 5000, are chosen freely and do not lie on the trace.
  const QPoint from(m.SampleToPixel(0, 200), m.ValueToY(0, 20000));
  const QPoint to(m.SampleToPixel(0, 360), m.ValueToY(0, 5000));
  QTest::mousePress(&view(), Qt::LeftButton, {}, from);
  // The free end follows the pointer while the button is down; the release ends the line and sets
  // the points.
  QTest::mouseMove(&view(), to);
  ASSERT_TRUE(view().rubber_line().active());
  EXPECT_EQ(QPoint(view().rubber_line().x1, view().rubber_line().y1), to);
  QTest::mouseRelease(&view(), Qt::LeftButton, {}, to);
  EXPECT_FALSE(view().rubber_line().active());

  // The view sees only whole pixels, so the expected samples are worked out from the pixels again.
  // They need not be exactly 200 and 360.
  const int32_t s0 = static_cast<int32_t>(m.PixelToSample(0, from.x()));
  const int32_t s1 = static_cast<int32_t>(m.PixelToSample(0, to.x()));
  for (auto [index, y] : {std::pair{s0, from.y()}, {s1, to.y()}}) {
    const IntegrationPoint* p = channel().ipoints.Find(index);
    ASSERT_NE(p, nullptr) << index;
    EXPECT_EQ(p->type, kBased);
    // The baseline takes the height of the pointer, not that of the trace at this sample, and is
    // converted back from the pixel for the same reason as the index.
    EXPECT_EQ(p->baseline, m.YToValue(0, y));
    EXPECT_EQ(p->manual, 1);
  }
  for (const auto& [index, p] : channel().ipoints) {
    // The two ends are left out: they are based points, while those between them must be drops so
    // that the drawn baseline is not broken.
    if (index > s0 && index < s1) {
      EXPECT_EQ(p.type, kDrop) << index;
    }
  }
}

TEST_F(ManualIntegrationUiTest, ReintegrateAsksBeforeLosingManualPoints) {
  // Set through the integration code and not by a click, so the test does not depend on the tools.
  ASSERT_TRUE(PlaceManualPointAt(f.program->station().channels(), 0, kDrop, valley,
                                 f.program->station().integration()));
  const std::vector<PointRow> edited = Points(channel());
  for (int command : {cmd::kReintegrate, cmd::kManualUndoAll}) {
    // Cleared for each command, so the count of one shows that this very command asked.
    f.questions.clear();
    f.answer = Answer::No;
    Run(command);
    ASSERT_EQ(f.questions.size(), 1u) << command;  // only channel 1 has manual points
    EXPECT_EQ(f.questions[0].text, LookupString(msg::kOverwriteManual));
    EXPECT_EQ(Points(channel()), edited);
  }
  f.answer = Answer::Yes;
  Run(cmd::kReintegrate);
  EXPECT_FALSE(AnyManual(channel()));
  // After Yes the points are exactly those of the first integration, so nothing of the manual
  // point is left.
  EXPECT_EQ(Points(channel()), automatic);
}

TEST_F(ManualIntegrationUiTest, SavedAndReloadedRunKeepsItsManualPoints) {
  Station& s = f.program->station();
  ASSERT_TRUE(PlaceManualPointAt(s.channels(), 0, kBased, valley, s.integration()));
  const std::vector<PointRow> edited = Points(channel());
  const size_t peaks = channel().peak_results.size();
  const std::string path = f.dir.File("MANUAL.CHR");
  ASSERT_EQ(WriteChromatogram(s.chromatograms(), 0, path, false, false), 1);
  // Read into the second channel, so the points compared below come from the file and not from
  // what channel 1 still holds in memory.
  ASSERT_EQ(ReadChromatogram(s.chromatograms(), 1, path), kChromRead);
  EXPECT_EQ(Points(s.channels()[1]), edited);
  // The peak count is checked too, because equal points alone would not show that the peaks came
  // along.
  EXPECT_EQ(s.channels()[1].peak_results.size(), peaks);
}

}  // namespace
}  // namespace corv::ui
