// The FTP step as the station wires it: the post-run hook sends through the
// station's FtpDelivery, and a method reloaded after a download keeps its
// commands only when the installation allows downloaded commands.

#include <gtest/gtest.h>

#include <string>

#include "delivery/DownloadedCommands.h"
#include "platform/Clock.h"
#include "platform/HeadlessHost.h"
#include "station/Station.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

TEST(FtpStationTest, DownloadedMethodRunsNoCommandsUnlessAllowed) {
  for (const bool allowed : {false, true}) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File("MELDRIX.INI"),
                         allowed ? "[FTP]\r\nAllowDownloadedCommands=1\r\n" : "");
    test::WriteFileBytes(dir.File("DEFAULT.CON"),
                         "<TYPE>=CONTROL\r\n<CHANNEL 1 ACTIVE>=1\r\n"
                         "<CHANNEL 1 POSTRUN DOS COMMAND>=notify.sh\r\n");
    HeadlessHost host;
    FakeClock clock;
    Station station(host, clock, StationOptions{.settings_path = dir.File("MELDRIX.INI")});
    ASSERT_TRUE(station.LoadMethod(dir.File("DEFAULT.CON"), true));
    EXPECT_EQ(station.ftp().queue_path(), dir.File("FTPQUEUE.TXT"));
    ASSERT_TRUE(station.postrun().hooks.send_ftp);
    ASSERT_TRUE(station.postrun().hooks.reload_method);

    station.postrun().hooks.reload_method();
    EXPECT_EQ(station.channels()[0].postrun_command.str(), allowed ? "notify.sh" : "") << allowed;
    bool traced = false;
    for (const HostCall& call : host.CallsOf(HostCallKind::Trace))
      traced = traced || call.text.find("\"notify.sh\" dropped") != std::string::npos;
    EXPECT_EQ(traced, !allowed);
  }
}

}  // namespace
}  // namespace corv
