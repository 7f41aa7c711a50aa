// The autosampler window, its entry dialog and the grid editor on a station
// without a driver: the list, the row commands, the files they read and
// write, and the port taken on Close.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>

#include "automation/QueueFile.h"
#include "core/Messages.h"
#include "method/ControlFile.h"
#include "platform/Clock.h"
#include "station/Station.h"
#include "tests/support/TempDir.h"
#include "ui/AutosamplerWindow.h"
#include "ui/QtHost.h"
#include "ui/ValueFields.h"

namespace corv::ui {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Gives each test a queue of six rows, M1 to M6, each with a control file of its own on disk.
// Questions and notices are answered here instead of opening dialogs that would wait for a person.
class AutosamplerWindowTest : public ::testing::Test {
 protected:
  AutosamplerWindowTest() {
    host.intercept_question = [this](const Question& q) -> std::optional<Answer> {
      messages.push_back(q.text);
      // Read when the question comes up, so a test can change the answer between two commands.
      return answer;
    };
    host.intercept_notice = [this](const std::string& text, int) -> std::optional<Answer> {
      messages.push_back(text);
      return Answer::Ok;
    };
    for (int r = 1; r <= 6; ++r) {
      const std::string n = "M" + std::to_string(r);
      corv::test::WriteFileBytes(dir.File(n + ".CON"), Method(n + ".CHR", "Sample " + n));
      QueueEntry e;
      e.control_file = dir.File(n + ".CON");
      e.data_file = n + ".CHR";
      station.queue().entries.push_back(e);
    }
  }
  // The seams outlast the test and hold lambdas that refer to its locals. Left in place, they
  // would be called by the next test after those locals are gone.
  ~AutosamplerWindowTest() override { AutosamplerSeams() = {}; }

  // The data folder is the test folder, which is why rows keep bare names such as NEW.CHR for
  // files chosen there.
  std::string Method(const std::string& data, const std::string& sample) {
    return "<TYPE>=CONTROL\r\n<DATA FILE PATH>=" + dir.path() +
           "\r\n<CHANNEL 1 ACTIVE>=1\r\n<CHANNEL 1 RATE>=10Hz\r\n<CHANNEL 1 TIME>=20\r\n"
           "<CHANNEL 1 PORT>=9999\r\n<CHANNEL 1 FILE>=" +
           data + "\r\n<CHANNEL 1 SAMPLE>=" + sample + "\r\n";
  }

  // The list ends with an "<end>" line, so there is one line more than the queue has rows, and row
  // n is at index n - 1.
  QStringList Lines(const AutosamplerWindow& w) const {
    QStringList lines;
    for (int i = 0; i < w.list()->count(); ++i) lines << w.list()->item(i)->text();
    return lines;
  }

  // Members are built in this order and destroyed in reverse: the station takes the host, the
  // clock and paths in the folder, so it has to come after them.
  corv::test::TempDir dir;
  QtHost host;
  FakeClock clock;
  Station station{
      host, clock,
      StationOptions{.settings_path = dir.File("MELDRIX.INI"), .program_dir = dir.path()}};
  // Texts of questions and notices together, in the order they came up.
  std::vector<std::string> messages;
  Answer answer = Answer::Yes;  // to every question
};

TEST_F(AutosamplerWindowTest, ListBandsAndRowCommands) {
  station.queue().settings.mark_interval = 2;
  AutosamplerWindow w(station, nullptr);
  QStringList lines = Lines(w);
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines[0], "1   \tM1.CON / M1.CHR / Sample M1");
  EXPECT_EQ(lines[5], "6   \tM6.CON / M6.CHR / Sample M6");
  EXPECT_EQ(lines[6], "<end>");
  // Bands of two rows.
  EXPECT_EQ(w.list()->item(0)->background(), w.list()->item(1)->background());
  // With an interval of 2 the colour changes between rows 2 and 3.
  EXPECT_NE(w.list()->item(1)->background(), w.list()->item(2)->background());
  EXPECT_EQ(w.start_button()->text(), "&Start");
  EXPECT_FALSE(w.pause->isEnabled());
  w.reprocess->setChecked(true);
  EXPECT_TRUE(w.pause->isEnabled());
  EXPECT_EQ(Lines(w)[0], "1   \tM1.CON / M1.CHR / Sample M1");
  w.reprocess->setChecked(false);

  // Move row 2 up, delete the new row 2, then save and load the queue.
  w.list()->setCurrentRow(1);
  // M2 goes above M1 and the selection moves with it to index 0. That leaves M1 at index 1, the
  // row deleted next.
  w.Move(-1);
  EXPECT_EQ(Lines(w)[0], "1   \tM2.CON / M2.CHR / Sample M2");
  EXPECT_EQ(w.list()->currentRow(), 0);
  w.list()->setCurrentRow(1);
  w.Delete();
  EXPECT_EQ(Lines(w).mid(0, 2), (QStringList{"1   \tM2.CON / M2.CHR / Sample M2",
                                             "2   \tM3.CON / M3.CHR / Sample M3"}));
  w.start_at->setValue(2);
  w.delay->setValue(0.5);
  const std::string path = dir.File("SAVED.QUE");
  // Save and Load both ask this seam for the file, so Load reads back what Save wrote. Clear comes
  // between them, so the rows seen afterwards can only come from the file.
  AutosamplerSeams().queue_file = [&](QWidget*, bool, const std::string&) { return path; };
  w.Save();
  EXPECT_EQ(w.windowTitle(), "Autosampler - SAVED.QUE");
  w.Clear();
  EXPECT_EQ(Lines(w), QStringList{"<end>"});
  w.Load();
  // Five rows are left after the delete, plus the "<end>" line.
  EXPECT_EQ(Lines(w).size(), 6);
  EXPECT_EQ(w.start_at->value(), 2);
  // The field is in seconds and the queue counts milliseconds: 0.5 becomes 500.
  EXPECT_EQ(station.queue().settings.delay, 500);

  // A row without a method cannot be edited.
  station.queue().entries[0].control_file = "";
  // The entry was changed behind the window's back, so the list has to be rebuilt from the queue.
  w.Refresh();
  w.list()->setCurrentRow(0);
  w.Edit();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "No control file specified");

  // Close takes the port number and opens the port again with it (COM4
  // names a device that does not exist, so the link says so).
  station.settings().WriteString("Serial", "COM4", dir.File("no-such-tty"));
  // Drops the earlier texts so that the search below finds only what closing reports.
  messages.clear();
  w.port->setValue(4);
  w.CloseWindow();
  EXPECT_EQ(station.method().overall.autosampler_port, 4);
  // No port is open after the failed attempt, although the method keeps the number 4.
  EXPECT_EQ(station.autosampler_link().open_port(), 0);
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Autosampler serial port error"),
            messages.end());
}

TEST_F(AutosamplerWindowTest, AddEditsAndSavesTheMethodThenInsertsAfterTheSelection) {
  AutosamplerWindow w(station, nullptr);
  AutosamplerSeams().control_file = [&](QWidget*, const std::string&) {
    return dir.File("M6.CON");
  };
  AutosamplerSeams().data_file = [&](QWidget*, const std::string& proposed) {
    // The proposal comes from the chosen method's own data file and folder, so M6.CON has to be
    // loaded before the data file is asked for.
    EXPECT_EQ(proposed, dir.File("M6.CHR"));
    return dir.File("NEW.CHR");
  };
  // Stands in for the entry dialog: it changes the station's channel as the dialog would, and true
  // means accepted.
  AutosamplerSeams().edit_entry = [](QWidget*, Station& s) {
    s.channels()[0].sample_name = "Edited";
    return true;
  };
  w.list()->setCurrentRow(0);
  // The old row 6 also uses M6.CON, so saving the edited sample raises the shared file question.
  // The fixture's default answer, Yes, lets the save go on.
  w.Add();
  ASSERT_EQ(station.queue().entries.size(), 7u);
  EXPECT_EQ(station.queue().entries[1].data_file.str(), "NEW.CHR");
  EXPECT_EQ(Lines(w)[1], "2   \tM6.CON / NEW.CHR / Edited");
  const std::string saved = corv::test::ReadFileBytes(dir.File("M6.CON"));
  EXPECT_THAT(saved, HasSubstr("<CHANNEL 1 FILE>=NEW.CHR"));
  EXPECT_THAT(saved, HasSubstr("<CHANNEL 1 SAMPLE>=Edited"));

  AutosamplerSeams().data_files = [&](QWidget*, const std::string&) {
    return std::vector<std::string>{dir.File("A.CHR"), dir.File("B.CHR")};
  };
  // Index 6 is the last of seven rows, so the two files become indexes 7 and 8, in the order they
  // were chosen.
  w.list()->setCurrentRow(6);
  w.AddMultiple();
  ASSERT_EQ(station.queue().entries.size(), 9u);
  EXPECT_EQ(station.queue().entries[7].data_file.str(), "A.CHR");
  EXPECT_EQ(station.queue().entries[8].data_file.str(), "B.CHR");
}

// Rows that share a control file run as its one sample: an entry edit that
// would save it over the other rows' sample asks first (No keeps the file
// and adds nothing), and the list shows each row's data file and the
// sample it runs as.
TEST_F(AutosamplerWindowTest, SavingAControlFileOtherRowsUseAsksFirst) {
  AutosamplerQueue& q = station.queue();
  // Rows 2 and 4 now share row 1's method but keep their own data files, so row 2 shows M2.CHR
  // with the sample of M1.
  q.entries[1].control_file = dir.File("M1.CON");
  q.entries[3].control_file = dir.File("M1.CON");
  AutosamplerWindow w(station, nullptr);
  EXPECT_EQ(Lines(w)[1], "2   \tM1.CON / M2.CHR / Sample M1");
  AutosamplerSeams().edit_entry = [](QWidget*, Station& s) {
    s.channels()[0].sample_name = "Changed";
    return true;
  };
  // The row being edited is not named, so editing row 1 lists just 2 and 4.
  const std::string asked =
      "Control file M1.CON is also the method of row(s) 2, 4. Saving it gives those rows this "
      "row's sample name";

  // A row of its own: no question.
  w.list()->setCurrentRow(2);
  w.Edit();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(Lines(w)[2], "3   \tM3.CON / M3.CHR / Changed");

  answer = Answer::No;
  w.list()->setCurrentRow(0);
  w.Edit();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_THAT(messages[0], HasSubstr(asked));
  // The line end is part of the match, so a longer or changed sample name would not pass.
  EXPECT_THAT(corv::test::ReadFileBytes(dir.File("M1.CON")), HasSubstr("SAMPLE>=Sample M1\r\n"));

  AutosamplerSeams().control_file = [&](QWidget*, const std::string&) {
    return dir.File("M1.CON");
  };
  AutosamplerSeams().data_file = [&](QWidget*, const std::string&) { return dir.File("N.CHR"); };
  w.Add();
  ASSERT_EQ(messages.size(), 2u);
  // The new row is not in the queue yet, so row 1 counts as another user of the file this time.
  EXPECT_THAT(messages[1], HasSubstr("Control file M1.CON is also the method of row(s) 1, 2, 4."));
  EXPECT_EQ(q.entries.size(), 6u);

  answer = Answer::Yes;
  w.list()->setCurrentRow(0);
  w.Edit();
  EXPECT_THAT(corv::test::ReadFileBytes(dir.File("M1.CON")), HasSubstr("SAMPLE>=Changed\r\n"));
  // One saved file changes the sample shown on the three rows that use it.
  for (int row : {0, 1, 3}) EXPECT_THAT(Lines(w)[row].toStdString(), HasSubstr(" / Changed"));
}

// While the queue runs Add is ignored (its method would reach the running
// row's channels); Add multiple above the running row moves it down.
TEST_F(AutosamplerWindowTest, AddingWhileTheQueueRuns) {
  AutosamplerQueue& q = station.queue();
  q.settings.reprocess = true;  // runs without a driver
  // Rows count from 1 here, so the run starts with M3.
  q.settings.first_row = 3;
  AutosamplerWindow w(station, nullptr);
  ASSERT_TRUE(q.Begin());
  ASSERT_TRUE(q.running());
  // Counts the first question Add would ask. Zero shows that Add stopped before it asked for or
  // loaded anything.
  int asked = 0;
  AutosamplerSeams().control_file = [&](QWidget*, const std::string&) {
    ++asked;
    return dir.File("M6.CON");
  };
  AutosamplerSeams().data_file = [&](QWidget*, const std::string&) { return dir.File("N.CHR"); };
  AutosamplerSeams().edit_entry = [](QWidget*, Station&) { return true; };
  w.Add();
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(q.entries.size(), 6u);
  // The running row's method is still the loaded one.
  EXPECT_EQ(station.method().current_control_file, dir.File("M3.CON"));

  AutosamplerSeams().data_files = [&](QWidget*, const std::string&) {
    return std::vector<std::string>{dir.File("A.CHR"), dir.File("B.CHR")};
  };
  w.list()->setCurrentRow(0);
  w.AddMultiple();
  ASSERT_EQ(q.entries.size(), 8u);
  // Two rows inserted after row 1 push the running row from 3 to 5. The queue has to follow it, or
  // it would go on with another row's method.
  EXPECT_EQ(q.current_row(), 5);
  EXPECT_EQ(q.entries[4].control_file.str(), dir.File("M3.CON"));
  // The star marks the row that is running.
  EXPECT_EQ(Lines(w)[4], "*5   \tM3.CON / M3.CHR / Sample M3");
}

// Names the queue file cannot keep are refused where they are chosen, and
// Save refuses a queue that has one; without a data folder a data file
// outside the current folder keeps its folder.
TEST_F(AutosamplerWindowTest, AddRefusesNamesTheQueueFileCannotKeep) {
  corv::test::WriteFileBytes(
      dir.File("NOPATH.CON"),
      "<TYPE>=CONTROL\r\n<CHANNEL 1 ACTIVE>=1\r\n<CHANNEL 1 FILE>=X.CHR\r\n");
  AutosamplerWindow w(station, nullptr);
  // Both names are captured by reference, so assigning to them later changes what the seams
  // return.
  std::string control = dir.File("A,B.CON");
  std::string data;
  AutosamplerSeams().control_file = [&](QWidget*, const std::string&) { return control; };
  AutosamplerSeams().data_file = [&](QWidget*, const std::string&) { return data; };
  AutosamplerSeams().edit_entry = [](QWidget*, Station&) { return true; };
  w.list()->setCurrentRow(0);
  w.Add();
  EXPECT_EQ(station.queue().entries.size(), 6u);
  ASSERT_FALSE(messages.empty());
  // The message gives the place the row would have taken, just below the selected row 1.
  EXPECT_THAT(messages.back(), HasSubstr("Row 2: the file name " + control));

  control = dir.File("NOPATH.CON");
  const std::string here = std::filesystem::current_path().string();
  // The loaded method has no data folder, so the current folder decides: a file in it is stored by
  // name alone, one elsewhere with its full path.
  const struct {
    std::string chosen;
    std::string kept;
  } names[] = {{dir.File("ELSEWHERE.CHR"), dir.File("ELSEWHERE.CHR")},
               {here + "/HERE.CHR", "HERE.CHR"}};
  for (const auto& n : names) {
    data = n.chosen;
    // Selected again on each pass so that the new row lands at index 1, where the check looks.
    w.list()->setCurrentRow(0);
    w.Add();
    EXPECT_EQ(station.queue().entries[1].data_file.str(), n.kept);
  }
  ASSERT_EQ(station.queue().entries.size(), 8u);
  data = dir.File("样品.CHR");
  w.Add();
  // A name with characters outside ASCII is refused like one with a comma, and the queue keeps its
  // eight rows.
  EXPECT_EQ(station.queue().entries.size(), 8u);
  EXPECT_THAT(messages.back(), HasSubstr("the file name " + data));

  AutosamplerSeams().data_files = [&](QWidget*, const std::string&) {
    // One bad name does not stop the rest: C,D.CHR is refused as row 9, and GOOD.CHR then takes
    // that place.
    return std::vector<std::string>{dir.File("C,D.CHR"), dir.File("GOOD.CHR")};
  };
  messages.clear();
  w.list()->setCurrentRow(7);
  w.AddMultiple();
  ASSERT_EQ(station.queue().entries.size(), 9u);
  // The method loaded last has no data folder.
  EXPECT_EQ(station.queue().entries[8].data_file.str(), dir.File("GOOD.CHR"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_THAT(messages[0], HasSubstr("Row 9: the file name " + dir.File("C,D.CHR")));

  // Written straight into the queue, past the checks in Add, so that Save has to find it.
  station.queue().entries[2].data_file = "E,F.CHR";
  AutosamplerSeams().queue_file = [&](QWidget*, bool, const std::string&) {
    return dir.File("NAMES.QUE");
  };
  w.Save();
  EXPECT_THAT(messages.back(), HasSubstr("Row 3: the file name E,F.CHR"));
  // The refusal comes before anything is written, and the window does not take on the new path.
  EXPECT_FALSE(std::filesystem::exists(dir.File("NAMES.QUE")));
  EXPECT_TRUE(w.queue_path().empty());
}

TEST_F(AutosamplerWindowTest, EntryDialogEditsEachChannel) {
  ASSERT_TRUE(station.LoadMethod(dir.File("M1.CON"), true));
  QueueEntryDialog d(station, nullptr);
  // Text fields are indexed by field number, the same numbers the "Fields" setting uses for the
  // grid: 14 is the sample name.
  EXPECT_EQ(d.texts[14]->text(), "Sample M1");
  d.texts[0]->setText("Lab one");
  // Channels count from 0, so this is the third. Switching must keep what was typed for the first,
  // since both are checked after the one accept.
  d.ShowChannel(2);
  d.texts[0]->setText("Lab three");
  d.texts[17]->setText("2.5");
  d.recalib_level->setValue(3);
  d.accept();
  EXPECT_EQ(station.channels()[0].lab_name.str(), "Lab one");
  EXPECT_EQ(station.channels()[2].lab_name.str(), "Lab three");
  EXPECT_DOUBLE_EQ(station.channels()[2].standard_weight, 2.5);
  // The dialog shows levels from 1 and the channel stores them from 0, so 3 becomes 2.
  EXPECT_EQ(station.channels()[2].postrun_recalib_level, 2);
}

// With a comma as the user's decimal separator the entry dialog and the grid
// show the weights with it and read "0,5" as a half (a "." still reads);
// a weight that does not read keeps the stored one.
TEST_F(AutosamplerWindowTest, WeightsFollowTheUserDecimalSeparator) {
  ::setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
  ASSERT_EQ(DialogDecimalPoint(), ',') << "de_DE.UTF-8 locale missing";
  ASSERT_TRUE(station.LoadMethod(dir.File("M1.CON"), true));
  Channel& c = station.channels()[0];
  c.sample_weight = 1.25;
  {
    QueueEntryDialog d(station, nullptr);
    EXPECT_EQ(d.texts[18]->text(), "1,2500");
    d.texts[17]->setText("0,5");
    // Not a number, so accepting leaves the sample weight at 1.25 while the standard weight beside
    // it changes.
    d.texts[18]->setText("heavy");
    d.accept();
  }
  EXPECT_DOUBLE_EQ(c.standard_weight, 0.5);
  EXPECT_DOUBLE_EQ(c.sample_weight, 1.25);
  // The grid reads control files, not the station's channels, so the weights have to be on disk
  // first.
  SaveControlFile(station.method_context(), dir.File("M1.CON"));

  station.settings().WriteString("Autosampler", "Fields", "17,18");
  for (int k = 1; k <= 6; ++k)
    station.settings().WriteString("Autosampler", "Channel " + std::to_string(k),
                                   k == 1 ? "1" : "0");
  QueueGridDialog grid(station, nullptr);
  QStandardItemModel* m = grid.model();
  EXPECT_EQ(m->item(0, 0)->text(), "0,500000");
  // Fills the sample weight column from 2.5 in steps of 0.5: row 2 gets 3 and row 3 gets 3,5,
  // without trailing zeros.
  grid.Fill(1, "2,5", 0.5);
  EXPECT_EQ(m->item(1, 1)->text(), "3");
  EXPECT_EQ(m->item(2, 1)->text(), "3,5");
  m->item(3, 1)->setText("0.75");
  m->item(4, 1)->setText("none");
  grid.accept();
  const auto weight = [&](int row) {
    return corv::test::ReadFileBytes(dir.File("M" + std::to_string(row) + ".CON"));
  };
  // Control files hold a decimal point whatever the user's separator is, so 2,5 in the grid is
  // saved as 2.5.
  EXPECT_THAT(weight(1), HasSubstr("<CHANNEL 1 SAMPLE WEIGHT>=2.5"));
  EXPECT_THAT(weight(3), HasSubstr("<CHANNEL 1 SAMPLE WEIGHT>=3.5"));
  EXPECT_THAT(weight(4), HasSubstr("<CHANNEL 1 SAMPLE WEIGHT>=0.75"));
  ::unsetenv("LC_NUMERIC");
}

TEST_F(AutosamplerWindowTest, GridEditorFillsCopiesAndSavesTheControlFiles) {
  // The order of the numbers is the order of the columns: sample name first, then data file.
  station.settings().WriteString("Autosampler", "Fields", "14,10");
  for (int k = 1; k <= 6; ++k)
    station.settings().WriteString("Autosampler", "Channel " + std::to_string(k),
                                   k == 1 ? "1" : "0");
  QueueGridDialog grid(station, nullptr);
  QStandardItemModel* m = grid.model();
  // Two fields for one chosen channel make two columns. The heading starts with the channel
  // number.
  ASSERT_EQ(m->columnCount(), 2);
  ASSERT_EQ(m->rowCount(), 6);
  EXPECT_EQ(m->horizontalHeaderItem(0)->text(), "1 SAMPLE");
  EXPECT_EQ(m->item(2, 0)->text(), "Sample M3");
  EXPECT_EQ(m->item(2, 1)->text(), "M3.CHR");
  // Text that ends in digits counts up and keeps its width, so six rows run from RUN001 to RUN006.
  grid.Fill(1, "RUN001", 1);
  EXPECT_EQ(m->item(0, 1)->text(), "RUN001");
  EXPECT_EQ(m->item(5, 1)->text(), "RUN006");
  // A plain number grows by the step: 10, 12.5, then 15, the value expected in M3.CON below.
  grid.Fill(0, "10", 2.5);
  EXPECT_EQ(m->item(1, 0)->text(), "12.5");
  // Adds two copies of row 6 at the end. They keep its values and its control file.
  grid.AddCopies(5, 2);
  EXPECT_EQ(m->rowCount(), 8);
  EXPECT_EQ(m->item(7, 1)->text(), "RUN006");
  m->item(7, 1)->setText("RUN008");
  // Accepting asks before it writes. The fixture answers Yes, so both the queue and the control
  // files are updated.
  grid.accept();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "Save changes to control files?");
  ASSERT_EQ(station.queue().entries.size(), 8u);
  EXPECT_EQ(station.queue().entries[2].data_file.str(), "RUN003");
  // Copies share their method: the last row's values are the file's.
  EXPECT_EQ(station.queue().entries[7].data_file.str(), "RUN008");
  EXPECT_THAT(corv::test::ReadFileBytes(dir.File("M3.CON")), HasSubstr("<CHANNEL 1 FILE>=RUN003"));
  EXPECT_THAT(corv::test::ReadFileBytes(dir.File("M3.CON")), HasSubstr("<CHANNEL 1 SAMPLE>=15"));
  EXPECT_THAT(corv::test::ReadFileBytes(dir.File("M6.CON")), HasSubstr("<CHANNEL 1 FILE>=RUN008"));
  EXPECT_EQ(station.queue().state(), kQueueIdle);

  // The column choice is kept in the settings file.
  grid.SetFormat({0, 5}, {true, true, false, false, false, false});
  EXPECT_EQ(grid.model()->columnCount(), 4);
  EXPECT_EQ(station.settings().ReadString("Autosampler", "Fields", "", 511), "0,5");
  EXPECT_EQ(station.settings().ReadInt("Autosampler", "Channel 2", 0), 1);
}

TEST_F(AutosamplerWindowTest, LoggedInOperatorIsNeitherEditedNorStored) {
  ASSERT_TRUE(station.LoadMethod(dir.File("M1.CON"), true));
  station.method_context().user_logged_in = true;
  station.channels()[0].operator_name = "anna";
  QueueEntryDialog d(station, nullptr);
  EXPECT_TRUE(d.texts[15]->isReadOnly());
  // Read-only stops typing but not setText, so this checks that accepting also leaves the operator
  // alone.
  d.texts[15]->setText("mallory");
  d.accept();
  EXPECT_EQ(station.channels()[0].operator_name.str(), "anna");

  // The grid editor leaves the operator of the control files alone too.
  station.settings().WriteString("Autosampler", "Fields", "15");
  for (int k = 1; k <= 6; ++k)
    station.settings().WriteString("Autosampler", "Channel " + std::to_string(k),
                                   k == 1 ? "1" : "0");
  QueueGridDialog grid(station, nullptr);
  // Changes the cell through the model, so the name is there when accept saves, and the file must
  // still not take it.
  grid.model()->item(0, 0)->setText("mallory");
  grid.accept();
  EXPECT_THAT(corv::test::ReadFileBytes(dir.File("M1.CON")), Not(HasSubstr("mallory")));
}

}  // namespace
}  // namespace corv::ui
