// Serial pumps on a real pseudo-terminal pair: the link opens the pair's
// terminal end through a [Serial] COMn entry, the test reads the other end.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "acquisition/DriverRelays.h"
#include "acquisition/PumpLinks.h"
#include "acquisition/SerialPorts.h"
#include "method/EventTable.h"
#include "method/SettingsFile.h"
#include "platform/HeadlessHost.h"
#include "tests/acquisition/FakeDriver.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

using Pty = test::PtyPair;

// Channel 1 is active on COM3, which leads to the pseudo-terminal; COM4 names a path that does not
// exist, for the port that cannot open.
class PumpLinksTest : public ::testing::Test {
 protected:
  // The settings object is constructed before this body writes its file, so the COM entries are
  // found only because they are read later.
  PumpLinksTest() : settings(dir.File("MELDRIX.INI")) {
    test::WriteFileBytes(dir.File("MELDRIX.INI"), "[Serial]\r\nCOM3=" + pty.path +
                                                      "\r\nCOM4=" + dir.File("missing") + "\r\n");
    channels[0].active = 1;
    channels[0].pump_port = 3;
  }

  // Declaration order matters: the directory must exist before settings takes a path in it, and
  // pumps comes last because it is built from the members above.
  test::TempDir dir;
  Pty pty;
  SettingsFile settings;
  ChannelTable channels;
  HeadlessHost host;
  PumpLinks pumps{channels, settings, host};
};

TEST_F(PumpLinksTest, OpeningResetsThePumpAndTracesTheOutcome) {
  pumps.Open();
  EXPECT_TRUE(pumps.is_open(0));
  EXPECT_EQ(pty.Read(), "RE");
  std::vector<std::string> traces;
  // The outcome arrives as two traces, one for the attempt and one for its result, so their order
  // is compared too.
  for (const HostCall& c : host.CallsOf(HostCallKind::Trace)) traces.push_back(c.text);
  EXPECT_EQ(traces, (std::vector<std::string>{"<opening -", " OK>"}));
  // An inactive channel's pump stays closed.
  channels[0].active = 0;
  pumps.Open();
  EXPECT_FALSE(pumps.is_open(0));
}

TEST_F(PumpLinksTest, AnUnchangedCommandGoesOutAgainOnlyOnTheTwelfthCall) {
  pumps.Open();
  EXPECT_EQ(pty.Read(), "RE");
  // Twelve identical commands leave two copies on the line, so ten of the calls wrote nothing.
  for (int i = 0; i < 12; ++i) pumps.Command(0, "FL050");
  EXPECT_EQ(pty.Read(), "FL050FL050");
  pumps.Start(0);
  pumps.Stop(0);
  EXPECT_EQ(pty.Read(), "RUST");
}

TEST(FlowCommandTest, HundredthsBecomeThreeDigitsWithinRange) {
  // The value is divided by 100 with the remainder dropped, then held within 0 to 999: 5099 gives
  // 050, 99 gives 000, and 100000 would give 1000 but stops at 999.
  const std::pair<int32_t, const char*> cases[] = {
      {100000, "FL999"}, {99999, "FL999"}, {5099, "FL050"}, {99, "FL000"}, {-1, "FL000"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(FlowCommand(value), text) << value;
}

TEST_F(PumpLinksTest, FlowOpensAClosedLinkAndLeavesPortlessChannelsToTheAnalogueOutput) {
  EXPECT_FALSE(pumps.Flow(1, 5000));  // channel 2 has no pump port
  // Nothing has called Open here, so Flow opens the link itself and the RE reset precedes the flow
  // command.
  EXPECT_TRUE(pumps.Flow(0, 100000));
  EXPECT_EQ(pty.Read(), "REFL999");
  EXPECT_TRUE(pumps.Flow(0, -20));
  // The link is still open, so no second RE is sent.
  EXPECT_EQ(pty.Read(), "FL000");
  // A port that does not open sends nothing and stays closed.
  channels[1].pump_port = 4;
  // True means that the channel has a pump port, not that the command went out.
  EXPECT_TRUE(pumps.Flow(1, 5000));
  EXPECT_FALSE(pumps.is_open(1));
}

TEST_F(PumpLinksTest, PumpEventsReachOnlyPumpsOneToSix) {
  pumps.Open();
  // Drains the RE from opening, so that the later reads see only what the events send.
  pty.Read();
  test::FakeLoader loader;
  AcquisitionDriver driver(loader);
  DriverRelays relays(channels, driver);
  relays.set_pumps(&pumps);
  Channel& ch = channels[0];
  EventEntry start7;
  start7.kind = kEventPumpStart;
  start7.pump = 7;
  EventEntry start1 = start7;
  start1.pump = 1;
  InsertEvent(ch, start7);
  // The cursor is set by hand to the entry that should run next.
  ch.next_event = &ch.events.front();
  ExecuteDueEvents(ch, 0, relays, host);
  EXPECT_EQ(pty.Read(), "");
  InsertEvent(ch, start1);
  // Both events have the same time, and the later insertion lands at the back; starting there runs
  // just the pump 1 event. Pump numbers count from 1, so it reaches the link of channel index 0.
  ch.next_event = &ch.events.back();
  ExecuteDueEvents(ch, 0, relays, host);
  EXPECT_EQ(pty.Read(), "RU");
}

TEST_F(PumpLinksTest, AWriteThatFailsClosesTheLink) {
  pumps.Open();
  pty.Read();
  close(pty.master);  // the line is gone: writes fail with an I/O error
  // The system may hand the closed descriptor number to another file, so it is not kept.
  pty.master = -1;
  pumps.Command(0, "ST");
  EXPECT_FALSE(pumps.is_open(0));
  EXPECT_EQ(host.CallsOf(HostCallKind::Trace).back().text, "<fail>");
}

TEST(SerialPortTest, AWriteToALineThatStopsTakingDataTimesOut) {
  Pty pty;
  SerialPort port;
  ASSERT_TRUE(port.Open(pty.path, SerialLine{}));
  // Nobody reads the other end: the terminal's buffer fills up.
  const SerialResult r = port.Write(std::string(1 << 20, 'x'), 200);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
}

TEST(SerialPortTest, ANonTerminalOrMissingDeviceIsRefused) {
  test::TempDir dir;
  test::WriteFileBytes(dir.File("plain"), "x");
  SerialPort port;
  EXPECT_FALSE(port.Open(dir.File("plain"), SerialLine{}).ok);
  EXPECT_FALSE(port.Open(dir.File("missing"), SerialLine{}).ok);
  EXPECT_FALSE(port.Open(dir.File("plain"), SerialLine{1234, 8, Parity::None, 1}).ok);
  EXPECT_FALSE(port.is_open());
}

TEST(SerialPortTest, ComNumbersMapToDevices) {
  // COM numbers count from 1 and ttyS devices from 0, so COM3 is ttyS2. A configured path takes
  // precedence, and 0 yields no path.
  EXPECT_EQ(ComDevicePath(3, ""), "/dev/ttyS2");
  EXPECT_EQ(ComDevicePath(1, "/dev/ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(ComDevicePath(0, ""), "");
  // The reverse mapping needs a ttyS name with a number; other names give 0, which stands for no
  // COM number.
  EXPECT_EQ(DefaultComNumber("/dev/ttyS2"), 3);
  EXPECT_EQ(DefaultComNumber("/dev/ttyUSB0"), 0);
  EXPECT_EQ(DefaultComNumber("/dev/ttyS"), 0);
}

// A small sysfs tree: an Arduino on ttyACM0, another USB adapter on
// ttyUSB0 and a built-in port without a USB parent.
TEST(SerialPortsTest, TheArduinoIsFoundByItsUsbIdentifiersAndItsComNumber) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  const fs::path root = dir.File("sys");
  auto usb = [&](const std::string& tty, const std::string& dev, const char* vid, const char* pid) {
    // The identifiers sit in the device directory, while the tty's link points to its child "1.0",
    // so the lookup has to climb from the link's target to find them.
    const fs::path device = root / "devices" / dev;
    fs::create_directories(device / "1.0");
    std::ofstream(device / "idVendor") << vid << "\n";
    std::ofstream(device / "idProduct") << pid << "\n";
    fs::create_directories(root / "class" / "tty" / tty);
    fs::create_directory_symlink(device / "1.0", root / "class" / "tty" / tty / "device");
  };
  usb("ttyUSB0", "usb1/1-1", "0403", "6001");
  usb("ttyACM0", "usb1/1-2", "2341", "0074");
  fs::create_directories(root / "devices" / "platform" / "serial");
  fs::create_directories(root / "class" / "tty" / "ttyS0");
  fs::create_directory_symlink(root / "devices" / "platform" / "serial",
                               root / "class" / "tty" / "ttyS0" / "device");

  test::WriteFileBytes(dir.File("MELDRIX.INI"), "[Serial]\r\nCOM7=/dev/ttyACM0\r\n");
  SettingsFile settings(dir.File("MELDRIX.INI"));
  HeadlessHost host;
  const auto ports = ListComPorts(settings, root.string());
  // ttyS0 is left out because no USB identifiers lie above it.
  ASSERT_EQ(ports.size(), 2u);
  // ttyACM0 comes first although it was created second, so the result does not follow creation
  // order.
  EXPECT_EQ(ports[0].usb.device, "/dev/ttyACM0");
  EXPECT_EQ(ports[0].com, 7);
  EXPECT_EQ(ports[1].com, 0);  // no COM number names ttyUSB0
  // The result is the COM number from the settings entry, not an index into the list.
  EXPECT_EQ(FindArduinoPort(settings, host, root.string()), 7);
  const auto traces = host.CallsOf(HostCallKind::Trace);
  EXPECT_TRUE(std::any_of(traces.begin(), traces.end(),
                          [](const HostCall& c) { return c.text == "Arduino found on port 7"; }));

  // Without a COM number the board cannot be reached: nothing is found.
  test::WriteFileBytes(dir.File("MELDRIX.INI"), "");
  SettingsFile bare(dir.File("MELDRIX.INI"));
  EXPECT_EQ(FindArduinoPort(bare, host, root.string()), 0);
  // A missing sysfs root gives the same 0 as a board without a COM number.
  EXPECT_EQ(FindArduinoPort(bare, host, dir.File("nothing")), 0);
}

}  // namespace
}  // namespace corv
