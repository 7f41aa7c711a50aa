// The component table dialogs on the offscreen platform: the list line, the
// details and alarm dialogs reading back what was typed, and the table's
// buttons with their questions.

#include "ui/ComponentDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "core/Messages.h"
#include "platform/Clock.h"
#include "station/Station.h"
#include "tests/support/TempDir.h"
#include "ui/QtHost.h"
#include "ui/RecordDialogs.h"

namespace corv::ui {
namespace {

namespace fs = std::filesystem;

// Queues act for the dialog that the following call opens. A zero-delay timer fires only once an
// event loop runs, and a modal dialog blocks its caller in a loop of its own, so act runs while
// the dialog is up. Call this before the click that opens the dialog, and let act close it, or the
// blocked call does not return.
void OnNextDialog(std::function<void(QDialog&)> act) {
  QTimer::singleShot(0, [act = std::move(act)] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // ASSERT_NE leaves only this lambda: with no modal dialog open the test is marked failed but
    // goes on, and act has not run.
    ASSERT_NE(d, nullptr);
    act(*d);
  });
}

// The expected lines fix the layout: the number right-aligned in three places with its marker,
// then tab-separated the name in 14, both window ends in 8 and the file name right-aligned in 14.
TEST(ComponentListLineTest, MarkerWindowAndFileColumns) {
  struct Case {
    int number;
    double istd_amount;
    int istd_peak;
    const char* name;
    const char* file;
    char point;
    const char* line;
  };
  // The marker is "*" for an internal standard amount and "(3)" for an istd_peak of 3. The second
  // case also shows that the folder is dropped from the file and that the decimal point is the one
  // passed in.
  const Case cases[] = {
      {1, 0, 0, "Methane", "METHANE.CAL", '.',
       "  1\tMethane       \t   1.500\t   2.500\t   METHANE.CAL"},
      {2, 5, 0, "Ethane", "/data/x/ETHANE.CAL", ',',
       "  2*\tEthane        \t   1,500\t   2,500\t    ETHANE.CAL"},
      {12, 0, 3, "A very long component name", "", '.',
       " 12(3)\tA very long co\t   1.500\t   2.500\t              "},
      // Cut on whole characters: five 3-byte characters do not fit in 14.
      {1, 0, 0, "甲烷甲烷甲", "", '.', "  1\t甲烷甲烷  \t   1.500\t   2.500\t              "},
  };
  for (const Case& c : cases) {
    ComponentEntry row;
    row.number = c.number;
    row.istd_amount = c.istd_amount;
    row.istd_peak = c.istd_peak;
    row.name = c.name;
    row.calibration_file = c.file;
    // Window ends are held in thousandths of a minute, so 1500 has to read 1.500.
    row.window_start = 1500;
    row.window_end = 2500;
    EXPECT_EQ(ComponentListLine(row, c.point), c.line) << c.name;
  }
}

TEST(ComponentDialogTest, ShowsEveryFieldAndKeepsWhatDoesNotRead) {
  ComponentEntry row;
  row.number = 4;
  row.name = "Butane";
  row.window_start = 7000;
  row.window_end = 8000;
  row.expected = 7504;  // shown with two decimals of a minute
  row.istd_amount = 2.5;
  row.units = "ppm";
  row.istd_peak = 1;
  row.ref_peak = 2;
  row.peak_rule = kTotalOfPeaks;
  row.measure_by = kMeasureHeight;
  row.multiplier = 1.25;
  row.area_alarm = 1;
  row.area_high = 99;
  ComponentDialog d(row, {}, ',');
  EXPECT_EQ(d.windowTitle(), "Component details");
  // Each pair is a field's key and its text with the comma passed above: 7504 / 1000 = 7.504 shows
  // as 7,50, the amount takes three decimals and the multiplier eight.
  const std::pair<const char*, const char*> shown[] = {
      {"number", "4"},      {"name", "Butane"},          {"start", "7,00"}, {"end", "8,00"},
      {"expected", "7,50"}, {"istdAmount", "2,500"},     {"units", "ppm"},  {"istdPeak", "1"},
      {"refPeak", "2"},     {"multiplier", "1,25000000"}};
  for (const auto& [name, text] : shown) EXPECT_EQ(d.field(name)->text(), text) << name;
  EXPECT_EQ(d.rules()->checkedId(), kTotalOfPeaks);
  EXPECT_EQ(d.measure()->checkedId(), kMeasureHeight);

  // A start after the end is taken as typed; unreadable numbers keep the
  // row's values; texts are cut to their limits.
  d.field("start")->setText("9,5");
  // This end reads as 1000, below the start of 9500; Entry() neither swaps nor rejects the pair.
  d.field("end")->setText("1");
  d.field("number")->setText("x");
  d.field("multiplier")->setText("");
  d.field("expected")->setText("abc");
  d.field("name")->setText(QString(60, 'n'));
  d.rules()->button(kEachPeak)->setChecked(true);
  d.time_slice()->setChecked(true);
  const ComponentEntry e = d.Entry();
  EXPECT_DOUBLE_EQ(e.window_start, 9500);
  EXPECT_DOUBLE_EQ(e.window_end, 1000);
  EXPECT_EQ(e.number, 4);
  EXPECT_DOUBLE_EQ(e.multiplier, 1.25);
  // The stored 7504 comes back, not the 7500 that the rounded text 7,50 would give.
  EXPECT_DOUBLE_EQ(e.expected, 7504);
  EXPECT_EQ(e.name.str(), std::string(44, 'n'));
  EXPECT_EQ(e.peak_rule, kEachPeak);
  EXPECT_EQ(e.time_slice, 1);
  EXPECT_EQ(e.area_alarm, 1);  // fields the dialog does not show stay

  // The alarm dialog edits the same copy: OK stores, Cancel does not.
  OnNextDialog([](QDialog& a) {
    // The cast is unchecked and holds because alarms_button opens an AlarmDialog.
    auto& alarm = static_cast<AlarmDialog&>(a);
    // The index picks the quantity, as the checks show: 0 is the measured one, 1 the area, 2 the
    // signal.
    alarm.high(1)->setText("abc");
    alarm.low(2)->setText("-1,5");
    alarm.alarm(2)->setChecked(true);
    alarm.relay()->setChecked(true);
    alarm.relay_letter()->setCurrentIndex(3);
    alarm.command_text()->setText("notify-send alarm now");
    alarm.check_during_run()->setChecked(false);
    a.accept();
  });
  // The click returns only after the queued lambda has accepted the alarm dialog, so the next
  // Entry() already has its values.
  d.alarms_button()->click();
  const ComponentEntry f = d.Entry();
  // "abc" does not read as a number, so the limit set in the row stays.
  EXPECT_DOUBLE_EQ(f.area_high, 99);
  EXPECT_EQ(f.signal_alarm, 1);
  EXPECT_DOUBLE_EQ(f.signal_low, -1.5);
  EXPECT_EQ(f.alarm_relay, 1);
  EXPECT_EQ(f.alarm_relay_number, 3);
  EXPECT_EQ(f.alarm_command_text.str(), "notify-send alarm no");  // 20 characters
  EXPECT_EQ(f.check_during_run, 0);
  OnNextDialog([](QDialog& a) {
    static_cast<AlarmDialog&>(a).alarm(0)->setChecked(true);
    a.reject();
  });
  d.alarms_button()->click();
  EXPECT_EQ(d.Entry().measure_alarm, 0);
}

// Runs the components dialog against a real Station in a temporary folder. Questions are answered
// Yes and notices Ok, both leaving their text in said; file requests are answered with next_file
// and noted in titles.
class ComponentsDialogTest : public ::testing::Test {
 protected:
  ComponentsDialogTest() {
    host.intercept_question = [this](const Question& q) -> std::optional<Answer> {
      said.push_back(q.text);
      return Answer::Yes;
    };
    host.intercept_notice = [this](const std::string& text, int) -> std::optional<Answer> {
      said.push_back(text);
      return Answer::Ok;
    };
    RecordFileAsker() = [this](QWidget*, const FileRequest& r) {
      titles.push_back(r.title + "|" + r.filter);
      return next_file;
    };
    station.method().overall.data_file_path = dir.path();
  }
  // RecordFileAsker() outlives the test object while its lambda captures this, so it must be
  // emptied before the fixture goes.
  ~ComponentsDialogTest() override { RecordFileAsker() = nullptr; }

  corv::test::TempDir dir;
  QtHost host;
  FakeClock clock;
  // Declared after dir, host and clock because it uses all three; members are destroyed in reverse
  // order, so the station goes before them.
  Station station{host, clock, StationOptions{.settings_path = dir.File("MELDRIX.INI")}};
  std::vector<std::string> said;
  std::vector<std::string> titles;
  std::string next_file;
};

// One dialog goes through the whole sequence, and each step starts from the table the step before
// left.
TEST_F(ComponentsDialogTest, ButtonsLoadSaveAndAskAsTheTableNeeds) {
  for (const char* f : {"DEMO1.CPT", "METHANE.CAL", "ETHANE.CAL", "PROPANE.CAL", "BUTANE.CAL"})
    fs::copy_file(fs::path(CORV_SOURCE_DIR) / "demo" / f, dir.File(f));
  // The dialog takes a channel index from 0 while its title counts from 1.
  ComponentsDialog d(station, 1);
  EXPECT_EQ(d.windowTitle(), "Channel 2 components");
  // On an empty table Change and Remove give the same notice, hence two equal texts.
  d.Change();
  d.Remove();
  EXPECT_EQ(said, std::vector<std::string>(2, "Nothing to select"));

  next_file = dir.File("DEMO1.CPT");
  d.Load();
  EXPECT_EQ(titles.back(), "Load component file|Component files(*.CPT)");
  // This is the station's own channel, so the checks see each edit without the dialog being closed
  // or accepted.
  Channel& c = station.channels()[1];
  ASSERT_EQ(c.components.size(), 4u);
  EXPECT_EQ(c.component_file.str(), "DEMO1.CPT");
  EXPECT_FALSE(c.components.front().calibration.curve.empty());
  ASSERT_EQ(d.list()->topLevelItemCount(), 4);
  EXPECT_EQ(d.list()->topLevelItem(0)->text(1), "Methane       ");

  said.clear();
  // Rows exist but none is selected, which has a different notice from the empty table's.
  d.list()->clearSelection();
  d.Remove();
  EXPECT_EQ(said, std::vector<std::string>{"You must select a component before doing this"});
  d.list()->setCurrentItem(d.list()->topLevelItem(1));
  d.Remove();  // without asking
  EXPECT_EQ(c.components.size(), 3u);
  EXPECT_EQ(c.components.begin()->name.str(), "Methane");
  EXPECT_EQ(std::next(c.components.begin())->name.str(), "Propane");

  // Add inserts by window start.
  OnNextDialog([](QDialog& a) {
    auto& e = static_cast<ComponentDialog&>(a);
    e.field("name")->setText("Early");
    e.field("start")->setText("0.1");
    e.field("end")->setText("0.12");
    a.accept();
  });
  d.Add();
  ASSERT_EQ(c.components.size(), 4u);
  EXPECT_EQ(c.components.front().name.str(), "Early");
  EXPECT_EQ(c.components.front().multiplier, 1.0);
  EXPECT_EQ(c.components.front().check_during_run, 1);

  next_file = dir.File("NEW.CPT");
  d.Save();
  EXPECT_EQ(titles.back(), "Save component file|Component files(*.CPT)");
  EXPECT_EQ(c.component_file.str(), "NEW.CPT");
  EXPECT_TRUE(fs::exists(dir.File("NEW.CPT")));

  said.clear();
  d.Clear();
  EXPECT_EQ(said, std::vector<std::string>{"Sure you want to clear components?"});
  EXPECT_TRUE(c.components.empty());
  EXPECT_EQ(c.component_file.str(), "");
  EXPECT_TRUE(d.changed());
}

}  // namespace
}  // namespace corv::ui
