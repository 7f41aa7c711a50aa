// The dialogs that edit a channel's method records, on the offscreen
// platform: each shows the channel's values and stores what the user typed,
// the event table asks before it overwrites manual integration, and a method
// edited in these dialogs and saved loads back with the same values.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "core/Messages.h"
#include "method/ControlFile.h"
#include "method/EventTable.h"
#include "method/Program.h"
#include "platform/Clock.h"
#include "station/Station.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiFixture.h"
#include "ui/Commands.h"
#include "ui/CommentsDialog.h"
#include "ui/EventDialogs.h"
#include "ui/IntegrationDialog.h"
#include "ui/PostrunDialog.h"
#include "ui/ProgramDialogs.h"
#include "ui/QtHost.h"
#include "ui/RecordCommands.h"
#include "ui/RecordDialogs.h"
#include "ui/RecordTexts.h"
#include "ui/UiTexts.h"
#include "ui/ValueFields.h"

namespace corv::ui {
namespace {

// Runs `act` on the modal dialog that opens next; `act` must close it.
void OnNextDialog(std::function<void(QDialog&)> act) {
  // A zero timer fires when an event loop next runs, which is the loop of the modal dialog; so
  // this must be called before the code that opens it. `act` is moved into the closure because
  // this function has returned by then. If no dialog opens, the timer stays queued for a later
  // event loop.
  QTimer::singleShot(0, [act = std::move(act)] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Returns from the lambda alone: the failure is recorded, but the test body goes on.
    ASSERT_NE(d, nullptr);
    act(*d);
  });
}

// Finds a child widget by type and object name. A missing one is recorded as a failure with its
// name, yet the test goes on with null, so a caller that uses the result directly stops there.
template <typename W>
W* Child(QWidget& parent, const char* name) {
  W* w = parent.findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// setText does not emit textEdited, so handlers that follow the user's typing stay quiet; tests
// that need them emit the signal themselves.
void SetText(QWidget& parent, const char* name, const QString& text) {
  if (auto* f = Child<QLineEdit>(parent, name)) f->setText(text);
}

// A station in a temporary directory whose questions, notices and file requests are answered by
// the test instead of by windows. The test sets `answer` and `next_file` before an action and
// looks at `questions` and `requests` after it.
class RecordDialogsTest : public ::testing::Test {
 protected:
  RecordDialogsTest() {
    // Questions and notices are logged in the same list, in the order they come. A question gets
    // the current `answer`; a notice gets Ok whatever `answer` holds. Without these hooks a
    // message box could wait for a user who is not there.
    host.intercept_question = [this](const Question& q) -> std::optional<Answer> {
      questions.push_back(q.text);
      return answer;
    };
    host.intercept_notice = [this](const std::string& text, int) -> std::optional<Answer> {
      questions.push_back(text);
      return Answer::Ok;
    };
    // A hook shared by the whole process, not a member of the station: it records what was asked
    // and hands back `next_file`.
    RecordFileAsker() = [this](QWidget*, const FileRequest& r) {
      requests.push_back(r);
      return next_file;
    };
    station.method().overall.data_file_path = dir.path();
  }
  // The hook captures `this` and would outlive the fixture, so it is cleared before the next test
  // can call into a destroyed object.
  ~RecordDialogsTest() override { RecordFileAsker() = nullptr; }

  // Counts from 0, while the window titles count from 1: channel(2) is "Channel 3".
  Channel& channel(int k = 0) { return station.channels()[k]; }
  // Hands over the texts logged so far and empties the log, so each check sees just what was asked
  // since the one before. The clear is needed because a moved-from vector has no specified
  // content.
  std::vector<std::string> Questions() {
    auto q = std::move(questions);
    questions.clear();
    return q;
  }

  corv::test::TempDir dir;
  QtHost host;
  FakeClock clock;
  // Uses dir, host and clock in its initializer, so these must be declared before it.
  Station station{host, clock, StationOptions{.settings_path = dir.File("MELDRIX.INI")}};
  std::vector<std::string> questions;
  std::vector<FileRequest> requests;
  std::string next_file;
  Answer answer = Answer::Yes;
};

TEST(ValueFieldsTest, MinutesRoundHalfAwayFromZeroAndNumbersUseTheUsersSeparator) {
  // Minutes become whole thousandths: 0.0005 is half a thousandth and goes to 1, its negative to
  // -1. A value too large for the type, such as 1e12, is held at INT32_MAX instead of overflowing.
  const std::pair<double, int32_t> minutes[] = {{0.0004, 0},    {0.0005, 1}, {-0.0005, -1},
                                                {1.2345, 1235}, {2.5, 2500}, {1e12, INT32_MAX}};
  for (const auto& [in, mm] : minutes) EXPECT_EQ(MinutesToMm(in), mm) << in;
  // Plain rounding of that product would give 28, so RoundScaled has to make up for the binary
  // error.
  EXPECT_EQ(RoundScaled(0.285, 100.0), 29);  // 28.4999... in binary

  EXPECT_EQ(FieldText(1.5, 3, ','), "1,500");
  // Just a point with a digit on both sides is replaced; "x.y", "2." and ".3" stay.
  EXPECT_EQ(WithDecimalPoint("v1.5 x.y 2. .3", ','), "v1,5 x.y 2. .3");
  double v = 7;
  EXPECT_TRUE(ReadField("1,25", ',', v));
  EXPECT_DOUBLE_EQ(v, 1.25);
  EXPECT_TRUE(ReadField(" 2.5", ',', v));  // a "." still reads
  EXPECT_DOUBLE_EQ(v, 2.5);
  // Text that is no number returns false and leaves v at the value read before.
  EXPECT_FALSE(ReadField("abc", '.', v));
  EXPECT_DOUBLE_EQ(v, 2.5);
  int32_t mm = 42;
  ReadMinutes("", '.', mm);
  EXPECT_EQ(mm, 42);
}

TEST_F(RecordDialogsTest, IntegrationShowsAndStoresTheParameters) {
  Channel& c = channel(2);
  c.peak_sensitivity = 80;
  c.area_reject = 12.5;
  c.spike_channel = 0;
  // Index 4 is the box "merge5": box names count from 1, the array from 0.
  c.merge[4] = 1;
  IntegrationDialog d(c, ',', nullptr);
  EXPECT_EQ(d.windowTitle(), "Channel 3 integration");
  EXPECT_EQ(Child<QLineEdit>(d, "peak")->text(), "80,00");
  EXPECT_EQ(Child<QLineEdit>(d, "areaReject")->text(), "12,500");
  EXPECT_TRUE(Child<QCheckBox>(d, "merge5")->isChecked());
  // The channel itself is neither its spike nor a merge source.
  EXPECT_FALSE(Child<QCheckBox>(d, "merge3")->isEnabled());
  auto* spike = Child<QComboBox>(d, "spike");
  // Entry 3 is the channel itself, so the entries of this list count channels from 1, unlike the
  // index passed to channel().
  EXPECT_FALSE(qobject_cast<QStandardItemModel*>(spike->model())->item(3)->isEnabled());

  SetText(d, "peak", "150");  // held at 100
  SetText(d, "base", "abc");  // keeps 60
  SetText(d, "sampleWeight", "2,25");
  spike->setCurrentIndex(2);
  Child<QCheckBox>(d, "merge5")->setChecked(false);
  Child<QCheckBox>(d, "merge1")->setChecked(true);
  // Store takes over the typed values. One out of range is held at its limit, and one that does
  // not read leaves the old value, so a slip in one field does not spoil the rest.
  d.Store(c);
  EXPECT_DOUBLE_EQ(c.peak_sensitivity, 100);
  EXPECT_DOUBLE_EQ(c.base_sensitivity, 60);
  EXPECT_DOUBLE_EQ(c.sample_weight, 2.25);
  EXPECT_EQ(c.spike_channel, 2);
  // merge5 was switched off and merge1 on, which leaves index 0 as the single source.
  EXPECT_EQ(c.merge, (std::array<int32_t, 6>{1, 0, 0, 0, 0, 0}));
}

TEST_F(RecordDialogsTest, IntegrationEntryStoresOnlyWhenConfirmed) {
  // Queued before EditIntegration, which returns only after its dialog has closed.
  OnNextDialog([](QDialog& d) {
    SetText(d, "areaReject", "7");
    d.reject();
  });
  EXPECT_FALSE(EditIntegration(nullptr, station, 0));
  EXPECT_DOUBLE_EQ(channel().area_reject, 100);
  OnNextDialog([](QDialog& d) {
    SetText(d, "areaReject", "7");
    // Clicks the real button instead of calling accept, so its connection is tested too.
    Child<QPushButton>(d, "ok")->click();
  });
  EXPECT_TRUE(EditIntegration(nullptr, station, 0));
  EXPECT_DOUBLE_EQ(channel().area_reject, 7);
}

TEST_F(RecordDialogsTest, EventDetailsStoreTheChosenKindWithItsParameterOnly) {
  std::array<FixedText<26>, kRelayCount> names;
  names[2] = "Valve";
  EventEntry row;
  row.kind = kEventPeakSensitivity;
  row.time = 1500;
  row.value = 80;
  EventDialog d(row, names, '.', nullptr);
  EXPECT_EQ(Child<QRadioButton>(d, "relayC")->text(), "C (Valve)");
  EXPECT_EQ(Child<QLineEdit>(d, "time")->text(), "1.500");
  EXPECT_EQ(Child<QLineEdit>(d, "value")->text(), "80.00");
  // The chosen kind decides which parameter field can be edited: a sensitivity takes a value, not
  // a command.
  EXPECT_TRUE(Child<QLineEdit>(d, "value")->isEnabled());
  EXPECT_FALSE(Child<QLineEdit>(d, "command")->isEnabled());

  SetText(d, "value", "x");  // keeps 80
  SetText(d, "time", "0.0005");
  EventEntry e = d.Entry();
  EXPECT_EQ(e.kind, kEventPeakSensitivity);
  EXPECT_EQ(e.time, 1);
  EXPECT_DOUBLE_EQ(e.value, 80);

  // Relay kinds are an offset from kRelayOnA or kRelayOffA: 2 is relay C, and the "on" box decides
  // which of the two bases the entry gets.
  d.SelectKind(kRelayOnA + 2);
  Child<QCheckBox>(d, "on")->setChecked(false);
  e = d.Entry();
  EXPECT_EQ(e.kind, kRelayOffA + 2);
  // The 80 of the former kind is not carried over to a relay event.
  EXPECT_DOUBLE_EQ(e.value, 0);

  d.SelectKind(kEventAutosamplerControl);
  Child<QPlainTextEdit>(d, "script")->setPlainText("INJECT\nWAIT 10");
  SetText(d, "command", "ignored");
  e = d.Entry();
  // The script is stored with CR LF line ends, and the text typed into "command" is dropped
  // because this kind does not use it.
  EXPECT_EQ(e.text.str(), "INJECT\r\nWAIT 10");
}

TEST_F(RecordDialogsTest, EventChangesAskBeforeOverwritingManualIntegration) {
  Channel& c = channel();
  InsertEvent(c, EventEntry{.kind = kEventZero, .time = 1000});
  // One point marked as manual is enough to make changes to the table ask first.
  c.ipoints.Create(10, 5, 1)->manual = 1;
  EventsDialog d(station, 0);
  d.list()->setCurrentRow(0);

  answer = Answer::No;
  d.Add();  // no dialog opens: the answer is No
  d.Remove();
  d.Clear();
  const std::string overwrite = LookupString(msg::kOverwriteManual);
  // One question for each of Add, Remove and Clear. Clear stops at this No and does not go on to
  // its own question about clearing all events.
  EXPECT_EQ(Questions(), std::vector<std::string>(3, overwrite));
  EXPECT_EQ(c.events.size(), 1u);
  EXPECT_EQ(c.ipoints.size(), 1u);
  EXPECT_FALSE(d.table_changed());

  answer = Answer::Yes;
  d.Remove();
  EXPECT_EQ(Questions(), std::vector<std::string>{overwrite});
  EXPECT_TRUE(c.events.empty());
  EXPECT_TRUE(c.ipoints.empty());  // integrated again with the new events
  EXPECT_TRUE(d.table_changed());

  // Without manual points nothing is asked.
  OnNextDialog([](QDialog& e) { e.accept(); });
  // Needs the handler queued above: with no manual point left, Add goes straight to the details
  // dialog, which is accepted with its presets.
  d.Add();
  EXPECT_TRUE(Questions().empty());
  EXPECT_EQ(c.events.size(), 1u);
}

TEST_F(RecordDialogsTest, EventTableButtonsNeedARowAndClearEmptiesTheFileName) {
  Channel& c = channel(1);
  EventsDialog d(station, 1);
  EXPECT_EQ(d.windowTitle(), "Channel 2 events");
  d.Change();
  // An empty table gives this notice; a table with rows but no selection gives the other one,
  // checked further down.
  EXPECT_EQ(Questions(), std::vector<std::string>{"Nothing to select"});

  // Rows added by the details dialog go in by time.
  for (const char* time : {"2", "1"}) {
    OnNextDialog([time](QDialog& e) {
      SetText(e, "time", time);
      Child<QRadioButton>(e, "kind16")->setChecked(true);
      e.accept();
    });
    d.Add();
  }
  ASSERT_EQ(d.list()->count(), 2);
  // Added as 2 and then 1, yet the first row is 1.000.
  EXPECT_EQ(d.list()->item(0)->text(), "   1.000  ZERO ");
  d.Shift();
  EXPECT_EQ(Questions(), std::vector<std::string>{"You must select an event before doing this"});

  // Shift by a negative amount: the table keeps its order.
  d.list()->setCurrentRow(1);
  // The last shift is kept outside the dialog and the fixture, so it is reset here to be
  // independent of earlier tests.
  LastEventShift() = 0;
  OnNextDialog([](QDialog& e) {
    auto& shift = static_cast<EventShiftDialog&>(e);
    SetText(e, "amount", "-1.5");
    // One step adds 0.1 to the typed amount: -1.5 becomes -1.4.
    shift.Step(1);  // -1.4
    e.accept();
  });
  d.Shift();
  EXPECT_EQ(c.events.front().time, 1000);
  // The selected event moves from 2000 to 2000 - 1400 = 600 and stays second, behind 1000: a shift
  // does not sort.
  EXPECT_EQ(c.events.back().time, 600);
  EXPECT_EQ(LastEventShift(), -1400);  // offered next time

  // Change takes the row out and puts the edited copy back by time.
  d.list()->setCurrentRow(0);
  OnNextDialog([](QDialog& e) {
    SetText(e, "time", "0.7");
    e.accept();
  });
  d.Change();
  // The event at 1000 was taken out and came back at 700. Put in by time it lands behind 600, so
  // the table is in order again.
  EXPECT_EQ(c.events.front().time, 600);
  EXPECT_EQ(c.events.back().time, 700);

  c.event_file = "old.evt";
  answer = Answer::No;
  d.Clear();
  // There are no manual points here, so Clear asks its own question instead of the one about
  // overwriting.
  EXPECT_EQ(Questions(), std::vector<std::string>{"Sure you want to clear all events?"});
  EXPECT_EQ(c.events.size(), 2u);
  answer = Answer::Yes;
  d.Clear();
  EXPECT_TRUE(c.events.empty());
  EXPECT_TRUE(c.event_file.empty());
}

TEST_F(RecordDialogsTest, EventFileSaveAndLoadStoreTheChosenName) {
  Channel& c = channel();
  InsertEvent(c, EventEntry{.kind = kEventIntegNone, .time = 250});
  EventsDialog d(station, 0);
  next_file = dir.File("run.evt");
  d.Save();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].save);
  EXPECT_EQ(requests[0].filter, "Event files(*.EVT)");
  EXPECT_EQ(c.event_file.str(), next_file);

  // Emptied first, so the row checked after Load can only come from the file.
  ClearEvents(c);
  d.Load();
  ASSERT_EQ(c.events.size(), 1u);
  EXPECT_EQ(c.events.front().time, 250);
  // A file that is not an event file leaves the table and its name.
  corv::test::WriteFileBytes(dir.File("bad.evt"), "<TYPE>=CHROM\r\n");
  next_file = dir.File("bad.evt");
  d.Load();
  EXPECT_EQ(c.events.size(), 1u);
  // `next_file` names the bad file by now; the name of the last good one must still stand.
  EXPECT_EQ(c.event_file.str(), dir.File("run.evt"));
  EXPECT_FALSE(Questions().empty());  // the file notice
}

TEST_F(RecordDialogsTest, RelayNamesAreChannelOnes) {
  // Opened for channel 3, counted from 0, to show that the names go to channel 0 even so. "nameB"
  // is index 1 of its descriptions.
  EventsDialog d(station, 3);
  OnNextDialog([](QDialog& e) {
    SetText(e, "nameB", "Pump valve");
    e.accept();
  });
  d.Describe();
  EXPECT_EQ(channel(0).event_descriptions[1].str(), "Pump valve");
  EXPECT_TRUE(channel(3).event_descriptions[1].empty());
  EXPECT_TRUE(d.method_changed());
}

TEST_F(RecordDialogsTest, SegmentRampMinutesAndFinalValueFollowEachOther) {
  SegmentDialog d(ProgramSegment{}, 1, '.', nullptr);
  EXPECT_EQ(d.windowTitle(), "Pressure segment details");
  auto* initial = Child<QLineEdit>(d, "initial");
  auto* rate = Child<QLineEdit>(d, "rate");
  auto* final_value = Child<QLineEdit>(d, "final");
  auto* minutes = Child<QLineEdit>(d, "rampMinutes");
  initial->setText("50");
  rate->setText("10");
  final_value->setText("100");
  // Emitted by hand because setText does not do it. The ramp takes (100 - 50) / 10 = 5 minutes.
  emit final_value->textEdited("100");
  EXPECT_EQ(minutes->text(), "5.000");
  minutes->setText("2");
  // An edit of the minutes works the other way and moves the final value: 50 + 10 × 2 = 70.
  emit minutes->textEdited("2");
  EXPECT_EQ(final_value->text(), "70.00");
  SetText(d, "hold", "1.5");
  // A rate of 0 makes no ramp.
  const ProgramSegment s = d.Segment();
  // Values and rate are stored in hundredths, times in thousandths of a minute: 50 becomes 5000,
  // the hold of 1.5 becomes 1500, the rate 10 becomes 1000 and the ramp of 2 becomes 2000.
  EXPECT_EQ(s, (ProgramSegment{5000, 1500, 1000.0, 7000, 2000}));
  rate->setText("0");
  // The ramp time is a division by the rate, so 0 has to be caught and shown as no minutes.
  emit rate->textEdited("0");
  EXPECT_EQ(minutes->text(), "0.000");
}

TEST_F(RecordDialogsTest, ProgramDialogFollowsTheChannelsKindAndClearForgetsTheFile) {
  Channel& c = channel(1);
  // Set before the dialog is built: the kind decides its title, column heads, messages and file
  // extension.
  c.temperature_type = 2;
  c.temp_file = "g.gra";
  c.program = {ProgramSegment{1000, 2000, 500.0, 3000, 4000}};
  ProgramDialog d(station, 1);
  EXPECT_EQ(d.windowTitle(), "Channel 2 gradient control");
  EXPECT_EQ(d.list()->headerItem()->text(0), "Init %");
  ASSERT_EQ(d.list()->topLevelItemCount(), 1);
  EXPECT_EQ(d.list()->topLevelItem(0)->text(1), "   2.000");

  d.Remove();
  EXPECT_EQ(Questions(),
            std::vector<std::string>{"You must select a gradient segment before doing this"});
  OnNextDialog([](QDialog& e) {
    SetText(e, "hold", "3");
    e.accept();
  });
  d.Add();  // starts where the program ends
  ASSERT_EQ(c.program.size(), 2u);
  // The new segment starts at 3000, the final value of the one before, and ends there too with
  // rate 0. Only the hold was typed.
  EXPECT_EQ(c.program.back(), (ProgramSegment{3000, 3000, 0.0, 3000, 0}));

  next_file = dir.File("g.gra");
  d.Save();
  EXPECT_EQ(requests.back().extension, "GRA");
  d.Clear();
  EXPECT_TRUE(c.program.empty());
  EXPECT_TRUE(c.temp_file.empty());
  // Both segments come back from the file saved before Clear, and the file's name is set again.
  d.Load();
  EXPECT_EQ(c.program.size(), 2u);
  EXPECT_EQ(c.temp_file.str(), next_file);
  EXPECT_TRUE(d.changed());
}

TEST_F(RecordDialogsTest, PostrunShowsCountedFromOneAndSwitchesQcPostingOff) {
  Channel& c = channel();
  c.copy_channel = 9;  // shown as the nearest end
  c.postrun_recalib_level = 2;
  c.postrun_cycle_time = 1500;
  c.postrun_repeat = 5;
  c.postrun_remaining = 3;
  c.postrun_email = 1;
  c.postrun_qc_post = 1;
  c.postrun_qc_level = 2;
  c.qc_comment = "daily";
  c.postrun_filename_list = "A|B";
  PostrunDialog d(c, ',', nullptr);
  // Shown one higher than stored. The 9 is out of range and is held at the last channel, shown as
  // 6 and stored as 5 below.
  EXPECT_EQ(Child<QSpinBox>(d, "copyChannel")->value(), 6);
  EXPECT_EQ(Child<QSpinBox>(d, "recalibLevel")->value(), 3);
  EXPECT_EQ(Child<QLineEdit>(d, "cycleTime")->text(), "1,50");
  EXPECT_EQ(Child<QLabel>(d, "remaining")->text(), "(3 remaining)");
  EXPECT_EQ(Child<QComboBox>(d, "email")->currentIndex(), 1);

  SetText(d, "cycleTime", "0,0005");
  SetText(d, "repeat", "many");  // keeps 5
  Child<QComboBox>(d, "email")->setCurrentIndex(2);
  OnNextDialog([](QDialog& e) {
    auto& list = static_cast<FileNameListDialog&>(e);
    EXPECT_EQ(list.rows()->count(), 3);  // A, B, <click to add>
    list.AddRow();
    list.rows()->item(2)->setText("  C ");
    list.rows()->setCurrentRow(2);
    // The new row takes index 2, behind A and B, and moves up one place: A, C, B. The blanks
    // around C are gone in the stored list.
    list.Move(-1);
    e.accept();
  });
  d.EditList();
  d.Store(c);
  EXPECT_EQ(c.copy_channel, 5);
  EXPECT_EQ(c.postrun_recalib_level, 2);
  // 0.0005 minutes is half a thousandth and rounds up to 1.
  EXPECT_EQ(c.postrun_cycle_time, 1);
  EXPECT_EQ(c.postrun_repeat, 5);
  EXPECT_EQ(c.postrun_email, 2);
  EXPECT_EQ(c.postrun_filename_list, "A|C|B");
  // Posting was on with level 2 and a comment. Storing the dialog resets all three, although no
  // field for them was touched.
  EXPECT_EQ(c.postrun_qc_post, 0);
  EXPECT_EQ(c.postrun_qc_level, -1);
  EXPECT_TRUE(c.qc_comment.empty());
}

TEST(FileNameListTest, RowsAreTrimmedAndEndAtTheFirstRowStartingWithLessThan) {
  // "c" is lost because it follows the row that starts with "<": that row ends the list rather
  // than being skipped.
  EXPECT_EQ(JoinFileNameRows({"  a ", "", "b", "<click to add>", "c"}), "a|b");
  EXPECT_EQ(JoinFileNameRows({"<x>", "a"}), "");
  // Splitting keeps the empty piece between two bars, whereas joining leaves empty rows out.
  EXPECT_EQ(SplitFileNameList("a||b"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(SplitFileNameList("").empty());
}

TEST_F(RecordDialogsTest, CommentsKeepLineBreaksAndCancelKeepsTheText) {
  channel().conditions = "one\r\ntwo";
  OnNextDialog([](QDialog& d) {
    auto* text = Child<QPlainTextEdit>(d, "comments");
    // The stored CR LF shows as a plain line feed in the editor and is turned back when stored.
    EXPECT_EQ(text->toPlainText(), "one\ntwo");
    text->setPlainText("changed");
    d.reject();
  });
  EXPECT_FALSE(EditComments(nullptr, station, 0));
  EXPECT_EQ(channel().conditions.str(), "one\r\ntwo");
  OnNextDialog([](QDialog& d) {
    // Each line break counts twice against the 1023 characters.
    Child<QPlainTextEdit>(d, "comments")->setPlainText("a\nb" + QString(1030, 'x'));
    d.accept();
  });
  EXPECT_TRUE(EditComments(nullptr, station, 0));
  // The break grows to CR LF, which makes 4 + 1030 = 1034 characters; the last 11 are cut off. The
  // start is checked next, to show that the cut falls at the end.
  EXPECT_EQ(channel().conditions.str().size(), 1023u);
  EXPECT_EQ(channel().conditions.str().substr(0, 4), "a\r\nb");
}

// A method edited in the dialogs, saved with its event and program files,
// loads back with the same values.
TEST_F(RecordDialogsTest, MethodEditedInTheDialogsLoadsBackTheSame) {
  OnNextDialog([](QDialog& d) {
    SetText(d, "peak", "72.5");
    SetText(d, "standardWeight", "3.125");
    Child<QComboBox>(d, "spike")->setCurrentIndex(4);
    d.accept();
  });
  ASSERT_TRUE(EditIntegration(nullptr, station, 1));
  {
    EventsDialog events(station, 1);
    OnNextDialog([](QDialog& d) {
      SetText(d, "time", "0.75");
      // The kind is chosen along with the pump number because the entry keeps just the parameter
      // that its kind uses.
      static_cast<EventDialog&>(d).SelectKind(kEventPumpStart);
      SetText(d, "pump", "3");
      d.accept();
    });
    events.Add();
    next_file = dir.File("m.evt");
    events.Save();
  }
  {
    channel(1).temperature_type = 1;
    ProgramDialog program(station, 1);
    OnNextDialog([](QDialog& d) {
      SetText(d, "initial", "20.5");
      SetText(d, "rate", "2.25");
      SetText(d, "final", "30");
      // Typed to match the other fields: (30 - 20.5) / 2.25 = 4.222 minutes. Loading computes the
      // ramp again from value and rate, so another number here would make the loaded segment
      // differ from the saved one.
      SetText(d, "rampMinutes", "4.222");
      d.accept();
    });
    program.Add();
    next_file = dir.File("m.flo");
    program.Save();
  }
  OnNextDialog([](QDialog& d) {
    Child<QCheckBox>(d, "check1000")->setChecked(true);  // save data
    SetText(d, "cycleTime", "2.5");
    SetText(d, "command", "notify.sh");
    Child<QComboBox>(d, "email")->setCurrentIndex(2);
    d.accept();
  });
  ASSERT_TRUE(EditPostrun(nullptr, station, 1));
  OnNextDialog([](QDialog& d) {
    Child<QPlainTextEdit>(d, "comments")->setPlainText("first\nsecond");
    d.accept();
  });
  ASSERT_TRUE(EditComments(nullptr, station, 1));

  const std::string con = dir.File("m.con");
  ASSERT_TRUE(SaveControlFile(station.method_context(), con));
  const Channel& saved = channel(1);

  corv::test::TempDir other;
  QtHost other_host;
  // A second station with its own settings directory, so nothing reaches it except through the
  // saved files. Those lie in `dir`, which has to exist until the load is done.
  Station loaded{other_host, clock, StationOptions{.settings_path = other.File("MELDRIX.INI")}};
  ASSERT_TRUE(loaded.LoadMethod(con, true));
  const Channel& c = loaded.channels()[1];
  EXPECT_DOUBLE_EQ(c.peak_sensitivity, 72.5);
  EXPECT_DOUBLE_EQ(c.standard_weight, 3.125);
  EXPECT_EQ(c.spike_channel, 4);
  ASSERT_EQ(c.events.size(), 1u);
  EXPECT_EQ(c.events.front().kind, kEventPumpStart);
  EXPECT_EQ(c.events.front().time, 750);
  EXPECT_EQ(c.events.front().pump, 3u);
  EXPECT_EQ(c.temperature_type, 1);
  ASSERT_EQ(c.program.size(), 1u);
  EXPECT_EQ(c.program.front(), saved.program.front());
  EXPECT_EQ(c.program.front().ramp_time, RampTime(2050, 3000, 225.0));  // read files recompute
  EXPECT_EQ(c.postrun_save_data, 1);
  EXPECT_EQ(c.postrun_cycle_time, 2500);
  EXPECT_EQ(c.postrun_command.str(), "notify.sh");
  EXPECT_EQ(c.postrun_email, 2);
  // Storing the postrun dialog left QC posting off, and the saved method keeps it so.
  EXPECT_EQ(c.postrun_qc_level, -1);
  EXPECT_EQ(c.conditions.str(), "first\r\nsecond");
}

// The view's menu items reach the dialogs of the current channel.
TEST(RecordCommandsTest, CommandsOpenTheCurrentChannelsDialogs) {
  test::DesktopFixture f;
  ASSERT_TRUE(f.program->Start());
  MainWindow& w = *f.program->window();
  // Index 1, which the titles below show as "Channel 2".
  f.program->station().channels().current_channel = 1;
  const std::pair<int, QString> commands[] = {{cmd::kEditProgram, "Channel 2 temperature control"},
                                              {cmd::kEditEvents, "Channel 2 events"},
                                              {cmd::kEditIntegration, "Channel 2 integration"},
                                              {cmd::kEditPostrun, "Postrun controls"}};
  for (const auto& [id, title] : commands) {
    // Fresh in each round, so a title from the round before cannot pass when no dialog opens.
    QString seen;
    OnNextDialog([&seen](QDialog& d) {
      seen = d.windowTitle();
      d.reject();
    });
    // Comes back once the handler has rejected the modal dialog, so `seen` is filled by the next
    // line.
    w.RunCommand(id, Qt::NoModifier);
    EXPECT_EQ(seen, title) << id;
  }
}

}  // namespace
}  // namespace corv::ui
