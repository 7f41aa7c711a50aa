// The autosampler link on real pseudo-terminal pairs: the station opens the
// pair's terminal end through a [Serial] COMn entry, the test reads what
// reaches the other end. Ports follow the control files the station loads.

#include "automation/AutosamplerLink.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "method/EventTable.h"
#include "tests/automation/SerialStationFixture.h"

namespace corv {
namespace {

class AutosamplerLinkTest : public test::SerialStationFixture {
 protected:
  void LoadWithPort(int port) { SerialStationFixture::LoadWithPort("AUTOSAMPLER PORT", port); }
  size_t PortNotices() const {
    return SerialStationFixture::PortNotices(msg::kAutosamplerPortError);
  }

  std::vector<std::string> Traces() const {
    std::vector<std::string> lines;
    for (const HostCall& c : host.CallsOf(HostCallKind::Trace))
      if (c.text.find("utosampler") != std::string::npos) lines.push_back(c.text);
    return lines;
  }
};

TEST_F(AutosamplerLinkTest, ScriptsGoOutAsOneLineWithoutBlanksOrComments) {
  LoadWithPort(5);
  struct Case {
    const char* script;
    const char* wire;
  };
  const Case cases[] = {
      // A blank between two commands, and one inside a command.
      {"INJECT WAIT10\r\nVI AL3", "INJECTWAIT10VIAL3\r\n"},
      // A comment ends at its own line: the next line's command is sent.
      {"INJECT // start the tray\r\nWAIT10", "INJECTWAIT10\r\n"},
      {"\tINJECT\t//x\r\n//only a comment\r\nWAIT 5 // last", "INJECTWAIT5\r\n"},
      {"", "\r\n"},
      {"// nothing but a comment", "\r\n"},
      // A single slash is no comment.
      {"RATE 1/2", "RATE1/2\r\n"},
  };
  for (const Case& c : cases) {
    station->autosampler_link().SendAutosamplerScript(c.script);
    EXPECT_EQ(first.Read(), c.wire) << c.script;
  }
  EXPECT_EQ(Traces(), (std::vector<std::string>{
                          "Opening autosampler port number 5",
                          "Writing autosampler command [INJECTWAIT10VIAL3]",
                          "Writing autosampler command [INJECTWAIT10]",
                          "Writing autosampler command [INJECTWAIT5]",
                          "Writing autosampler command []",
                          "Writing autosampler command []",
                          "Writing autosampler command [RATE1/2]",
                      }));
}

TEST_F(AutosamplerLinkTest, TheAutosamplerControlEventSendsItsScript) {
  LoadWithPort(5);
  Channel& ch = station->channels()[0];
  EventEntry e;
  e.kind = kEventAutosamplerControl;
  e.time = 0;
  e.text = "INJECT // go\r\nWAIT 5";
  InsertEvent(ch, e);
  ch.next_event = &ch.events.front();
  ExecuteDueEvents(ch, 0, station->relays(), host);
  EXPECT_EQ(first.Read(), "INJECTWAIT5\r\n");
}

TEST_F(AutosamplerLinkTest, OnlyANewPortNumberReopensThePort) {
  AutosamplerLink& link = station->autosampler_link();
  LoadWithPort(5);
  EXPECT_EQ(link.open_port(), 5);
  // The same number keeps the open port: no close, no second open.
  LoadWithPort(5);
  station->OpenAutosamplerLink();
  EXPECT_EQ(Traces(), (std::vector<std::string>{"Opening autosampler port number 5"}));
  link.SendAutosamplerScript("A");
  EXPECT_EQ(first.Read(), "A\r\n");

  LoadWithPort(6);
  EXPECT_EQ(link.open_port(), 6);
  link.SendAutosamplerScript("B");
  EXPECT_EQ(second.Read(), "B\r\n");
  EXPECT_EQ(first.Read(), "");

  // Port 0 closes it; nothing is sent then.
  LoadWithPort(0);
  EXPECT_EQ(link.open_port(), 0);
  link.SendAutosamplerScript("C");
  EXPECT_EQ(second.Read(), "");
  EXPECT_EQ(Traces(), (std::vector<std::string>{
                          "Opening autosampler port number 5",
                          "Writing autosampler command [A]",
                          "Closing autosampler port",
                          "Opening autosampler port number 6",
                          "Writing autosampler command [B]",
                          "Closing autosampler port",
                      }));
  EXPECT_EQ(PortNotices(), 0u);

  // The queue window's Close takes a number set meanwhile.
  station->method().overall.autosampler_port = 5;
  station->OpenAutosamplerLink();
  EXPECT_EQ(link.open_port(), 5);
  // Exit closes it.
  station->ShutDown();
  EXPECT_EQ(link.open_port(), 0);
  EXPECT_EQ(Traces().back(), "Closing autosampler port");
}

TEST_F(AutosamplerLinkTest, APortThatFailsToOpenIsTriedAgainAtTheNextLoad) {
  LoadWithPort(7);
  EXPECT_EQ(station->autosampler_link().open_port(), 0);
  EXPECT_EQ(PortNotices(), 1u);
  LoadWithPort(7);
  EXPECT_EQ(PortNotices(), 2u);
  // A number no device can have fails the same way.
  station->method().overall.autosampler_port = 100000;
  station->OpenAutosamplerLink();
  EXPECT_EQ(PortNotices(), 3u);
  EXPECT_EQ(station->autosampler_link().open_port(), 0);
}

// A line that is gone: the write fails, the port is opened again, and when
// that cannot reach the line either the script is reported as not sent and
// the dead descriptor is given up.
TEST_F(AutosamplerLinkTest, AFailedWriteShowsTheNoticeAndGivesUpTheDeadLine) {
  LoadWithPort(5);
  ::close(first.master);  // the line is gone: writes fail with an I/O error
  first.master = -1;
  EXPECT_FALSE(station->autosampler_link().SendAutosamplerScript("INJECT"));
  EXPECT_EQ(PortNotices(), 1u);
  EXPECT_EQ(station->autosampler_link().open_port(), 0);
}

// A line that drops and comes back (a USB adapter pulled out and put back,
// here a new pseudo-terminal under the same device name) takes the next
// script: the dead descriptor is replaced by a new open.
TEST_F(AutosamplerLinkTest, ALineThatComesBackIsOpenedAgain) {
  const std::string device = dir.File("ttyCOM8");
  ASSERT_EQ(::symlink(first.path.c_str(), device.c_str()), 0);
  station->settings().WriteString("Serial", "COM8", device);
  LoadWithPort(8);
  ASSERT_TRUE(station->autosampler_link().SendAutosamplerScript("VIAL 1"));
  EXPECT_EQ(first.Read(), "VIAL1\r\n");
  ::close(first.master);
  first.master = -1;
  test::PtyPair back;
  ::unlink(device.c_str());
  ASSERT_EQ(::symlink(back.path.c_str(), device.c_str()), 0);
  EXPECT_TRUE(station->autosampler_link().SendAutosamplerScript("INJECT"));
  EXPECT_EQ(back.Read(), "INJECT\r\n");
  EXPECT_EQ(PortNotices(), 0u);
  EXPECT_EQ(station->autosampler_link().open_port(), 8);
}

// The command-line tool's file commands load methods without taking the
// instrument's lines.
TEST_F(AutosamplerLinkTest, AStationWithoutSerialOutputsLeavesThePortsAlone) {
  station = std::make_unique<Station>(
      host, clock,
      StationOptions{.settings_path = dir.File("MELDRIX.INI"), .serial_outputs = false});
  LoadWithPort(5);
  station->OpenAutosamplerLink();
  EXPECT_EQ(station->autosampler_link().open_port(), 0);
  EXPECT_FALSE(station->postrun().hooks.send_wits);
  EXPECT_TRUE(Traces().empty());
}

}  // namespace
}  // namespace corv

namespace corv {
namespace {

// A flush waits for the bytes' time on a 9600-baud line plus a second, so
// the longest script (1999 bytes, over two seconds) is not a port error.
TEST(InstrumentFlushTimeoutTest, GrowsWithTheBytesOnTheWire) {
  const struct {
    size_t bytes;
    int timeout_ms;
  } cases[] = {{0, 1000}, {2, 1003}, {960, 2000}, {1999, 3083}, {9600, 11000}};
  for (const auto& c : cases) EXPECT_EQ(InstrumentFlushTimeoutMs(c.bytes), c.timeout_ms) << c.bytes;
}

}  // namespace
}  // namespace corv
