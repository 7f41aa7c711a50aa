// The FTP step as the station wires it: the post-run hook sends through the
// station's FtpDelivery, and a method reloaded after a download keeps its
// commands only when the installation allows downloaded commands.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/ChromatogramFile.h"
#include "delivery/DownloadedCommands.h"
#include "platform/Clock.h"
#include "platform/HeadlessHost.h"
#include "station/Station.h"
#include "tests/delivery/FtpTestServer.h"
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

TEST(FtpStationTest, DownloadedMethodFilesLoseTheirCommandsOnDisk) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  test::WriteFileBytes(dir.File("MELDRIX.INI"), "");
  const std::string site = dir.File("site");
  fs::create_directories(site + "/GC1/DOWNLOAD");
  test::FtpTestServer server(site);
  ASSERT_TRUE(server.running())
      << "the FTP test server (/usr/bin/python3, pyftpdlib) did not start";
  const std::string method =
      "<TYPE>=CONTROL\r\n<CHANNEL 1 ACTIVE>=1\r\n<CHANNEL 1 LAB NAME>=GC1\r\n"
      "<CHANNEL 1 POSTRUN FTP RESULTS>=1\r\n<CHANNEL 1 POSTRUN FTP ADDRESS>=" +
      server.address() + "\r\n<CHANNEL 1 POSTRUN FTP USERNAME>=" + test::FtpTestServer::kUser +
      "\r\n<CHANNEL 1 POSTRUN FTP PASSWORD>=" + test::FtpTestServer::kPassword + "\r\n";
  test::WriteFileBytes(dir.File("DEFAULT.CON"), method);
  // The site's new method runs a program after every run.
  test::WriteFileBytes(site + "/GC1/DOWNLOAD/DEFAULT.CON",
                       method + "<CHANNEL 1 POSTRUN DOS COMMAND>=notify.sh\r\n");
  test::WriteFileBytes(dir.File("RUN.RES"), "results\r\n");

  HeadlessHost host;
  FakeClock clock;
  Station station(host, clock, StationOptions{.settings_path = dir.File("MELDRIX.INI")});
  ASSERT_TRUE(station.LoadMethod(dir.File("DEFAULT.CON"), true));
  FtpFiles files;
  files.results_path = dir.File("RUN.RES");
  files.results_name = "RUN.RES";
  ASSERT_TRUE(station.postrun().hooks.send_ftp(0, files));  // the method came down
  ASSERT_NE(test::ReadFileBytes(dir.File("DEFAULT.CON")).find("notify.sh"), std::string::npos);
  station.postrun().hooks.reload_method();
  EXPECT_EQ(station.channels()[0].postrun_command.str(), "");
  // Written back without it, so the next load (another process) runs nothing.
  EXPECT_EQ(test::ReadFileBytes(dir.File("DEFAULT.CON")).find("notify.sh"), std::string::npos);
  HeadlessHost other_host;
  Station next(other_host, clock, StationOptions{.settings_path = dir.File("MELDRIX.INI")});
  ASSERT_TRUE(next.LoadMethod(dir.File("DEFAULT.CON"), true));
  EXPECT_EQ(next.channels()[0].postrun_command.str(), "");
  EXPECT_EQ(next.channels()[0].lab_name.str(), "GC1");
}

TEST(FtpStationTest, ReceivedRunInChannelOneKeepsChannelOnesFileName) {
  test::TempDir dir;
  test::WriteFileBytes(dir.File("MELDRIX.INI"), "");
  HeadlessHost host;
  FakeClock clock;
  Station station(host, clock, StationOptions{.settings_path = dir.File("MELDRIX.INI")});
  Channel& two = station.channels()[1];
  station.channels().AllocateSampleBuffer(two, 10, host);
  two.sample_count = 10;
  two.data_file = "DEMO2.CHR";
  ASSERT_EQ(WriteChromatogram(station.chromatograms(), 1, dir.File("DEMO2.CHR"), false, false), 1);
  station.channels()[0].data_file = "DEMO1.CHR";
  ASSERT_TRUE(station.ftp().hooks.load_channel_1);
  ASSERT_TRUE(station.ftp().hooks.load_channel_1(dir.File("DEMO2.CHR")));
  EXPECT_EQ(station.channels()[0].sample_count, 10);
  EXPECT_EQ(station.channels()[0].data_file.str(), "DEMO1.CHR");
}

}  // namespace
}  // namespace corv
