// The calibration dialog on the offscreen platform: which grid cells can be
// edited, the descending order shown and stored, the "?" conversion, the
// focus on the entry that breaks the order, and Accept new.

#include "ui/CalibrationDialog.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/Clock.h"
#include "quant/CalibrationContext.h"
#include "quant/CalibrationRecalibrate.h"
#include "quant/ComponentTable.h"
#include "quant/CurveFitMethods.h"
#include "station/Station.h"
#include "tests/support/TempDir.h"
#include "tests/ui/RunningPeaks.h"
#include "ui/QtHost.h"

namespace corv::ui {
namespace {

class CalibrationDialogTest : public ::testing::Test {
 protected:
  CalibrationDialogTest() {
    ComponentEntry row;
    row.name = "Lactose";
    row.window_start = 1000;
    row.window_end = 2000;
    row.calibration.fit_method = kFitLine;
    const double levels[][2] = {{1, 100}, {2, 210}, {4, 390}};
    for (size_t i = 0; i < 3; ++i) {
      row.calibration.levels[i].amount = levels[i][0];
      row.calibration.levels[i].response = levels[i][1];
    }
    component = &InsertComponent(station.channels()[0], row);
    FitCurve(station.calibration(), *component, false);
  }

  corv::test::TempDir dir;
  QtHost host;
  FakeClock clock;
  Station station{host, clock, StationOptions{.settings_path = dir.File("MELDRIX.INI")}};
  ComponentEntry* component = nullptr;
};

TEST_F(CalibrationDialogTest, EditableCellsFollowHistoryUseAndMethod) {
  CalibrationDialog d(station, 0, *component, PeakRef{}, -1);
  EXPECT_EQ(d.windowTitle(), "Calibration - channel 1 / Lactose");
  EXPECT_EQ(d.last_calibrated()->text(), "N/A");
  // Three levels in use and the next one are open; history 0 keeps the
  // previous responses shut.
  for (int row = 0; row < 7; ++row) {
    EXPECT_EQ(d.cell(row, 0)->isEnabled(), row <= 3) << row;
    EXPECT_FALSE(d.cell(row, 2)->isEnabled()) << row;
    EXPECT_EQ(d.cell(row, 4)->isEnabled(), row <= 3) << row;
  }
  d.history()->button(2)->click();
  EXPECT_TRUE(d.cell(1, 2)->isEnabled());
  EXPECT_TRUE(d.cell(1, 3)->isEnabled());
  EXPECT_FALSE(d.cell(4, 2)->isEnabled());
  EXPECT_NE(d.last_calibrated()->text(), "N/A");
  d.history()->button(1)->click();
  EXPECT_TRUE(d.cell(1, 2)->isEnabled());
  EXPECT_FALSE(d.cell(1, 3)->isEnabled());
  component->calibration.fit_method = kFitSegments;
  d.history()->button(0)->click();
  EXPECT_FALSE(d.cell(0, 4)->isEnabled());
  EXPECT_FALSE(d.accept_new()->isEnabled());  // no peak
}

TEST_F(CalibrationDialogTest, DescendingShowsReversedAndStoresAscending) {
  CalibrationDialog d(station, 0, *component, PeakRef{}, -1);
  d.descending()->setChecked(true);
  EXPECT_EQ(d.cell(0, 0)->text(), "4.0000");
  EXPECT_EQ(d.cell(2, 0)->text(), "1.0000");
  EXPECT_EQ(d.cell(3, 0)->text(), "0.0000");  // the next level stays in place
  EXPECT_EQ(d.result(0)->text(), "390.0000");
  EXPECT_EQ(d.cf(0)->text(), "97.500");
  d.cell(0, 1)->setText("400");
  d.RowEdited(0);
  EXPECT_DOUBLE_EQ(component->calibration.levels[2].response, 400);
  EXPECT_DOUBLE_EQ(component->calibration.levels[0].response, 100);
  // A number that does not read keeps the level's value.
  d.cell(1, 0)->setText("x");
  d.RowEdited(1);
  EXPECT_DOUBLE_EQ(component->calibration.levels[1].amount, 2);
}

TEST_F(CalibrationDialogTest, ConversionRowAndFocusOnTheBreak) {
  CalibrationDialog d(station, 0, *component, PeakRef{}, -1);
  d.show();
  // Curve through the levels: about 97.4 per unit.
  d.cell(7, 0)->setText("2");
  d.ConvertAmount();
  const double response = d.cell(7, 1)->text().toDouble();
  EXPECT_NEAR(response, 198, 10);
  d.cell(7, 1)->setText("-1000");
  d.ConvertResponse();
  EXPECT_EQ(d.cell(7, 0)->text(), "0.0000");  // negative shown as 0
  EXPECT_EQ(d.cf(7)->text(), "0.000");

  // A response that does not rise breaks the order at level 3's response.
  d.cell(2, 1)->setText("150");
  d.RowEdited(2);
  EXPECT_EQ(d.focusWidget(), d.cell(2, 1));
  d.cell(2, 0)->setText("1.5");
  d.cell(2, 1)->setText("390");
  d.RowEdited(2);
  EXPECT_EQ(d.focusWidget(), d.cell(2, 0));
}

TEST_F(CalibrationDialogTest, AcceptNewStoresThePeakOnceAndLevelsNeverLeaveRange) {
  PeakRecord peak;
  peak.quant_area = peak.area = peak.raw_area = 500;
  peak.component = component;
  CalibrationDialog d(station, 0, *component, station.channels()[0].peak_results.Ref(&peak), 3,
                      nullptr);
  ASSERT_TRUE(d.accept_new()->isEnabled());
  d.accept_new()->click();
  EXPECT_FALSE(d.accept_new()->isEnabled());
  EXPECT_DOUBLE_EQ(component->calibration.levels[3].response, 500);
  CalibrationDialog outside(station, 0, *component, station.channels()[0].peak_results.Ref(&peak),
                            7, nullptr);
  EXPECT_FALSE(outside.accept_new()->isEnabled());

  // The level dialog offers "Add level" above the highest response.
  component->calibration.levels[3] = {};
  peak.quant_area = 900;
  RecalibrationLevelDialog level(component, "Lactose", &peak, 10);
  ASSERT_NE(level.add_level(), nullptr);
  EXPECT_TRUE(level.button(3)->isEnabled());
  EXPECT_FALSE(level.button(4)->isEnabled());
  level.add_level()->click();
  EXPECT_EQ(level.Level(), 3);
}

// The view's "Calibrate..." during a run: the minute's re-integration frees
// the peak while the calibration dialog is modal. Accept new then takes the
// component's peak of now, or nothing when the run no longer has one.
TEST(CalibrationDuringRunTest, AcceptNewTakesThePeakOfNowOrNothing) {
  struct Case {
    const char* name;
    double heights;  // of the peaks acquired again before the tick
    bool calibrated;
  };
  const Case cases[] = {{"peak grown", 2.0, true}, {"peak gone", 0.0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::RunningStation f;
    ASSERT_TRUE(f.started);
    Channel& c = f.channel();
    bool enabled_after = true;
    int calibrations = 0;
    test::ModalDriver driver([&](QDialog& d) {
      if (auto* level = dynamic_cast<RecalibrationLevelDialog*>(&d)) {
        level->accept();
        return false;
      }
      auto* dialog = dynamic_cast<CalibrationDialog*>(&d);
      if (dialog == nullptr) {
        d.reject();
        return false;
      }
      ++calibrations;
      test::WritePeaks(c, k.heights);
      test::TickReintegration(*f.station, f.clock);
      dialog->graph()->repaint();
      dialog->accept_new()->click();
      enabled_after = dialog->accept_new()->isEnabled();
      dialog->accept();
      return true;
    });
    ASSERT_TRUE(CalibratePeak(nullptr, *f.station, 0, 0));
    ASSERT_EQ(calibrations, 1);
    EXPECT_FALSE(enabled_after);
    const ComponentEntry& methane = *f.Component("Methane");
    const PeakRecord* now = FirstValuedRecord(c, methane);
    if (k.calibrated) {
      ASSERT_NE(now, nullptr);
      EXPECT_DOUBLE_EQ(methane.calibration.levels[0].response, PeakResponse(*now));
    } else {
      EXPECT_EQ(now, nullptr);
      EXPECT_EQ(methane.calibration.levels[0].response, 0);
      ASSERT_FALSE(f.messages.empty());
      EXPECT_EQ(f.messages.back(), "The component has no peak in the results now");
    }
  }
}

}  // namespace
}  // namespace corv::ui
