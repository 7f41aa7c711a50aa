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
#include "quant/ComponentFile.h"
#include "station/Station.h"
#include "tests/delivery/FtpTestServer.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

// The site as the tests use it: an FTP server on loopback over `dir/site`,
// and an installation in `dir` whose method sends to it.
struct SiteAndInstallation {
  explicit SiteAndInstallation(const std::string& settings) : server(site) {
    test::WriteFileBytes(dir.File("MELDRIX.INI"), settings);
    method =
        "<TYPE>=CONTROL\r\n<CHANNEL 1 ACTIVE>=1\r\n<CHANNEL 1 LAB NAME>=GC1\r\n"
        "<CHANNEL 1 POSTRUN FTP RESULTS>=1\r\n<CHANNEL 1 POSTRUN FTP ADDRESS>=" +
        server.address() + "\r\n<CHANNEL 1 POSTRUN FTP USERNAME>=" + test::FtpTestServer::kUser +
        "\r\n<CHANNEL 1 POSTRUN FTP PASSWORD>=" + test::FtpTestServer::kPassword +
        "\r\n<CHANNEL 1 EVENT FILE>=" + dir.File("LOCAL.EVT") + "\r\n";
    test::WriteFileBytes(dir.File("DEFAULT.CON"), method);
    test::WriteFileBytes(dir.File("RUN.RES"), "results\r\n");
  }
  // One post-run FTP step of channel 1 and the reload after it.
  bool SendAndReload(Station& station) {
    FtpFiles files;
    files.results_path = dir.File("RUN.RES");
    files.results_name = "RUN.RES";
    const bool fetched = station.postrun().hooks.send_ftp(0, files);
    if (fetched) station.postrun().hooks.reload_method();
    return fetched;
  }
  std::string Download(const std::string& name) const { return site + "/GC1/DOWNLOAD/" + name; }

  test::TempDir dir;
  // Made before the server starts on it.
  const std::string site = [this] {
    std::filesystem::create_directories(dir.File("site/GC1/DOWNLOAD"));
    return dir.File("site");
  }();
  test::FtpTestServer server;
  std::string method;
};

bool HasDosCommand(const Channel& c, const std::string& text) {
  for (const EventEntry& e : c.events)
    if (e.kind == kEventDosCommand && e.text.str() == text) return true;
  return false;
}

// Every method file that comes down loses its commands on disk, whether or
// not it is the method loaded now (a later load of any of them runs
// nothing); the local files of the method keep theirs, and
// AllowDownloadedCommands=1 keeps them all.
TEST(FtpStationTest, DownloadedFilesLoseTheirCommandsAndLocalFilesKeepTheirs) {
  for (const bool allowed : {false, true}) {
    SCOPED_TRACE(allowed);
    SiteAndInstallation s(allowed ? "[FTP]\r\nAllowDownloadedCommands=1\r\n" : "");
    ASSERT_TRUE(s.server.running())
        << "the FTP test server (/usr/bin/python3, pyftpdlib) did not start";
    test::WriteFileBytes(s.dir.File("LOCAL.EVT"),
                         "<TYPE>=EVENT\r\nDOS COMMAND \"local.sh\" AT 100\r\n");
    // The site's new method runs a program after every run; its other
    // files would run theirs when loaded later.
    test::WriteFileBytes(s.Download("DEFAULT.CON"),
                         s.method + "<CHANNEL 1 POSTRUN DOS COMMAND>=notify.sh\r\n");
    // Files are named by path: the test does not run in the installation's folder.
    test::WriteFileBytes(s.Download("OTHER.CON"),
                         "<TYPE>=CONTROL\r\n<CHANNEL 1 ACTIVE>=1\r\n<CHANNEL 1 EVENT FILE>=" +
                             s.dir.File("OTHER.EVT") +
                             "\r\n<CHANNEL 1 COMP FILE>=" + s.dir.File("OTHER.CPT") +
                             "\r\n<CHANNEL 2 POSTRUN DOS COMMAND>=other.sh\r\n");
    test::WriteFileBytes(s.Download("OTHER.EVT"),
                         "<TYPE>=EVENT\r\nA ON AT 0\r\nDOS COMMAND \"evil.sh\" AT 200\r\n");
    {
      HeadlessHost host;
      Channel c;
      ComponentEntry row;
      row.name = "Methane";
      row.alarm_command = 1;
      row.alarm_command_text = "alarm.sh";
      c.components.push_back(row);
      ASSERT_TRUE(WriteComponentFile(s.Download("OTHER.CPT"), c, false, host));
    }

    HeadlessHost host;
    FakeClock clock;
    Station station(host, clock, StationOptions{.settings_path = s.dir.File("MELDRIX.INI")});
    ASSERT_TRUE(station.LoadMethod(s.dir.File("DEFAULT.CON"), true));
    ASSERT_TRUE(s.SendAndReload(station));
    EXPECT_EQ(station.channels()[0].postrun_command.str(), allowed ? "notify.sh" : "");
    // The local event file is no download: it keeps its command, on disk
    // and in the loaded method.
    EXPECT_TRUE(HasDosCommand(station.channels()[0], "local.sh"));
    EXPECT_NE(test::ReadFileBytes(s.dir.File("LOCAL.EVT")).find("local.sh"), std::string::npos);

    // The files that came down, loaded later (another process, a queue row).
    HeadlessHost other_host;
    Station next(other_host, clock, StationOptions{.settings_path = s.dir.File("MELDRIX.INI")});
    ASSERT_TRUE(next.LoadMethod(s.dir.File("OTHER.CON"), true));
    EXPECT_EQ(next.channels()[1].postrun_command.str(), allowed ? "other.sh" : "");
    EXPECT_EQ(HasDosCommand(next.channels()[0], "evil.sh"), allowed);
    EXPECT_EQ(next.channels()[0].events.size(), allowed ? 2u : 1u);
    ASSERT_EQ(next.channels()[0].components.size(), 1u);
    EXPECT_EQ(next.channels()[0].components.front().alarm_command_text.str(),
              allowed ? "alarm.sh" : "");
    for (const char* name : {"DEFAULT.CON", "OTHER.CON", "OTHER.EVT", "OTHER.CPT"}) {
      EXPECT_FALSE(std::filesystem::exists(s.Download(name))) << name;
      EXPECT_FALSE(std::filesystem::exists(s.dir.File(std::string(name) + ".download"))) << name;
    }
    // Only the command's value went; the rest of the control file is as it came.
    const std::string con = test::ReadFileBytes(s.dir.File("DEFAULT.CON"));
    EXPECT_EQ(
        con, s.method + "<CHANNEL 1 POSTRUN DOS COMMAND>=" + (allowed ? "notify.sh" : "") + "\r\n");
  }
}

// A method from the site that names a file outside the installation (the
// user's shell start-up file as its results log, a data folder elsewhere, a
// name climbing out with "..") is refused: the local method stays as it was,
// the file stays on the site, and a notice names the key.
TEST(FtpStationTest, ADownloadedMethodThatWritesOutsideTheInstallationIsRefused) {
  struct Case {
    const char* key;
    std::string value;
  } cases[] = {
      {"CHANNEL 1 POSTRUN LOG FILENAME", "/root/.bashrc"},
      {"DATA FILE PATH", "/etc/profile.d"},
      {"CHANNEL 2 FILE", "../../../home/lab/.bashrc"},
      {"CHANNEL 1 POSTRUN RESULTS FIXED FILENAME", "C:\\Users\\lab\\.profile"},
      {"CHANNEL 3 POSTRUN FILENAMES LIST", "A.CHR|/tmp/elsewhere/B.CHR"},
      {"CHANNEL 1 FILE", "RUN$(touch /tmp/x)\x1B.CHR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    SiteAndInstallation s("");
    ASSERT_TRUE(s.server.running())
        << "the FTP test server (/usr/bin/python3, pyftpdlib) did not start";
    const std::string downloaded = s.method + "<" + c.key + ">=" + c.value + "\r\n";
    test::WriteFileBytes(s.Download("DEFAULT.CON"), downloaded);
    HeadlessHost host;
    FakeClock clock;
    Station station(host, clock, StationOptions{.settings_path = s.dir.File("MELDRIX.INI")});
    ASSERT_TRUE(station.LoadMethod(s.dir.File("DEFAULT.CON"), true));
    EXPECT_FALSE(s.SendAndReload(station));
    EXPECT_EQ(test::ReadFileBytes(s.dir.File("DEFAULT.CON")), s.method);
    EXPECT_EQ(test::ReadFileBytes(s.Download("DEFAULT.CON")), downloaded);
    EXPECT_FALSE(std::filesystem::exists(s.dir.File("DEFAULT.CON.download")));
    bool told = false;
    for (const std::string& m : host.Messages())
      told = told || (m.find("DEFAULT.CON refused") != std::string::npos &&
                      m.find(c.key) != std::string::npos);
    EXPECT_TRUE(told);
  }
  // Names inside stay allowed: relative ones, and the installation's own folder.
  SiteAndInstallation s("");
  ASSERT_TRUE(s.server.running());
  const std::string inside = s.method + "<DATA FILE PATH>=" + s.dir.File("data") +
                             "\r\n<CHANNEL 1 POSTRUN LOG FILENAME>=logs/RUN.LOG\r\n"
                             "<CHANNEL 1 FILE>=.\\RUN1.CHR\r\n";
  test::WriteFileBytes(s.Download("DEFAULT.CON"), inside);
  HeadlessHost host;
  FakeClock clock;
  Station station(host, clock, StationOptions{.settings_path = s.dir.File("MELDRIX.INI")});
  ASSERT_TRUE(station.LoadMethod(s.dir.File("DEFAULT.CON"), true));
  EXPECT_TRUE(s.SendAndReload(station));
  EXPECT_EQ(test::ReadFileBytes(s.dir.File("DEFAULT.CON")), inside);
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
