// The channel, details, datalogger, overall dialogs and the relay/pump
// window on the offscreen platform, driven through their controls on a
// desktop program with the fake driver.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "core/Paths.h"
#include "method/ControlFile.h"
#include "method/SettingsKeys.h"
#include "tests/ui/UiFixture.h"
#include "ui/ChannelDetailsDialog.h"
#include "ui/ChannelsDialog.h"
#include "ui/DataloggerDialog.h"
#include "ui/OverallDialog.h"
#include "ui/RelayWindow.h"
#include "ui/SettingsCommands.h"
#include "ui/SettingsDialogSupport.h"
#include "ui/SettingsValues.h"

namespace corv::ui {
namespace {

using test::DesktopFixture;

// Counts the recorded driver calls whose text begins with "init_device"; rfind with position 0
// matches at the start of the string alone. Start-up may already have left some in the record, so
// the tests take the count before an action and compare it afterwards instead of expecting a fixed
// number.
int Inits() {
  int n = 0;
  for (const std::string& c : corv::test::FakeState().calls)
    if (c.rfind("init_device", 0) == 0) ++n;
  return n;
}

// Compares the whole recorded text, arguments included: "switch_relay 2 1" and "switch_relay 2 0"
// are counted apart. Calls recorded before the last clear() of the record are gone from the count.
int Count(const std::string& call) {
  const auto& calls = corv::test::FakeState().calls;
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

// Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value; a
// failed start is reported and the test goes on. The reference points into the fixture's program,
// so the fixture must outlive it.
Station& Started(DesktopFixture& f) {
  EXPECT_TRUE(f.program->Start());
  return f.program->station();
}

TEST(SettingsValuesTest, MinutesRoundHalfAwayFromZeroInTheUsersSeparator) {
  // Minutes are held as whole milli-minutes. 0.0005 minutes is 0.5 of a unit and goes up to 1,
  // -0.0005 goes down to -1, and 12.3456 is 12345.6 units and becomes 12346.
  const std::pair<const char*, int32_t> cases[] = {
      {"0.0004", 0}, {"0.0005", 1}, {"-0.0005", -1}, {"-0.0004", 0}, {"12.3456", 12346}};
  for (const auto& [text, mm] : cases) {
    // Starts at a value that no case expects, so a read that reports success without storing a
    // result fails even where the expected result is 0.
    int32_t got = 99;
    EXPECT_TRUE(ReadMinutes(text, '.', got));
    EXPECT_EQ(got, mm) << text;
  }
  // Text that is no number returns false and must leave the caller's variable as it was. The same
  // variable then takes "1,5" with a comma as the separator, which shows that a later good read
  // does overwrite it.
  int32_t kept = 7;
  EXPECT_FALSE(ReadMinutes("abc", '.', kept));
  EXPECT_EQ(kept, 7);
  EXPECT_TRUE(ReadMinutes("1,5", ',', kept));
  EXPECT_EQ(kept, 1500);
  EXPECT_EQ(ShowMinutes(1500, ','), "1,500");
  EXPECT_EQ(ShowReal(-2.5, 1, ','), "-2,5");
  // There is no failure flag here: text that is no number and a negative number both come back as
  // 0, so a caller cannot tell them from a typed 0.
  EXPECT_EQ(ReadWhole("x"), 0);
  EXPECT_EQ(ReadWhole("-3"), 0);
}

TEST(SettingsDialogsTest, ChannelsDialogKeepsChannelOneShownAndReinitialisesOnlyForActive) {
  DesktopFixture f;
  Station& station = Started(f);
  struct Case {
    const char* what;
    std::function<void(ChannelsDialog&)> edit;
    bool reinit;
  };
  // The cases run in this order on one station and each stores its edit, so later dialogs open on
  // what earlier ones left. Of the three edits, the change of a channel's active flag is the one
  // expected to initialise the device again.
  const Case cases[] = {
      {"all displays off",
       [](ChannelsDialog& d) {
         for (auto& row : d.rows) row.display->setChecked(false);
       },
       false},
      {"integrate only", [](ChannelsDialog& d) { d.rows[2].integrate->toggle(); }, false},
      {"active of channel 3", [](ChannelsDialog& d) { d.rows[2].active->toggle(); }, true},
  };
  for (const Case& c : cases) {
    // Taken anew for each case, so that an initialisation caused by one case is not counted for
    // the next.
    const int before = Inits();
    ChannelsDialog dialog(station, false);
    c.edit(dialog);
    dialog.Store();
    EXPECT_EQ(Inits() > before, c.reinit) << c.what;
  }
  // The first case unchecked the display box of every row, channel 1's included, and stored that;
  // Store must still leave channel 1 shown.
  EXPECT_EQ(station.channels()[0].display, 1);
  EXPECT_EQ(station.channels()[2].active, 1);
  // Doors to dialogs nobody has wired are shown disabled.
  ChannelsDialog sheet(station, true);
  EXPECT_TRUE(sheet.rows[0].doors[ChannelsDialog::kDetails]->isEnabled());
  EXPECT_FALSE(sheet.rows[0].doors[ChannelsDialog::kEvents]->isEnabled());
}

TEST(SettingsDialogsTest, DetailsStoreTheirConventions) {
  DesktopFixture f;
  Station& station = Started(f);
  Channel& c = station.channels()[1];
  struct Case {
    bool checked;
    const char* text;
    int32_t stored;
  };
  // The field counts channels from 1 and the stored value from 0, with -1 for none: "3" is stored
  // as 2. A number or text that is not accepted gives -1, and so does an unchecked box, whatever
  // its field says.
  for (const Case& k :
       {Case{true, "7", -1}, Case{true, "abc", -1}, Case{true, "3", 2}, Case{false, "3", -1}}) {
    ChannelDetailsDialog d(station, 1);
    d.baseline->setChecked(k.checked);
    d.baseline_channel->setText(k.text);
    d.Store();
    EXPECT_EQ(c.baseline_channel, k.stored) << k.text;
  }
  // This count serves both halves below: the first Store must leave it unchanged, and the remote
  // start stored afterwards must raise it.
  const int before = Inits();
  ChannelDetailsDialog d(station, 1);
  EXPECT_TRUE(d.acquire_from_previous->isEnabled());
  // Each field gets an edge value before a single Store: a negative half unit that rounds to -1, a
  // positive one that rounds to 1, a maximum that cannot be read, an empty port that becomes 0,
  // and a text longer than its field.
  d.end_time->setText("-0.0005");
  d.relative_start->setText("0.0005");
  d.max->setText("not a number");
  d.pump_port->setText("");
  d.description->setText("A description longer than twenty-four");
  d.Store();
  EXPECT_EQ(c.run_length, -1);
  EXPECT_EQ(c.relative_start, 1);
  EXPECT_EQ(c.display_max, 100.0);
  EXPECT_EQ(c.pump_port, 0);
  // The stored name holds the first 24 characters of what was typed; the cut falls inside the word
  // "than".
  EXPECT_EQ(c.instrument.str(), "A description longer tha");
  EXPECT_EQ(Inits(), before);  // nothing of the hardware changed
  ChannelDetailsDialog remote(station, 1);
  remote.remote_start->toggle();
  remote.Store();
  EXPECT_GT(Inits(), before);
  // Channel 1 has no channel before it to acquire from, so its control is disabled, while channel
  // 2's was enabled above.
  ChannelDetailsDialog first(station, 0);
  EXPECT_FALSE(first.acquire_from_previous->isEnabled());
}

TEST(SettingsDialogsTest, OverallReinitialisesOnlyForHardwareChanges) {
  DesktopFixture f;
  Station& station = Started(f);
  ChannelTable& channels = station.channels();
  channels[3].rate_index = 5;  // another rate on a later channel is no change
  int before = Inits();
  {
    OverallDialog d(station);
    // Picks the rate channel 1 already has. The comparison is with channel 1, so Store does not
    // initialise again, yet it still writes this rate to every channel and so replaces the 5 given
    // to channel 4.
    d.rate->setCurrentIndex(channels[0].rate_index);
    d.data_path->setText(QString::fromStdString(f.dir.path() + "/runs/today/"));
    d.Store();
  }
  EXPECT_EQ(Inits(), before);
  for (const Channel& c : channels) EXPECT_EQ(c.rate_index, channels[0].rate_index);
  // The path was typed with a slash at its end; joining a file name to the stored path must give
  // one slash between them, not two.
  EXPECT_EQ(JoinPath(station.method().overall.data_file_path.str(), "A.CHR"),
            f.dir.path() + "/runs/today/A.CHR");
  {
    OverallDialog d(station);
    d.rate->setCurrentIndex(2);
    d.Store();
  }
  EXPECT_GT(Inits(), before);
  // Index 2 stands for 5 Hz, and Store keeps the index and the rate in step on the later channels
  // too, here channel 6.
  EXPECT_EQ(channels[5].rate_hz, 5);
}

TEST(SettingsDialogsTest, TheArduinoSearchFillsAnEmptyPortAndReinitialises) {
  namespace fs = std::filesystem;
  // Maps COM9 to the device name that the search is going to find, which is how a found
  // /dev/ttyACM0 turns into port number 9.
  DesktopFixture f({}, "[Serial]\r\nCOM9=/dev/ttyACM0\r\n");
  Station& station = Started(f);
  // Builds a small copy of the sysfs layout: the tty's "device" link leads to the directory "1.0",
  // and the vendor and product ids lie in that directory's parent. A search has to go up from the
  // link's target to read them.
  const fs::path root = f.dir.File("sys");
  fs::create_directories(root / "devices" / "usb" / "1.0");
  std::ofstream(root / "devices" / "usb" / "idVendor") << "2341\n";
  std::ofstream(root / "devices" / "usb" / "idProduct") << "0074\n";
  fs::create_directories(root / "class" / "tty" / "ttyACM0");
  fs::create_directory_symlink(root / "devices" / "usb" / "1.0",
                               root / "class" / "tty" / "ttyACM0" / "device");
  // This option is shared by the whole process and not owned by the fixture, so it is set back to
  // /sys below; later tests would otherwise search a directory that belongs to this one.
  SettingsOptions().sysfs_root = root.string();
  station.method().overall.board_model = kBoardArduino;
  station.channels()[0].port_number = 0;
  const int before = Inits();
  {
    // Opening the dialog runs the search and fills the field, since port number 0 counts as empty.
    // The channel itself gets the number and its name with Store.
    OverallDialog d(station);
    EXPECT_EQ(d.port->text(), "9");
    d.Store();
  }
  SettingsOptions().sysfs_root = "/sys";
  EXPECT_EQ(station.channels()[0].port_number, 9);
  EXPECT_EQ(station.channels()[0].port_name.str(), "9");
  EXPECT_GT(Inits(), before);
}

TEST(SettingsDialogsTest, RelayWindowFollowsTheRelaysAndKeepsItsPlace) {
  DesktopFixture f;
  Station& station = Started(f);
  MainWindow& w = *f.program->window();
  w.RunCommand(kRelayWindowCommand, Qt::NoModifier);
  RelayWindow* relays = OpenRelayWindow();
  ASSERT_NE(relays, nullptr);
  // Drops what start-up and opening the window recorded, so the counts below cover just the relay
  // calls made from here on.
  corv::test::FakeState().calls.clear();
  station.acquisition().relays.SetRelay(2, true);
  station.acquisition().relays.SetRelay(2, true);
  station.acquisition().relays.RefreshRelayWindow();
  // Setting a relay to the state it already has is still sent to the driver: two equal SetRelay
  // calls give two recorded switches.
  EXPECT_EQ(Count("switch_relay 2 1"), 2);
  EXPECT_TRUE(relays->buttons[2]->on());
  QTest::mouseClick(relays->buttons[2], Qt::LeftButton);
  EXPECT_FALSE(relays->buttons[2]->on());
  EXPECT_EQ(Count("switch_relay 2 0"), 1);
  // A typed speed outside 0.01..99.99 is not taken.
  relays->speed->setText("120");
  // QLineEdit emits editingFinished on Return or loss of focus, not on setText, so the test emits
  // the signal itself to make the window look at the typed value.
  emit relays->speed->editingFinished();
  EXPECT_EQ(station.method().overall.pump_speed, 1.0);
  // The bar runs upside down: a value of -1 raises the speed by one step of 0.1, from 1.0 to 1.1.
  // The comparison has a tolerance because 1.1 has no exact binary form.
  relays->speed_bar->setValue(-1);
  EXPECT_NEAR(station.method().overall.pump_speed, 1.1, 1e-9);
  w.RunCommand(kRelayWindowCommand, Qt::NoModifier);
  EXPECT_EQ(OpenRelayWindow(), nullptr);
  int l, r, t, b;
  EXPECT_TRUE(ParseWindowPlace(station.settings().Read(settings::kWindowsRelays), l, r, t, b));
}

// Closed by its close box or by Escape, the window is gone and keeps its
// place: the next command opens it again where it was.
TEST(SettingsDialogsTest, RelayWindowClosedByItselfOpensAgainWhereItWas) {
  DesktopFixture f;
  Station& station = Started(f);
  MainWindow& w = *f.program->window();
  struct Case {
    const char* how;
    void (*close)(RelayWindow&);
  } cases[] = {
      {"close box", [](RelayWindow& r) { r.close(); }},
      {"Escape", [](RelayWindow& r) { QTest::keyClick(&r, Qt::Key_Escape); }},
  };
  // Moves by 30 before each case, to 70 and then 100, so the second case cannot pass on the place
  // that the first one saved.
  int left = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    w.RunCommand(kRelayWindowCommand, Qt::NoModifier);
    RelayWindow* relays = OpenRelayWindow();
    ASSERT_NE(relays, nullptr);
    ASSERT_TRUE(relays->isVisible());
    left += 30;
    relays->move(left, 50);
    // Read after the move and before the closing, because the window is deleted below and can no
    // longer be asked.
    const QRect place = relays->geometry();
    c.close(*relays);
    // The window is freed by a deferred delete. No event loop runs between these statements, so
    // the pending deletion is carried out by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenRelayWindow(), nullptr);
    EXPECT_FALSE(w.action(kRelayWindowCommand)->isChecked());
    // The setting holds left, right, top and bottom in that order. QRect's right() and bottom()
    // name the last pixel inside, so 1 is added to get the outer edges that are stored.
    EXPECT_EQ(station.settings().Read(settings::kWindowsRelays),
              std::to_string(place.left()) + "," + std::to_string(place.right() + 1) + "," +
                  std::to_string(place.top()) + "," + std::to_string(place.bottom() + 1));
    w.RunCommand(kRelayWindowCommand, Qt::NoModifier);
    ASSERT_NE(OpenRelayWindow(), nullptr);
    EXPECT_TRUE(OpenRelayWindow()->isVisible());
    EXPECT_EQ(OpenRelayWindow()->geometry(), place);
    // The same command closes an open window, which leaves the next case to start with none.
    w.RunCommand(kRelayWindowCommand, Qt::NoModifier);
    EXPECT_EQ(OpenRelayWindow(), nullptr);
  }
}

// A method saved with the relay window open opens it at start-up.
TEST(SettingsDialogsTest, TheMethodsRelaysFlagOpensTheWindowAtStartUp) {
  DesktopFixture f;
  // Must be written before the program starts, because start-up is when this method is read.
  corv::test::WriteFileBytes(f.dir.File("DEFAULT.CON"),
                             test::TwoChannelMethod() + "<RELAYS>=1\r\n");
  Started(f);
  EXPECT_NE(OpenRelayWindow(), nullptr);
  f.program->window()->RunCommand(kRelayWindowCommand, Qt::NoModifier);
  EXPECT_EQ(OpenRelayWindow(), nullptr);
}

TEST(SettingsDialogsTest, AControlFileSavedAfterTheDialogsLoadsBackTheSameValues) {
  DesktopFixture f;
  Station& station = Started(f);
  {
    ChannelDetailsDialog d(station, 1);
    d.description->setText("Column B");
    d.end_time->setText("12.345");
    d.overlay->setChecked(true);
    // Typed as channel 4 and expected back as 3, since channel numbers are stored from 0.
    d.overlay_channel->setText("4");
    d.control_by[2]->setChecked(true);
    d.norm_area->setText("1.2345");
    d.Store();
    DataloggerDialog l(station.channels(), 1);
    l.on->setChecked(true);
    l.gain->setText("2.5");
    l.relay->setCurrentIndex(6);
    l.Store();
    OverallDialog o(station);
    o.unknown_label->setText("unknown");
    o.display_end->setText("7.5");
    o.mdl_limit->setText("0.3");
    o.window_title->setText("GC-2");
    o.Store();
  }
  const std::string path = f.dir.File("EDITED.CON");
  ASSERT_TRUE(SaveControlFile(station.method_context(), path));
  // A second program with its own directory and default values, so what is compared below can have
  // come from the saved file alone. The first fixture stays alive because it holds that file and
  // the values to compare with.
  DesktopFixture g;
  Station& fresh = Started(g);
  ASSERT_TRUE(LoadControlFile(fresh.method_context(), path, {}));
  const Channel& a = station.channels()[1];
  const Channel& b = fresh.channels()[1];
  EXPECT_EQ(b.instrument.str(), a.instrument.str());
  // Compared with literal numbers where the dialogs convert, so a conversion that went wrong
  // before the saving is noticed too: 12.345 minutes must be 12345, and 7.5 minutes further down
  // must be 7500.
  EXPECT_EQ(b.run_length, 12345);
  EXPECT_EQ(b.overlay, 3);
  EXPECT_EQ(b.temperature_type, 2);
  EXPECT_DOUBLE_EQ(b.norm_area_adjustment, 1.2345);
  EXPECT_EQ(b.datalogger, 1);
  EXPECT_DOUBLE_EQ(b.datalogger_gain, 2.5);
  EXPECT_EQ(b.autorange_relay, 6);
  const OverallSettings& o = fresh.method().overall;
  EXPECT_EQ(o.unknown_label.str(), "unknown");
  EXPECT_EQ(o.display_end, 7500);
  EXPECT_DOUBLE_EQ(o.mdl_limit, 0.3);
  EXPECT_EQ(o.window_title.str(), "GC-2");
}

}  // namespace
}  // namespace corv::ui
