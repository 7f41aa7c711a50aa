// The results window and its format dialog on the offscreen platform: the
// table against the shared cells and totals, the widths, the filters and
// weights, the "/DDE" marker, Save with Shift, the command that opens and
// closes it, and the format dialog's lists and decimals.

#include "ui/ResultsWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "integration/Reintegrate.h"
#include "method/SettingsFile.h"
#include "method/SettingsKeys.h"
#include "platform/Clock.h"
#include "postrun/ResultsTable.h"
#include "quant/CalibrationLevels.h"
#include "quant/CalibrationRecalibrate.h"
#include "quant/ResultColumn.h"
#include "station/Station.h"
#include "tests/support/TempDir.h"
#include "tests/ui/RunningPeaks.h"
#include "tests/ui/UiFixture.h"
#include "ui/CalibrationDialog.h"
#include "ui/ChromatogramViewWidget.h"
#include "ui/FormatDialog.h"
#include "ui/MainWindow.h"
#include "ui/QtHost.h"
#include "ui/ResultsCommands.h"
#include "ui/ViewDialogs.h"

namespace corv::ui {
namespace {

using corv::test::ReadFileBytes;
using corv::test::TempDir;
using corv::test::WriteFileBytes;

// One minute at 10 Hz on a flat 1 mV baseline with peaks at 0.2, 0.5 and
// 0.75 minutes; Methane's window holds the first, Propane's nothing.
void MakeRun(Station& station) {
  Channel& c = station.channels()[0];
  c.rate_index = 3;
  c.rate_hz = 10;
  c.run_length = 1000;
  c.integrate = 1;
  c.data_file = "RUN1.CHR";
  c.log_filename = "CH1.LOG";
  // 600 samples at 10 Hz make the one minute, and the level of 1000 is the 1 mV baseline, so
  // sample values are in microvolts.
  c.samples.assign(600, 1000);
  // The apex is a sample index: 120 of 600 is 0.2 minutes, 300 is 0.5 and 450 is 0.75. Each peak
  // adds to 81 samples, here 80 to 160, 260 to 340 and 410 to 490, so they neither overlap nor
  // leave the vector; nothing checks an apex nearer than 40 samples to either end. The divisor 72
  // gives a standard deviation of 6 samples, and 40 samples out the height truncates to zero, so a
  // peak joins the baseline without a step.
  for (const auto& [apex, height] : {std::pair{120, 150000}, {300, 80000}, {450, 100000}})
    for (int i = -40; i <= 40; ++i)
      c.samples[static_cast<size_t>(apex + i)] +=
          static_cast<int32_t>(height * std::exp(-i * i / 72.0));
  // Both counts are set by hand to the length given to the vector above; change them together.
  c.capacity = c.sample_count = 600;
  // Windows are in thousandths of a minute, like the run length of 1000. The first peak at 0.2
  // minutes is 200, inside 150 to 250, while 900 to 950 lies after the last peak at 750.
  for (const auto& [name, start, end] : {std::tuple{"Methane", 150, 250}, {"Propane", 900, 950}}) {
    ComponentEntry& e = c.components.emplace_back();
    e.name = name;
    // Counted after the entry was added, so numbers start at 1: Methane is 1, Propane 2.
    e.number = static_cast<int>(c.components.size());
    e.window_start = start;
    e.window_end = end;
  }
  ReportSettings& report = station.method().reports[0];
  // The order here is the column order of the table. The tests below address cells by it: 0 is the
  // component, 2 the area, 3 the area percent and 4 the capacity factor.
  report.report_fields = {kColComponent, kColRetention, kColArea, kColAreaPercent, kColCapFactor};
  // Gives Propane a line although no peak falls in its window, so the table has four rows rather
  // than three.
  report.undetected_components = 1;
  // Comes last because it works from the samples and the component windows filled in above.
  Reintegrate(station.channels(), 0, station.integration());
}

// Gives each test its own folder, station and finished run on channel 0. The window is left to the
// test body, so a test can change the report settings or hooks before the window first reads them.
class ResultsWindowTest : public ::testing::Test {
 protected:
  ResultsWindowTest()
      : station{host, clock, StationOptions{.settings_path = dir.File("MELDRIX.INI")}} {
    station.method().overall.data_file_path = dir.path();
    MakeRun(station);
  }
  // The hooks outlive the test, and the tests store lambdas that refer to their own local
  // variables. Clearing them keeps a later test from calling into a finished one.
  ~ResultsWindowTest() override { ResultsHooks() = {}; }

  // Reads the texts of one table line, the totals line included. The line must exist, because
  // topLevelItem() returns null past the end and the result is used unchecked.
  QStringList Line(const ResultsWindow& w, int line) const {
    QStringList cells;
    const QTreeWidgetItem* item = w.table()->topLevelItem(line);
    for (int i = 0; i < w.table()->columnCount(); ++i) cells << item->text(i);
    return cells;
  }

  // The order of these members matters: the station is built from the folder, host and clock, so
  // they must be declared before it. It is also destroyed before them.
  TempDir dir;
  QtHost host;
  FakeClock clock;
  Station station;
};

TEST_F(ResultsWindowTest, TableShowsTheSharedCellsAndTheTotalsLine) {
  // In thousandths of a minute: the peak at 200 comes before 400, which makes its capacity factor
  // negative for the sign check below.
  station.channels()[0].unretained = 400;  // the first peak comes earlier
  ResultsWindow w(station, nullptr);
  const ResultsContext& ctx = station.results();
  const std::vector<TableColumn> columns = TableColumns(ctx, 0);
  ASSERT_EQ(w.rows().size(), 4u);  // three peaks and Propane
  ASSERT_EQ(w.table()->topLevelItemCount(), 5);
  ASSERT_EQ(w.table()->columnCount(), 5);
  // Row r of the window is line r of the table. The expected text is built by the shared cell
  // function with each column's own decimals, so the window must not format anything differently.
  for (size_t r = 0; r < w.rows().size(); ++r)
    for (size_t i = 0; i < columns.size(); ++i)
      EXPECT_EQ(Line(w, static_cast<int>(r))[static_cast<int>(i)].toStdString(),
                TableCell(ctx, columns[i].number, w.rows()[r], station.channels()[0],
                          columns[i].decimals));
  EXPECT_EQ(Line(w, 0)[0], "Methane");
  EXPECT_TRUE(Line(w, 0)[4].startsWith("-"));  // a signed column keeps its sign
  EXPECT_EQ(Line(w, 3)[0], "Propane");
  // The area cell is compared with itself here, just to fill its place; its value is checked on
  // the next line. The other cells are fixed: only the area percent has a total, and the label
  // columns stay blank.
  EXPECT_EQ(Line(w, 4), (QStringList{"", "", Line(w, 4)[2], "100.0000", ""}));
  EXPECT_EQ(Line(w, 4)[2].toStdString(), TotalCell(ctx, 0, kColArea, w.rows(), 4));
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  EXPECT_EQ(w.table()->topLevelItem(0)->textAlignment(2), static_cast<int>(right));
  // Only the right-align bit is tested, so the component column may have any other alignment.
  EXPECT_EQ(w.table()->topLevelItem(0)->textAlignment(0) & Qt::AlignRight, 0);
}

TEST_F(ResultsWindowTest, NoColumnsLeaveTheTotalsLineOnly) {
  station.method().reports[0].report_fields.clear();
  ResultsWindow w(station, nullptr);
  EXPECT_EQ(w.table()->columnCount(), 0);
  // The count is held to the window's own rows plus one, so the totals line must be present even
  // when there is no column to show it in.
  EXPECT_EQ(w.table()->topLevelItemCount(), static_cast<int>(w.rows().size()) + 1);
}

TEST_F(ResultsWindowTest, LongHeadingWidensItsColumnByTheLetterA) {
  ReportSettings& report = station.method().reports[0];
  report.column_titles[kColArea] = "Peak area in microvolt seconds";
  ResultsWindow w(station, nullptr);
  const int a = w.table()->fontMetrics().horizontalAdvance('A');
  EXPECT_EQ(w.table()->headerItem()->text(2), "Peak area in microvolt seconds");
  // Retention keeps its own width: the long heading makes the difference.
  const int retention = TableColumns(station.results(), 0)[1].width;
  // The heading has 30 characters and its column is expected to be 31 letters wide, one to spare.
  // Subtracting the retention column cancels any padding that both columns share. With a retention
  // width of 10, for example, the difference would be 21 letters.
  EXPECT_EQ(w.table()->columnWidth(2) - w.table()->columnWidth(1), (31 - retention) * a);
}

TEST_F(ResultsWindowTest, FiltersAreStoredAndRowsFollowThem) {
  ResultsWindow w(station, nullptr);
  // Four rows become two: Methane, and Propane, which is a known component even without a peak.
  w.recognized()->click();  // the two unknown peaks go
  EXPECT_EQ(station.method().reports[0].recognized_only, 1);
  EXPECT_EQ(w.rows().size(), 2u);
  // The setting started at 1, so this click turns the filter off and only Methane is left.
  w.undetected()->click();  // and Propane
  EXPECT_EQ(w.rows().size(), 1u);
  // Another channel: the old one keeps its filters, the new one shows its own.
  station.method().reports[1].recognized_only = 0;
  w.channel_list()->setCurrentIndex(1);
  EXPECT_EQ(station.method().overall.print_channel, 1);
  EXPECT_FALSE(w.recognized()->isChecked());
  EXPECT_EQ(station.method().reports[0].undetected_components, 0);
  w.recognized()->click();
  w.CloseWindow();
  EXPECT_EQ(station.method().reports[1].recognized_only, 1);
  // Channel 1 was given neither samples nor components, so it has no rows. The window is a local
  // variable, so it can still be asked after it was closed.
  EXPECT_TRUE(w.rows().empty());
}

TEST_F(ResultsWindowTest, WeightsAreTakenWhenTheirBoxLosesTheFocus) {
  Channel& c = station.channels()[0];
  ResultsWindow w(station, nullptr);
  EXPECT_EQ(w.sample_weight()->text(), "1.000");
  struct Case {
    const char* typed;
    double weight;
  };
  // The cases build on each other in one window. "abc" holds no number, so the 2.5 of the case
  // before stays; in the last one the leading blanks and the trailing unit are ignored.
  const Case cases[] = {{"2.5", 2.5}, {"abc", 2.5}, {"  0.25 g", 0.25}};
  for (const Case& k : cases) {
    w.sample_weight()->setText(k.typed);
    // The window is never shown, so no real focus change would occur. The event is sent directly,
    // and sendEvent() returns only after it was handled, so the weight can be checked right away.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(w.sample_weight(), &out);
    EXPECT_EQ(c.sample_weight, k.weight) << k.typed;
  }
}

TEST(DdeMarkerTest, MarkerIsAddedOnceAndTakenOff) {
  struct Case {
    const char* text;
    bool advise;
    const char* marked;
  };
  // Both directions can be repeated: marking a marked text or unmarking a plain one leaves it as
  // it is.
  const Case cases[] = {{"&Update", true, "&Update/DDE"},
                        {"&Update/DDE", true, "&Update/DDE"},
                        {"&Update/DDE", false, "&Update"},
                        {"&Update", false, "&Update"}};
  for (const Case& k : cases) EXPECT_EQ(DdeMarked(k.text, k.advise), k.marked) << k.text;
}

TEST_F(ResultsWindowTest, UpdateButtonCarriesTheDdeMarkerWhileAClientAdvises) {
  bool advising = true;
  int updates = 0;
  ResultsHooks().any_advise = [&] { return advising; };
  ResultsHooks().update_dde = [&](int) { ++updates; };
  ResultsWindow w(station, nullptr);
  QPushButton* update = w.button(results_id::kUpdate);
  // The marker is there from the start, because a client already advises when the window is built.
  EXPECT_EQ(update->text(), "&Update/DDE");
  w.RunButton(results_id::kUpdate);
  w.UpdateDdeMarker(true);
  EXPECT_EQ(update->text(), "&Update/DDE");
  EXPECT_EQ(updates, 1);
  advising = false;
  // Pressing Update asks the hook again, so the marker disappears once no client advises, without
  // a call to UpdateDdeMarker().
  w.RunButton(results_id::kUpdate);
  EXPECT_EQ(update->text(), "&Update");
}

TEST_F(ResultsWindowTest, ShiftSaveWritesTheUnattendedForm) {
  std::string chosen = dir.File("A.RES");
  // Stands in for the file dialog. It holds the chosen name by reference, so changing that
  // variable below sends the second save to another file. The proposed name is the data file's,
  // RUN1.CHR, with the extension RES.
  ResultsHooks().ask_results_file = [&](const ResultsFileRequest& r) {
    EXPECT_EQ(r.proposed, "RUN1.RES");
    return chosen;
  };
  ResultsWindow w(station, nullptr);
  w.RunButton(results_id::kSave, Qt::NoModifier);
  EXPECT_EQ(ReadFileBytes(dir.File("A.RES")).find("<PEAKS>"), std::string::npos);
  chosen = dir.File("B.RES");
  w.RunButton(results_id::kSave, Qt::ShiftModifier);
  // The section heading must stand on a line of its own, with exactly these line-end bytes around
  // it, which is why the raw file is searched.
  EXPECT_NE(ReadFileBytes(dir.File("B.RES")).find("\r\r\n<PEAKS>\r\r\n"), std::string::npos);
  // Saving in the unattended form must not leave the host itself switched to unattended.
  EXPECT_FALSE(host.unattended());
}

TEST_F(ResultsWindowTest, CopyPutsTheTableAndTheLogOnTheClipboard) {
  std::vector<std::pair<int, int>> links;
  ResultsHooks().copy_link = [&](int channel, int mode) { links.emplace_back(channel, mode); };
  ResultsWindow w(station, nullptr);
  w.RunButton(results_id::kCopy);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
            ResultsTableText(station.results(), 0, w.rows(), 10));
  // Puts a line in the log first, so that the copy after it has something to take.
  w.RunButton(results_id::kAddToLog);
  w.RunButton(results_id::kCopyLog);
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("RUN1.CHR\t"));
  // Each copy offers a link for channel 0, with mode 0 for the table and mode 1 for the log.
  // Adding to the log offers none.
  EXPECT_EQ(links, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}}));
}

// The ways channel 1's peak records are freed and made again while the
// window shows them: round 0 and round 1 rebuild them twice in a row.
struct Rebuild {
  const char* name;
  std::function<void(test::RunningStation&, int round)> run;
  // Whether Methane still exists after round 1; it decides which outcome the test expects from
  // Calibrate.
  bool methane_stays;
};

const Rebuild kRebuilds[] = {
    {"re-integration (Enter, the view's refresh)",
     [](test::RunningStation& f, int round) {
       // The value is 1.5 in round 0 and 2.5 in round 1, so each rebuild yields different peaks
       // and a stale one can be told from the current one.
       test::WritePeaks(f.channel(), 1.5 + round);
       Reintegrate(f.station->channels(), 0, f.station->integration());
     },
     true},
    {"the running channel's re-integration on the tick",
     [](test::RunningStation& f, int round) {
       test::WritePeaks(f.channel(), 1.5 + round);
       test::TickReintegration(*f.station, f.clock);
     },
     true},
    {"a component deleted from the view",
     [](test::RunningStation& f, int round) {
       ChromatogramViewWidget view(*f.station, f.host);
       // Propane goes first, so Methane is still there to be selected between the rounds; round 1
       // then deletes the selected component itself.
       view.RunPopupItem(5002, {0, f.Component(round == 0 ? "Propane" : "Methane"), 0, 0});
     },
     false},
};

// Accepts the level dialog at its preset level and takes the peak in the
// calibration dialog; any other box is refused and counted.
class CalibrationAnswers {
 public:
  explicit CalibrationAnswers(std::function<void()> inside_level = {})
      : driver_([this, inside_level](QDialog& d) {
          if (auto* level = dynamic_cast<RecalibrationLevelDialog*>(&d)) {
            ++levels;
            // Runs while the level dialog is still open, which lets a test change the peaks
            // between the two dialogs.
            if (inside_level) inside_level();
            level->accept();
            return false;
          }
          if (auto* calibration = dynamic_cast<CalibrationDialog*>(&d)) {
            ++calibrations;
            // repaint() draws at once instead of queueing, so the graph is really drawn from the
            // current records before the dialog is accepted.
            calibration->graph()->repaint();
            if (calibration->accept_new()->isEnabled()) calibration->accept_new()->click();
            calibration->accept();
            return true;
          }
          // An unexpected box is closed so that it cannot block the test, and the count lets the
          // test fail on it.
          ++others;
          d.reject();
          return false;
        }) {}

  int levels = 0, calibrations = 0, others = 0;

 private:
  // Declared after the counters, so they are initialized before the driver can call the lambda
  // that changes them, and outlive it.
  test::ModalDriver driver_;
};

TEST(ResultsRebuildTest, CopyAndCalibrateUseThePeaksOfNowAfterEveryRebuild) {
  for (const Rebuild& k : kRebuilds) {
    SCOPED_TRACE(k.name);
    test::RunningStation f;
    ASSERT_TRUE(f.started);
    Channel& c = f.channel();
    ResultsWindow w(*f.station, nullptr);
    // Kept as a number, not as a record, because the record is freed by the rebuild that follows.
    const double before = PeakResponse(*FirstValuedRecord(c, *f.Component("Methane")));

    k.run(f, 0);
    w.RunButton(results_id::kCopy);
    const ResultsContext& ctx = f.station->results();
    // Taken after the copy and straight from the station, so it shows what the window should have
    // copied, not what it held before the rebuild.
    const std::vector<ResultRow> now = TableRows(ctx, 0);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), ResultsTableText(ctx, 0, now, 10));
    EXPECT_EQ(w.table()->topLevelItemCount(), static_cast<int>(now.size()) + 1);

    // The selection is made between the rounds, so round 1 replaces the very records behind the
    // selected line.
    w.table()->setCurrentItem(w.table()->topLevelItem(0));
    ASSERT_EQ(w.table()->topLevelItem(0)->text(0), "Methane");
    k.run(f, 1);
    CalibrationAnswers answers;
    w.RunButton(results_id::kCalibrate);
    EXPECT_EQ(answers.others, 0);
    if (k.methane_stays) {
      // The peak of now, selected again, is the one calibrated.
      EXPECT_EQ(answers.calibrations, 1);
      const ComponentEntry& methane = *f.Component("Methane");
      const double response = PeakResponse(*FirstValuedRecord(c, methane));
      // Guards the check below: if the response had not changed, calibrating with the old peak
      // would pass too.
      EXPECT_NE(response, before);
      EXPECT_DOUBLE_EQ(methane.calibration.levels[0].response, response);
    } else {
      // The selected row's component is gone: the table is refreshed, and
      // nothing is calibrated.
      EXPECT_EQ(answers.levels + answers.calibrations, 0);
      EXPECT_EQ(f.Component("Methane"), nullptr);
      EXPECT_NE(w.table()->topLevelItem(0)->text(0), "Methane");
    }
  }
}

TEST(ResultsRebuildTest, RunReintegratedWhileTheLevelDialogIsOpen) {
  test::RunningStation f;
  ASSERT_TRUE(f.started);
  Channel& c = f.channel();
  ResultsWindow w(*f.station, nullptr);
  w.table()->setCurrentItem(w.table()->topLevelItem(0));
  // The peaks are replaced after Calibrate has started but before the calibration dialog opens, so
  // a record found at the start would be gone by then.
  CalibrationAnswers answers([&f] {
    test::WritePeaks(f.channel(), 3.0);
    test::TickReintegration(*f.station, f.clock);
  });
  w.RunButton(results_id::kCalibrate);
  ASSERT_EQ(answers.calibrations, 1);
  const ComponentEntry& methane = *f.Component("Methane");
  EXPECT_DOUBLE_EQ(methane.calibration.levels[0].response,
                   PeakResponse(*FirstValuedRecord(c, methane)));
}

TEST(ResultsCommandTest, CommandOpensAndClosesTheWindowAndTicksItsItem) {
  test::DesktopFixture f;
  ASSERT_TRUE(f.program->Start());
  MainWindow& w = *f.program->window();
  Station& s = f.program->station();
  QAction* item = w.action(kResultsCommand);
  ASSERT_NE(item, nullptr);
  w.RunCommand(kResultsCommand, Qt::NoModifier);
  // The open window is looked up again for each use instead of being kept in a pointer, because
  // closing it ends its life as the open window.
  ASSERT_NE(OpenResultsWindow(), nullptr);
  EXPECT_TRUE(item->isChecked());
  EXPECT_TRUE(s.postrun().hooks.results_window_open());
  // Called twice on purpose: the marker must still appear once.
  UpdateDdeMarker(true);
  UpdateDdeMarker(true);
  EXPECT_EQ(OpenResultsWindow()->button(results_id::kUpdate)->text(), "&Update/DDE");
  UpdateDdeMarker(false);
  EXPECT_EQ(OpenResultsWindow()->button(results_id::kUpdate)->text(), "&Update");
  w.RunCommand(kResultsCommand, Qt::NoModifier);
  UpdateDdeMarker(true);  // closed: nothing to mark
  EXPECT_EQ(OpenResultsWindow(), nullptr);
  EXPECT_FALSE(item->isChecked());
  EXPECT_FALSE(s.postrun().hooks.results_window_open());
  // The view's "Results..." item opens it for the channel the caller chose.
  s.method().overall.print_channel = 1;
  EXPECT_TRUE(ViewDialogAvailable(5022));
  OpenViewDialog(w.view(), s, 5022, 1, -1);
  ASSERT_NE(OpenResultsWindow(), nullptr);
  EXPECT_EQ(OpenResultsWindow()->channel(), 1);
  EXPECT_TRUE(item->isChecked());
  // Close does what the command does.
  OpenResultsWindow()->button(results_id::kClose)->click();
  EXPECT_EQ(OpenResultsWindow(), nullptr);
  EXPECT_FALSE(item->isChecked());
}

TEST(FormatListNameTest, NamesAndTheirColumns) {
  ReportSettings report;
  report.column_titles[kColArea] = "Peak area";
  struct Case {
    int column;
    const char* name;
  };
  const Case cases[] = {
      {kColArea, "Area[Peak area]"}, {kColRetention, "Retention"}, {kColLabName, "Lab name *"}};
  // Each name is read back as well: a title of the user's own stands in brackets behind the
  // standard name and must not hinder finding the column.
  for (const Case& k : cases) {
    EXPECT_EQ(FormatListName(report, k.column), k.name);
    EXPECT_EQ(ColumnOfListName(k.name), k.column) << k.name;
  }
  EXPECT_EQ(ColumnOfListName("No such column"), 0);
  // "Area %" begins with the name of another column, so a match on the beginning alone would give
  // the wrong one.
  EXPECT_EQ(ColumnOfListName("Area %"), kColAreaPercent);
}

TEST(FormatDialogTest, DecimalsOfZeroToNineTakeEffectAtOnceEvenOnCancel) {
  ReportSettings report;
  report.report_fields = {kColComponent};
  std::array<ReportSettings, kChannelCount> all{};
  // Without a settings file this fills in the default decimals, 4 for the area. Only the decimals
  // are copied, so the report keeps its single column.
  LoadReportPrecision(all, nullptr);
  report.decimals = all[0].decimals;
  FormatDialog d(report, FormatDialog::Variant::Results);
  d.available()->setCurrentRow(kColArea);
  EXPECT_TRUE(d.decimals()->isEnabled());
  EXPECT_EQ(d.decimals()->text(), "4");
  d.decimals()->setText("12");
  // 12 lies outside 0 to 9, so the stored value stays at 4.
  EXPECT_EQ(report.decimals[kColArea], 4);
  d.decimals()->setText("2");
  EXPECT_EQ(report.decimals[kColArea], 2);
  d.available()->setCurrentRow(kColComponent);
  EXPECT_FALSE(d.decimals()->isEnabled());
  d.available()->setCurrentRow(kColLabName);
  EXPECT_FALSE(d.override_name()->isEnabled());
  // Cancel leaves the column list alone but does not bring back the decimals, which were stored
  // while typing.
  d.reject();
  EXPECT_EQ(report.decimals[kColArea], 2);
  EXPECT_EQ(report.report_fields, (FieldList{kColComponent}));
}

TEST(FormatDialogTest, ListsMoveColumnsAroundTheEndMarkerAndOkReadsThemBack) {
  ReportSettings report;
  report.report_fields = {kColComponent, kColArea};
  FormatDialog d(report, FormatDialog::Variant::Results);
  QListWidget* selected = d.selected();
  ASSERT_EQ(selected->count(), 3);
  EXPECT_EQ(selected->currentItem()->text(), "<end>");
  // ">>" puts the column before the selected entry, which stays selected.
  d.available()->setCurrentRow(kColLabName);
  // The list was Component, Area, <end> with the marker selected at row 2. Lab name takes row 2
  // and the marker moves to row 3.
  d.Add();
  EXPECT_EQ(selected->item(2)->text(), "Lab name *");
  EXPECT_EQ(selected->currentRow(), 3);
  // A title typed now names the column in both lists.
  d.available()->setCurrentRow(kColArea);
  // Sends key events, so the box sees typing by a user rather than a text set by the program.
  QTest::keyClicks(d.override_name(), "Peak area");
  EXPECT_EQ(selected->item(1)->text(), "Area[Peak area]");
  // "<<" never removes the end marker; the next entry takes the selection.
  d.Remove();
  EXPECT_EQ(selected->count(), 4);
  selected->setCurrentRow(0);
  d.Remove();
  EXPECT_EQ(selected->currentItem()->text(), "Area[Peak area]");
  d.StoreColumns();
  // Component was removed, leaving Area and Lab name; the end marker is never stored as a column.
  EXPECT_EQ(report.report_fields, (FieldList{kColArea, kColLabName}));
  EXPECT_EQ(report.column_titles[kColArea].str(), "Peak area");
}

TEST(FormatDialogTest, SelectedListHoldsFiftyEntriesWithTheMarker) {
  ReportSettings report;
  FormatDialog d(report, FormatDialog::Variant::Results);
  d.available()->setCurrentRow(kColArea);
  for (int i = 0; i < 60; ++i) d.Add();
  // The marker counts as an entry, so 49 columns fit and the other 11 calls change nothing. The
  // same column may be added repeatedly.
  EXPECT_EQ(d.selected()->count(), 50);
  d.StoreColumns();
  EXPECT_EQ(report.report_fields.size(), kFieldListMax);
}

TEST(FormatDialogTest, ReportVariantStoresItsBoxesOnOk) {
  ReportSettings report;
  FormatDialog d(report, FormatDialog::Variant::Report);
  EXPECT_EQ(d.windowTitle(), "Report format");
  ASSERT_NE(d.report_box(3), nullptr);
  d.report_box(1)->setChecked(true);
  d.report_box(3)->setChecked(true);
  // Queued before Edit() because that call does not return until the dialog closes; the timer
  // fires once its event loop runs.
  QTimer::singleShot(0, &d, [&d] { d.accept(); });
  EXPECT_TRUE(d.Edit(nullptr, 0));
  EXPECT_EQ(report.printed_peaks_only, 1);
  EXPECT_EQ(report.report_new_page, 1);
  EXPECT_EQ(report.recognized_only, 0);
  FormatDialog plain(report, FormatDialog::Variant::Results);
  // The results variant has no such boxes, so callers must expect null.
  EXPECT_EQ(plain.report_box(0), nullptr);
}

TEST(FormatDialogTest, OkWritesChangedDecimalsToTheSettingsFile) {
  TempDir dir;
  SettingsFile settings(dir.File("MELDRIX.INI"));
  std::array<ReportSettings, kChannelCount> all{};
  LoadReportPrecision(all, &settings);
  FormatDialog d(all[2], FormatDialog::Variant::Results);
  d.available()->setCurrentRow(kColHeight);
  d.decimals()->setText("1");
  QTimer::singleShot(0, &d, [&d] { d.accept(); });
  ASSERT_TRUE(d.Edit(&settings, 2));
  // The list index 2 is channel 3 in the key, which counts from 1. The fallback of -1 cannot be a
  // stored number of decimals, so a missing key would show.
  EXPECT_EQ(settings.ReadInt(settings::kPrecisionSection, "Height (channel 3)", -1), 1);
}

}  // namespace
}  // namespace corv::ui
