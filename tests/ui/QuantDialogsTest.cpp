// The fit method, statistics and add-many dialogs on the offscreen platform:
// the statistics clipboard text byte for byte, every fit method stored from
// its button, and the view's add-many item adding its rows.

#include "ui/QuantDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <vector>

#include "platform/Clock.h"
#include "quant/ComponentTable.h"
#include "quant/CurveFitMethods.h"
#include "station/Station.h"
#include "tests/support/TempDir.h"
#include "ui/CalibrationDialog.h"
#include "ui/QtHost.h"
#include "ui/ViewDialogs.h"

namespace corv::ui {
namespace {

ComponentCalibration TwoLevels() {
  ComponentCalibration cal;
  cal.levels[0].amount = 1;
  cal.levels[0].response = 12;
  cal.levels[1].amount = 2;
  cal.levels[1].response = 22;
  return cal;
}

TEST(StatisticsTextTest, CopyTextIsExactWithShortestDigitsAndTheUsersSeparator) {
  CalibrationStats s;
  s.formula = "Y=10,0000X+2,0000";
  s.a = 0.1;
  s.b = 1.0 / 3;  // needs 16 digits
  s.c = 0;
  s.average_slope = 2.5;
  s.y_intercept = -1e-20;
  s.linearity = 1;
  s.levels = 2;
  s.cf_sd = 0.1 + 0.2;  // needs all 17
  s.cf_rsd = 12.5;
  s.r2 = 0.99;
  EXPECT_EQ(StatisticsCopyText("Lactose", s, TwoLevels(), {}, ','),
            "Component\tLactose\r\n"
            "Formula\tY=10,0000X+2,0000\r\n"
            "Coefficient A\t0,1\r\n"
            "Coefficient B\t0,3333333333333333\r\n"
            "Coefficient C\t0\r\n"
            "Avg. slope of curve\t2,5\r\n"
            "Y intercept\t-1e-20\r\n"
            "Linearity\t1\r\n"
            "Number of levels\t2\r\n"
            "SD of CFs\t0,30000000000000004\r\n"
            "Relative SD of CFs (%)\t12,5\r\n"
            "r2\t0,99\r\n"
            "\r\nLevel\tAmount\tArea\r\n"
            "1\t1\t12\r\n"
            "2\t2\t22\r\n");
  // An internal standard divides the amounts.
  const std::string scaled =
      StatisticsCopyText("L", s, TwoLevels(), {.internal = true, .istd_amount = 4}, '.');
  // 1 / 4 gives 0.25 and 2 / 4 gives 0.5, while the areas 12 and 22 stay undivided.
  EXPECT_NE(scaled.find("\r\n1\t0.25\t12\r\n2\t0.5\t22\r\n"), std::string::npos) << scaled;
}

class QuantDialogsTest : public ::testing::Test {
 protected:
  QuantDialogsTest() {
    ComponentEntry row;
    row.name = "Lactose";
    row.window_start = 1000;
    row.window_end = 2000;
    row.calibration = TwoLevels();
    // Points at the row in the channel's table, not at the local `row`, which ends with the
    // constructor. The add-many test tells this row from the new ones by address, so inserting
    // must not move rows already there.
    component = &InsertComponent(station.channels()[0], row);
  }

  corv::test::TempDir dir;
  QtHost host;
  FakeClock clock;
  // Built from dir, host and clock, so it is declared after them and destroyed before them.
  Station station{host, clock, StationOptions{.settings_path = dir.File("MELDRIX.INI")}};
  ComponentEntry* component = nullptr;
};

TEST_F(QuantDialogsTest, StatisticsDialogShowsAndCopiesTheFit) {
  component->calibration.fit_method = kFitLine;
  FitCurve(station.calibration(), *component, false);
  const CalibrationStats stats = ComponentStatistics(station.calibration(), *component);
  StatisticsDialog d(component->name.str(), stats, component->calibration, {});
  EXPECT_EQ(d.windowTitle(), "Calibration statistics");
  EXPECT_EQ(d.findChild<QLabel*>("levels")->text(), "2");
  EXPECT_EQ(d.findChild<QLabel*>("formula")->text(), QString::fromStdString(stats.formula));
  d.findChild<QPushButton*>("button1010")->click();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), d.copy_text());
  // A backward search from position 0 can match only at 0, which makes this a test of how the text
  // begins.
  EXPECT_EQ(d.copy_text().rfind("Component\tLactose\r\nFormula\tY=", 0), 0u);
}

TEST_F(QuantDialogsTest, TypeDialogStoresEachOfTheEightMethods) {
  CalibrationDialog calibration(station, 0, *component, PeakRef{}, -1);
  EXPECT_TRUE(calibration.findChild<QPushButton*>("button1100")->isEnabled());  // Statistics...
  EXPECT_TRUE(calibration.findChild<QPushButton*>("button1102")->isEnabled());  // Method...
  for (int method = 0; method < kFitMethodCount; ++method) {
    // Set again in each round, so a method stored by the round before cannot pass the check below.
    // In round 0, Ok must still replace the 99 by 0.
    component->calibration.fit_method = 99;  // fitted as method 0, shown so
    RecalibrationTypeDialog d(*component);
    EXPECT_TRUE(d.button(kFitAverageCf)->isChecked());
    d.button(method)->setChecked(true);
    d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(component->calibration.fit_method, method);
  }
  RecalibrationTypeDialog d(*component);
  EXPECT_TRUE(d.button(kFitMethodCount - 1)->isChecked());
  d.button(kFitPower)->setChecked(true);
  // reject drops the choice of kFitPower: the row keeps what the last round of the loop stored.
  d.reject();
  EXPECT_EQ(component->calibration.fit_method, kFitMethodCount - 1);
}

TEST_F(QuantDialogsTest, AddManyFromTheViewAddsRowsAndNumbersGoOn) {
  Channel& c = station.channels()[0];
  c.rate_hz = 10;  // 30 samples are 50 milli-minutes, 60 are 100
  std::vector<std::vector<QString>> shown;
  const auto answer = [&](std::vector<QString> typed) {
    // Runs after `answer` has returned, once the dialog's event loop is turning, so `typed` is
    // copied; `shown` lives to the end of the test and is taken by reference.
    QTimer::singleShot(0, [&shown, typed] {
      auto* d = dynamic_cast<AddComponentsDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->windowTitle(), "Add many components");
      std::vector<QString> texts;
      for (int i = 0; i < 5; ++i) texts.push_back(d->field(i)->text());
      shown.push_back(texts);
      // A null QString leaves the field's preset as it is.
      for (size_t i = 0; i < typed.size(); ++i)
        if (!typed[i].isNull()) d->field(static_cast<int>(i))->setText(typed[i]);
      d->accept();
    });
  };
  // Sample 1234 is 2.057 minutes: the first window starts at minute 2.
  answer({"3", QString(), QString(), QString(), "x"});  // "x" keeps the period
  ASSERT_TRUE(OpenViewDialog(nullptr, station, 5016, 0, -1, 1234));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0][0], "10");
  EXPECT_EQ(shown[0][2], "2.000");
  EXPECT_EQ(shown[0][3], "2.050");
  EXPECT_EQ(shown[0][4], "0.100");
  const int first = shown[0][1].toInt();
  std::vector<std::tuple<int, double, double>> rows;
  for (const ComponentEntry& r : c.components)
    if (&r != component) rows.emplace_back(r.number, r.window_start, r.window_end);
  // Starts are one period, 0.100 minutes, apart and each window is 0.050 wide: the third runs from
  // 2000 + 2 × 100 = 2200 to 2250, in thousandths of a minute.
  const std::vector<std::tuple<int, double, double>> expected{
      {first, 2000, 2050}, {first + 1, 2100, 2150}, {first + 2, 2200, 2250}};
  EXPECT_EQ(rows, expected);
  // The next use goes on numbering; Cancel adds nothing.
  QTimer::singleShot(0, [&shown] {
    auto* d = dynamic_cast<AddComponentsDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    shown.push_back({d->field(1)->text()});
    d->reject();
  });
  EXPECT_FALSE(OpenViewDialog(nullptr, station, 5016, 0, -1, 0));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1][0].toInt(), first + 3);
  // The Lactose row plus the three added; the cancelled dialog left none.
  EXPECT_EQ(c.components.size(), 4u);
}

}  // namespace
}  // namespace corv::ui
