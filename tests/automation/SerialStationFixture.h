#pragma once
// A station whose settings file maps COM5 and COM6 to two real
// pseudo-terminal pairs (the test reads what arrives at their other ends)
// and COM7 to a device that does not exist.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/Messages.h"
#include "platform/Clock.h"
#include "platform/HeadlessHost.h"
#include "station/Station.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempDir.h"

namespace corv::test {

class SerialStationFixture : public ::testing::Test {
 protected:
  SerialStationFixture() {
    WriteFileBytes(dir.File("MELDRIX.INI"), "[Serial]\r\nCOM5=" + first.path +
                                                "\r\nCOM6=" + second.path +
                                                "\r\nCOM7=" + dir.File("missing") + "\r\n");
    station = std::make_unique<Station>(host, clock,
                                        StationOptions{.settings_path = dir.File("MELDRIX.INI")});
  }

  // A whole-file load of a control file that sets `key` (a port) to `port`.
  void LoadWithPort(const std::string& key, int port) {
    const std::string path = dir.File("PORT" + std::to_string(port) + ".CON");
    WriteFileBytes(path, "<TYPE>=CONTROL\r\n<" + key + ">=" + std::to_string(port) + "\r\n");
    ASSERT_TRUE(station->LoadMethod(path, true));
  }

  // The 5-second notices of message `number` shown so far.
  size_t PortNotices(int number) const {
    const auto notices = host.CallsOf(HostCallKind::Notice);
    return static_cast<size_t>(std::count_if(
        notices.begin(), notices.end(),
        [&](const HostCall& c) { return c.text == LookupString(number) && c.number == 5; }));
  }

  TempDir dir;
  PtyPair first, second;
  HeadlessHost host;
  FakeClock clock;
  std::unique_ptr<Station> station;
};

}  // namespace corv::test
