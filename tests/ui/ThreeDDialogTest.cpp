// The 3D display on the offscreen platform, where no OpenGL can be had: the
// command that opens and closes it, the list and its buttons, the scroll
// bars and time texts, the zoom buttons, the settings dialog, the
// stop-start timer, autosave, "To channel 1", the component menu and the
// printed page. The OpenGL drawing itself is tested in tests/gl.

#include "ui/ThreeDDialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include "core/ChromatogramFile.h"
#include "method/SettingsKeys.h"
#include "postrun/Postrun.h"
#include "tests/ui/UiFixture.h"
#include "ui/ChromatogramViewWidget.h"
#include "ui/ThreeDCommands.h"
#include "ui/ThreeDPicture.h"
#include "ui/ThreeDRenderer.h"
#include "ui/ThreeDSettingsDialog.h"
#include "ui/ThreeDView.h"
#include "ui/ViewDialogs.h"
#include "view/RecordingPrintDevice.h"

namespace corv::ui {
namespace {

using corv::test::ReadFileBytes;

// Each test gets its own started program, but the list of 3D runs is shared by the whole process,
// so SetUp empties it to keep one test's runs out of the next.
class ThreeDDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.program->Start());
    ProgramThreeDList().Clear();
  }
  void TearDown() override {
    // The window is closed and its queued deletion carried out while the program still exists; the
    // fixture member is destroyed after TearDown.
    if (ThreeDDialog* d = OpenThreeDWindow()) d->CloseWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  Station& station() { return f.program->station(); }
  MainWindow& window() { return *f.program->window(); }
  // The live settings of the method, not a copy: tests preset them before the window opens and
  // read back what the window stored.
  ThreeDSettings& settings() { return station().method().overall.three_d; }

  // A binary run of `count` samples of `value` written through channel 5.
  std::string WriteRun(const std::string& name, int count, Sample value) {
    Channel& c = station().channels()[4];
    c.samples.assign(static_cast<size_t>(count), value);
    c.capacity = c.sample_count = count;
    c.data_file = f.dir.File(name);
    // Switches the station's files to binary and leaves it so. Channel 5 also keeps the samples of
    // the last run written, which is why the tests look at other channels for their results.
    auto& ctx = station().chromatograms();
    ctx.options.ascii = false;
    EXPECT_EQ(WriteChromatogram(ctx, 4, f.dir.File(name), false, false), 1);
    return f.dir.File(name);
  }

  // The command toggles, so this may be called only while the window is closed; otherwise it would
  // close it. The reference ends with the window, and a test that closes and reopens has to take a
  // new one.
  ThreeDDialog& Open() {
    window().RunCommand(kThreeDCommand, Qt::NoModifier);
    ThreeDDialog* d = OpenThreeDWindow();
    EXPECT_NE(d, nullptr);
    return *d;
  }

  // Finds a button by its object name, "button" and the id. The type is part of the search: the
  // result is null for a button of another class, such as the zoom buttons, which are QToolButtons
  // and are looked up separately.
  QPushButton* Button(ThreeDDialog& d, int id) {
    return d.findChild<QPushButton*>(QString("button%1").arg(id));
  }

  std::vector<std::string> Names(ThreeDDialog& d) {
    std::vector<std::string> names;
    for (int i = 0; i < d.list_box()->count(); ++i)
      names.push_back(d.list_box()->item(i)->text().toStdString());
    return names;
  }

  test::DesktopFixture f;
};

TEST_F(ThreeDDialogTest, CommandTogglesTheWindowWhichWorksWithoutOpenGl) {
  QAction* item = window().action(kThreeDCommand);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->shortcut(), QKeySequence("3"));
  ThreeDDialog& d = Open();
  EXPECT_TRUE(item->isChecked());
  EXPECT_EQ(d.windowTitle(), "3D display");
  ASSERT_FALSE(OpenGlAvailable());
  EXPECT_EQ(d.gl_view(), nullptr);
  EXPECT_TRUE(d.unavailable_label()->isVisibleTo(&d));
  // Without a GL view there is no picture to take, so copying yields a null image instead of
  // failing.
  EXPECT_TRUE(d.CopyImage().isNull());
  // Empty: nothing to scroll, the times read zero.
  EXPECT_EQ(d.time_text(1018)->text(), "0.000");
  for (int id : {1600, 1601, 1602}) EXPECT_FALSE(d.scroll_bar(id)->isEnabled()) << id;

  window().RunCommand(kThreeDCommand, Qt::NoModifier);
  EXPECT_EQ(OpenThreeDWindow(), nullptr);
  EXPECT_FALSE(item->isChecked());
  // Close does what the command does.
  Open();
  Button(*OpenThreeDWindow(), 2)->click();
  EXPECT_EQ(OpenThreeDWindow(), nullptr);
  EXPECT_FALSE(item->isChecked());
}

TEST_F(ThreeDDialogTest, AddedFilesFillTheListAndTheButtonsReorderIt) {
  // The time texts are worked out from channel 1's rate, not from the files: at 10 Hz, 500 points
  // are 50 seconds, or the 0.833 minutes expected below.
  station().channels()[0].rate_hz = 10;
  const std::vector<std::string> files = {WriteRun("A.CHR", 600, 1000),
                                          WriteRun("B.CHR", 500, 2000), f.dir.File("MISSING.CHR"),
                                          WriteRun("C.CHR", 700, 3000)};
  ThreeDDialog& d = Open();
  // Stands in for the file chooser, which would otherwise wait for a user. The list names a file
  // that was not written, to show that loading goes on after it.
  d.ask_chromatograms = [&] { return files; };
  Button(d, 1221)->click();
  // The missing file is skipped; channel 6 is left empty.
  EXPECT_EQ(Names(d), (std::vector<std::string>{"A.CHR", "B.CHR", "C.CHR"}));
  EXPECT_EQ(station().channels()[5].sample_count, 0);
  EXPECT_EQ(settings().min_x, 0);
  // The range ends with the shortest of the runs, which have 600, 500 and 700 samples.
  EXPECT_EQ(settings().max_x, 500);
  EXPECT_EQ(d.graph().point_count, 500);
  EXPECT_EQ(d.time_text(1019)->text(), "0.833");
  EXPECT_TRUE(d.scroll_bar(1600)->isEnabled());
  EXPECT_FALSE(d.scroll_bar(1601)->isEnabled());  // the window is the whole run

  struct Step {
    int row, button;
    std::vector<std::string> names;
    int selected;
  };
  // Each step works on the list that the one before it left. Button 1214 moves the selected run
  // up, 1216 moves it down and 1220 removes it. A moved run stays selected: C goes from row 2 to
  // row 1, and A then goes from row 0 to row 1.
  const Step steps[] = {
      {0, 1214, {"A.CHR", "B.CHR", "C.CHR"}, 0},  // up at the top: nothing
      {2, 1216, {"A.CHR", "B.CHR", "C.CHR"}, 2},  // down at the bottom: nothing
      {2, 1214, {"A.CHR", "C.CHR", "B.CHR"}, 1}, {0, 1216, {"C.CHR", "A.CHR", "B.CHR"}, 1},
      {1, 1220, {"C.CHR", "B.CHR"}, 1},  // the same position stays selected
  };
  for (const Step& s : steps) {
    d.list_box()->setCurrentRow(s.row);
    Button(d, s.button)->click();
    EXPECT_EQ(Names(d), s.names) << s.button;
    EXPECT_EQ(d.list_box()->currentRow(), s.selected) << s.button;
    // The selection is kept both in the list box and in the graph data, and the two must agree
    // after every button.
    EXPECT_EQ(d.graph().selected, s.selected) << s.button;
  }

  // Save and load the list through its buttons.
  const std::string list_file = f.dir.File("RUNS.3D");
  d.ask_list_file = [&](bool) { return list_file; };
  Button(d, 1228)->click();
  // The file starts with the UTF-8 byte order mark and a type line. Each run is stored without its
  // directory and ends in two carriage returns and a line feed, an exact form that the comparison
  // pins down.
  EXPECT_EQ(ReadFileBytes(list_file), "\xEF\xBB\xBF<TYPE>=3D\r\nC.CHR\r\r\nB.CHR\r\r\n");
  // Empties the list first, so the names seen after loading must have come from the file.
  Button(d, 1215)->click();
  EXPECT_TRUE(Names(d).empty());
  Button(d, 1227)->click();
  EXPECT_EQ(Names(d), (std::vector<std::string>{"C.CHR", "B.CHR"}));
}

TEST_F(ThreeDDialogTest, ZoomHalvesTheRangeAndStopsAutoScaleAndCloseKeepsIt) {
  // Each click halves both bounds towards zero: -0.1 becomes -0.05 and then -0.025, while 1.0
  // becomes 0.5 and then 0.25. Set before the window opens, because it takes its range from here
  // at that time.
  settings().min_y = -0.1;
  settings().max_y = 1.0;
  settings().autoscale = 1;
  ThreeDDialog& d = Open();
  EXPECT_TRUE(d.auto_scale_box()->isChecked());
  auto* zoom_in = d.findChild<QToolButton*>("button1225");
  zoom_in->click();
  zoom_in->click();
  EXPECT_DOUBLE_EQ(d.ranges().y_lo, -0.025);
  EXPECT_DOUBLE_EQ(d.ranges().y_hi, 0.25);
  EXPECT_FALSE(d.auto_scale_box()->isChecked());
  EXPECT_EQ(settings().autoscale, 0);
  // The zoomed range is written back to the settings on closing; d must not be used after this.
  d.CloseWindow();
  EXPECT_DOUBLE_EQ(settings().min_y, -0.025);
  EXPECT_DOUBLE_EQ(settings().max_y, 0.25);

  // A stored bound of 0 opens at channel 1's display range.
  settings().max_y = 0;
  // The channel's range is in thousandths of the plot's unit, so 500 opens as 0.5. The lower bound
  // is not 0 and therefore stays at the stored -0.025.
  station().channels()[0].display_max = 500;
  ThreeDDialog& again = Open();
  EXPECT_DOUBLE_EQ(again.ranges().y_lo, -0.025);
  EXPECT_DOUBLE_EQ(again.ranges().y_hi, 0.5);
}

TEST_F(ThreeDDialogTest, SettingsDialogStoresEveryFieldAndCancelKeepsThem) {
  ThreeDDialog& d = Open();
  const ThreeDSettings before = settings();
  // Takes the place of running the settings dialog modally; false stands for a cancelled dialog,
  // after which nothing may be stored.
  d.exec_settings = [](QDialog&) { return false; };
  Button(d, 1212)->click();
  EXPECT_EQ(settings().display_type, before.display_type);

  // Starts as true, so the check below also fails if the replacement is never called.
  bool timer_ran_in_dialog = true;
  d.exec_settings = [&](QDialog& dialog) {
    // Looked at while the dialog is up: the timer restarts the view, and it has to rest until the
    // dialog is done and then run again.
    timer_ran_in_dialog = d.stop_start_timer()->isActive();
    auto& s = static_cast<ThreeDSettingsDialog&>(dialog);
    s.projection(1)->setChecked(true);
    s.display_type(2)->setChecked(true);
    s.description(1)->setChecked(true);
    s.summary_box()->setChecked(true);
    s.areas_box()->setChecked(true);
    s.hardware_box()->setChecked(false);
    s.autosave_field()->setText("4");
    s.max_field()->setText("250");
    s.min_field()->setText("-5");
    // Replaces the colour chooser as well, since a second modal dialog would block the test. It
    // must be set before the background button is clicked.
    s.ask_colour = [](const QColor&) { return QColor(10, 20, 30); };
    s.findChild<QPushButton*>("background")->click();
    s.findChild<QPushButton*>("ok")->click();
    return s.result() == QDialog::Accepted;
  };
  Button(d, 1212)->click();
  EXPECT_FALSE(timer_ran_in_dialog);
  EXPECT_TRUE(d.stop_start_timer()->isActive());
  const ThreeDSettings& s = settings();
  EXPECT_EQ(s.projection_type, 1);
  EXPECT_EQ(s.display_type, 2);
  EXPECT_EQ(s.description, 1);
  EXPECT_EQ(s.summary, 1);
  EXPECT_EQ(s.areas, 1);
  EXPECT_EQ(s.hardware, 0);
  EXPECT_EQ(s.autosave, 4);
  // The colour is packed with red in the lowest byte, then green, then blue: 10 + 20 * 256 + 30 *
  // 65536 is 1971210.
  EXPECT_EQ(s.back_color, 10 | 20 << 8 | 30 << 16);
  // The fields show thousandths of the stored unit: 250 is kept as 0.25 and -5 as -0.005. The open
  // view takes the new range at once.
  EXPECT_DOUBLE_EQ(s.max_y, 0.25);
  EXPECT_DOUBLE_EQ(s.min_y, -0.005);
  EXPECT_DOUBLE_EQ(d.ranges().y_hi, 0.25);
}

TEST_F(ThreeDDialogTest, StopStartTimerFollowsTheSettingAndRestartsTheView) {
  // The setting is text in seconds and the timer counts milliseconds, so "2" gives 2000. It is
  // written before opening because the window reads it when it is built.
  station().settings().Write(settings::kDisplay3DStopStart, "2");
  ThreeDDialog& d = Open();
  EXPECT_EQ(d.stop_start_timer()->interval(), 2000);
  EXPECT_TRUE(d.stop_start_timer()->isActive());
  station().channels()[0].samples.assign(100, 5);
  station().channels()[0].capacity = station().channels()[0].sample_count = 100;
  AddToThreeD(station(), 0, false);
  // Firing keeps the list and the settings.
  QMetaObject::invokeMethod(d.stop_start_timer(), "timeout", Qt::DirectConnection);
  // The timeout was called directly and had finished before this line, so no waiting is needed.
  // The restart keeps the same dialog object, and d stays valid.
  EXPECT_EQ(OpenThreeDWindow(), &d);
  EXPECT_EQ(d.list_box()->count(), 1);
  station().settings().Write(settings::kDisplay3DStopStart, "0");
  // The changed setting takes effect with a rebuild, and 0 turns the timer off.
  d.Rebuild();
  EXPECT_FALSE(d.stop_start_timer()->isActive());
}

TEST_F(ThreeDDialogTest, PostRunAddsAndAutosavesOnlyWithTheWindowOpen) {
  Channel& c = station().channels()[0];
  c.samples.assign(50, 7);
  c.capacity = c.sample_count = 50;
  c.data_file = "RUN.CHR";
  settings().autosave = 3;
  const auto& add = station().postrun().hooks.add_to_3d;
  ASSERT_TRUE(add);
  // With the window closed, the third run reaches the autosave count of 3 but nothing is saved:
  // the runs pile up in the list and the file reads as empty.
  for (int i = 0; i < 3; ++i) add(0);
  EXPECT_EQ(ProgramThreeDList().size(), 3u);
  EXPECT_EQ(ReadFileBytes(f.dir.File("Autosave1.3D")), "");

  ProgramThreeDList().Clear();
  ThreeDDialog& d = Open();
  // With the window open, the third run completes the set: the list is saved to Autosave1.3D and
  // then emptied, ready for the next three.
  for (int i = 0; i < 3; ++i) add(0);
  EXPECT_EQ(ProgramThreeDList().size(), 0u);
  EXPECT_EQ(d.list_box()->count(), 0);
  const std::string saved = ReadFileBytes(f.dir.File("Autosave1.3D"));
  // Searched for as a part of the file because a header stands before the names. The three lines
  // must follow each other directly.
  EXPECT_NE(saved.find("RUN.CHR\r\r\nRUN.CHR\r\r\nRUN.CHR\r\r\n"), std::string::npos);

  // The view's "Add to 3D display" never autosaves.
  EXPECT_TRUE(ViewDialogAvailable(5021));
  for (int i = 0; i < 3; ++i) OpenViewDialog(window().view(), station(), 5021, 0, -1);
  EXPECT_EQ(d.list_box()->count(), 3);
}

TEST_F(ThreeDDialogTest, ToChannel1AndTheComponentMenu) {
  Channel& c6 = station().channels()[5];
  c6.samples = {1, 2, 3, 4};
  c6.capacity = c6.sample_count = 4;
  c6.sample_interval = 250;
  c6.run_length = 1234;
  ThreeDDialog& d = Open();
  EXPECT_EQ(d.ComponentMenu(), nullptr);  // empty list
  AddToThreeD(station(), 5, false);
  Channel& c1 = station().channels()[0];
  // Gives channel 1 an earlier run, so that the test can see it kept when nothing is selected and
  // dropped when the selected run is copied in.
  c1.previous_runs = std::make_unique<Channel>();
  Button(d, 1021)->click();  // nothing selected: nothing happens
  EXPECT_NE(c1.previous_runs, nullptr);
  d.list_box()->setCurrentRow(0);
  Button(d, 1021)->click();
  EXPECT_EQ(c1.samples, (std::vector<Sample>{1, 2, 3, 4}));
  EXPECT_EQ(c1.sample_count, 4);
  EXPECT_EQ(c1.sample_interval, 250);
  // The run's length and sample interval come along with its samples, so the times on channel 1
  // stay those of the copied run.
  EXPECT_EQ(c1.run_length, 1234);
  EXPECT_EQ(c1.previous_runs, nullptr);

  EXPECT_EQ(d.ComponentMenu(), nullptr);  // channel 1 has no components
  c1.rate_hz = 10;
  ComponentEntry& a = c1.components.emplace_back();
  a.name = "Methane";
  ComponentEntry& b = c1.components.emplace_back();
  b.name = "Ethane";
  b.window_start = 500;  // milli-minutes
  b.window_end = 1500;
  // The caller owns the menu, and null stands for no menu: with an empty list, or when channel 1
  // has no components.
  const std::unique_ptr<QMenu> menu = d.ComponentMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[1]->text(), "Ethane");
  // An entry carries 5000 plus the component's index, so Ethane, at index 1, has 5001.
  EXPECT_EQ(menu->actions()[1]->data().toInt(), 5001);
  d.WindowFromComponent(1);
  // Milli-minutes become sample positions through channel 1's rate: 500 is 30 seconds, or 300
  // samples at 10 Hz, and 1500 gives 900. The window is not cut to the run, which has just 4
  // samples here.
  EXPECT_EQ(settings().min_x, 300);
  EXPECT_EQ(settings().max_x, 900);
}

TEST(ThreeDPicture, PageScaleAndThePrintedPage) {
  // The scale is the largest whole factor that fits both ways. 2000 / 400 and 1500 / 300 both give
  // 5; a height of 700 allows 2; a width of 300 is less than the view's 400 and gives 0.
  EXPECT_EQ(PageScale(2000, 1500, 400, 300), 5);
  EXPECT_EQ(PageScale(2000, 700, 400, 300), 2);
  EXPECT_EQ(PageScale(300, 700, 400, 300), 0);

  QImage picture(4, 3, QImage::Format_RGB32);
  picture.fill(QColor(1, 2, 3));
  view::RecordingPrintDevice page({2000, 700, 0, 0, 300, 300, 256, true});
  // The size on paper follows from the view's 400 x 300 and the factor 2, which makes 800 x 600;
  // the 4 x 3 pixels of the picture itself have no part in it.
  EXPECT_EQ(PrintThreeDPicture(page, picture, 400, 300), PrintOutcome::Printed);
  EXPECT_EQ(page.ops, (std::vector<std::string>{"startdoc Corvantile 3D", "startpage",
                                                "bitmap 0,0 800,600", "endpage", "enddoc"}));
  // A view larger than the page is shrunk to fit, not cut off.
  view::RecordingPrintDevice small({200, 300, 0, 0, 300, 300, 256, true});
  // The whole factor would be 0 here, so the view is scaled by 200 / 400 instead: 400 x 300
  // becomes 200 x 150 and keeps its proportions.
  PrintThreeDPicture(small, picture, 400, 300);
  EXPECT_EQ(small.With("bitmap"), (std::vector<std::string>{"bitmap 0,0 200,150"}));
  // No off-screen picture: the document is abandoned.
  view::RecordingPrintDevice none({2000, 700, 0, 0, 300, 300, 256, true});
  // The document is already started when the missing picture is noticed, so it has to be aborted
  // rather than just left, and no page is begun.
  EXPECT_EQ(PrintThreeDPicture(none, QImage(), 400, 300), PrintOutcome::Aborted);
  EXPECT_EQ(none.ops, (std::vector<std::string>{"startdoc Corvantile 3D", "abortdoc"}));
}

}  // namespace
}  // namespace corv::ui
