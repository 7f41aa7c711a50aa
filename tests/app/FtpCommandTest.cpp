// The FTP step of the real command-line program on a copy of the demo
// installation, against a real FTP server on loopback: runs sent by the
// post-run step, queued while the server is down and delivered by the
// resend, mirrored by the receive pass; and a resend killed mid-way.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "delivery/FtpQueue.h"
#include "station/InstallationLock.h"
#include "tests/delivery/FtpTestServer.h"
#include "tests/support/ProgramOutput.h"
#include "tests/support/TempDir.h"

// POSIX leaves this declaration to the program. The spawned commands get this environment,
// including what the tests put there with setenv.
extern char** environ;

namespace corv {
namespace {

namespace fs = std::filesystem;

using test::ProgramOutput;

// Changes the first occurrence only. A missing text marks the test as failed, but the assertion
// returns from this function alone: the caller carries on with the text unchanged.
void Replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// Everything lives under one temporary folder: the installation, the server's root, the folder for
// received files and the program's configuration. The accessors build these paths, so the tests
// and the method file agree on them.
class FtpCommandTest : public ::testing::Test {
 protected:
  // The demo installation with six-second runs, channel 1 sending its
  // results and data file to `address` as lab "North Plant 2".
  void SetUp() override {
    fs::copy(fs::path(CORV_SOURCE_DIR) / "demo", inst(), fs::copy_options::recursive);
    // The server's root is made here, before any test starts a server on it.
    fs::create_directories(site_root());
    test::WriteFileBytes(dir_.File("simulator.ini"),
                         "[Simulator]\n[Channel1]\nPeaks=0.05:150000:0.01\n[Channel2]\nPeaks=\n");
  }
  // Kept apart from SetUp because the address is known only once a test has started its server or
  // picked a port. Call it once per test: the line it looks for stays in the file, so a second
  // call would insert the whole block again.
  void Configure(const std::string& address) {
    std::string con = test::ReadFileBytes(inst() + "/DEFAULT.CON");
    for (size_t p = con.find("TIME>=1000"); p != std::string::npos; p = con.find("TIME>=1000"))
      con.replace(p, 10, "TIME>=100");
    // The new lines go in right behind the setting that saves results, which must be present with
    // value 1 and end in a plain line feed.
    Replace(con, "<CHANNEL 1 POSTRUN SAVE RESULTS>=1\n",
            "<CHANNEL 1 POSTRUN SAVE RESULTS>=1\n<CHANNEL 1 POSTRUN FTP DATA>=1\n"
            "<CHANNEL 1 POSTRUN FTP RESULTS>=1\n<CHANNEL 1 POSTRUN FTP ADDRESS>=" +
                address + "\n<CHANNEL 1 POSTRUN FTP USERNAME>=" + test::FtpTestServer::kUser +
                "\n<CHANNEL 1 POSTRUN FTP PASSWORD>=" + test::FtpTestServer::kPassword +
                "\n<CHANNEL 1 POSTRUN FTP RECEIVE PATH>=" + receive() +
                "\n<CHANNEL 1 POSTRUN FTP RECEIVE DATABASE>=1" +
                "\n<CHANNEL 1 LAB NAME>=North Plant 2\n");
    test::WriteFileBytes(inst() + "/DEFAULT.CON", con);
  }
  // Runs the program to its end and returns both output streams as one text. Tests that must kill
  // the program midway start it themselves instead.
  std::string Cli(const std::string& arguments, int& status) {
    return ProgramOutput("XDG_CONFIG_HOME=" + dir_.File("config") +
                             " CORV_SIMULATOR_SETTINGS=" + dir_.File("simulator.ini") +
                             " " CORV_CLI_PATH " " + arguments + " --dir " + inst() + " 2>&1",
                         status);
  }
  std::string inst() const { return dir_.File("inst"); }
  std::string site_root() const { return dir_.File("site"); }
  std::string receive() const { return dir_.File("receive"); }
  std::string queue() const { return inst() + "/FTPQUEUE.TXT"; }

  test::TempDir dir_;
};

TEST_F(FtpCommandTest, RunMadeWhileTheServerIsDownIsDeliveredByTheResend) {
  // The port goes into the method while nothing listens on it; the server is started on the same
  // port later, so the method need not change.
  const int port = test::UnusedLoopbackPort();
  Configure("127.0.0.1:" + std::to_string(port));
  int status = -1;
  std::string out = Cli("acquire", status);
  // The run itself succeeds even though its files could not be delivered.
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("FTP: "), std::string::npos) << out;
  EXPECT_EQ(out.find(test::FtpTestServer::kPassword), std::string::npos) << out;
  // Each queue line holds the local path, a comma and the remote name, ending in CR LF. The
  // results file comes before the data file.
  EXPECT_EQ(test::ReadFileBytes(queue()),
            inst() + "/DEMO1.RES,DEMO1.RES\r\n" + inst() + "/DEMO1.CHR,DEMO1.CHR\r\n");

  test::FtpTestServer server(site_root(), port);
  ASSERT_TRUE(server.running())
      << "the FTP test server (/usr/bin/python3, pyftpdlib) did not start";
  out = Cli("ftp resend", status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("0 files waiting"), std::string::npos) << out;
  EXPECT_EQ(test::ReadFileBytes(queue()), "");
  // The site folder follows from the lab name: "North Plant 2" becomes "NORTH_PLANT_2".
  EXPECT_EQ(test::ReadFileBytes(site_root() + "/NORTH_PLANT_2/DEMO1.RES"),
            test::ReadFileBytes(inst() + "/DEMO1.RES"));
  EXPECT_EQ(test::ReadFileBytes(site_root() + "/NORTH_PLANT_2/DEMO1.CHR"),
            test::ReadFileBytes(inst() + "/DEMO1.CHR"));

  // The next run (under the next name: the first is protected) goes
  // straight to the site, and a receive pass mirrors both.
  out = Cli("acquire", status);
  ASSERT_EQ(status, 0) << out;
  // The first run printed a line with "FTP: " when delivery failed, so its absence shows that this
  // one had nothing to report.
  EXPECT_EQ(out.find("FTP: "), std::string::npos) << out;
  out = Cli("ftp receive --json", status);
  ASSERT_EQ(status, 0) << out;
  // DEMO1 reached the site through the resend and DEMO02 directly; the receive pass has to fetch
  // both.
  for (const char* name : {"DEMO1", "DEMO02"}) {
    EXPECT_EQ(test::ReadFileBytes(receive() + "/NORTH_PLANT_2/" + name + ".RES"),
              test::ReadFileBytes(inst() + "/" + name + ".RES"))
        << name;
    EXPECT_TRUE(fs::exists(receive() + "/NORTH_PLANT_2/" + name + ".CHR")) << name;
  }
  // The received results went into the installation's results database,
  // made on first use, under the instrument folder's name.
  out = Cli("db runs --json", status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("\"source\": \"NORTH_PLANT_2\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"id\": 2"), std::string::npos) << out;  // two runs,
  EXPECT_EQ(out.find("\"id\": 3"), std::string::npos) << out;  // each imported once
}

TEST_F(FtpCommandTest, ResendKilledMidwayLeavesTheQueueComplete) {
  // Uploads at 256 kB/s: eight files of 64 kB take two seconds.
  test::FtpTestServer server(site_root(), 0, 256 * 1024);
  ASSERT_TRUE(server.running())
      << "the FTP test server (/usr/bin/python3, pyftpdlib) did not start";
  Configure(server.address());
  // The same queue in two forms: the entries to compare with later, and the text that is written
  // to the queue file.
  std::vector<QueuedFile> files;
  std::string lines;
  for (int i = 0; i < 8; ++i) {
    const std::string name = "RUN" + std::to_string(i) + ".RES";
    // Each file is filled with a letter of its own, from 'a' for RUN0 to 'h' for RUN7, so content
    // sent under the wrong name would be noticed.
    test::WriteFileBytes(inst() + "/" + name, std::string(64 * 1024, static_cast<char>('a' + i)));
    files.push_back({inst() + "/" + name, name});
    lines += inst() + "/" + name + "," + name + "\r\n";
  }
  // Writing the queue directly gives the resend its work without making eight runs.
  test::WriteFileBytes(queue(), lines);

  ::setenv("XDG_CONFIG_HOME", dir_.File("config").c_str(), 1);
  const std::string cli = CORV_CLI_PATH;
  // The program is spawned directly because the test needs its process id, while Cli returns only
  // after the program has ended. The pointers in argv lead into the strings of argv_text, which
  // must stay alive and unchanged until the spawn. The list has to end with a null pointer.
  std::vector<std::string> argv_text = {cli, "ftp", "resend", "--dir", inst()};
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, cli.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  // Killed once the third file is on its way.
  const std::string third = site_root() + "/NORTH_PLANT_2/RUN2.RES";
  // At about a quarter of a second per file, the third should appear after some half a second,
  // with well over a second of work still ahead. The 20 seconds only bound the wait if nothing
  // happens.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(third) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ::kill(pid, SIGKILL);
  // The wait makes sure the process is gone before the queue and the site are looked at.
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The loop also ends when time runs out; this tells the two cases apart.
  ASSERT_TRUE(fs::exists(third)) << "the resend did not get going";

  // Every file is either still queued or whole on the site.
  const std::vector<QueuedFile> left = ReadFtpQueue(queue());
  // With eight files queued at the start, at most seven may be left: finished uploads must have
  // been taken off the queue before the kill.
  EXPECT_LT(left.size(), files.size());
  for (const QueuedFile& f : files) {
    const bool queued = std::find(left.begin(), left.end(), f) != left.end();
    const std::string sent = site_root() + "/NORTH_PLANT_2/" + f.remote_name;
    // A file may be both on the site and still queued, if the kill fell between its upload and the
    // queue's update. Only a file that has left the queue must be complete, since no later resend
    // would send it again.
    if (!queued) {
      EXPECT_EQ(test::ReadFileBytes(sent), test::ReadFileBytes(f.local_path)) << f.remote_name;
    }
  }
  // The last file must still be waiting. Otherwise the resend had already finished, and the kill
  // would have tested nothing.
  EXPECT_TRUE(std::find(left.begin(), left.end(), files.back()) != left.end());

  // The next resend finishes the work.
  int code = -1;
  const std::string out = Cli("ftp resend", code);
  ASSERT_EQ(code, 0) << out;
  EXPECT_EQ(test::ReadFileBytes(queue()), "");
  // All eight are compared, including any whose upload was cut short and had to be repeated.
  for (const QueuedFile& f : files)
    EXPECT_EQ(test::ReadFileBytes(site_root() + "/NORTH_PLANT_2/" + f.remote_name),
              test::ReadFileBytes(f.local_path));
}

TEST_F(FtpCommandTest, RunKilledDuringItsUploadLeavesItsFilesQueued) {
  // Uploads at 128 bytes a second: the run's files take seconds to go up.
  test::FtpTestServer server(site_root(), 0, 128);
  ASSERT_TRUE(server.running())
      << "the FTP test server (/usr/bin/python3, pyftpdlib) did not start";
  Configure(server.address());
  ::setenv("XDG_CONFIG_HOME", dir_.File("config").c_str(), 1);
  ::setenv("CORV_SIMULATOR_SETTINGS", dir_.File("simulator.ini").c_str(), 1);
  const std::string cli = CORV_CLI_PATH;
  // The spawned acquire does not get the variables that Cli puts in front of its command, so they
  // are set in the test's own environment, which the child is given.
  std::vector<std::string> argv_text = {cli, "acquire", "--dir", inst()};
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, cli.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  // Killed once the data file is on its way up (under whatever name).
  const std::string folder = site_root() + "/NORTH_PLANT_2";
  // The folder does not exist until the first upload, which counts as not started; the error codes
  // keep a failed look from throwing. "CHR" is sought anywhere in the name, because a file on its
  // way may have a temporary one.
  const auto data_going = [&folder] {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    for (const auto& entry : fs::directory_iterator(folder, ec))
      if (entry.path().filename().string().find("CHR") != std::string::npos) return true;
    return false;
  };
  // The limit is longer than for the resend, because the run itself has to finish before its
  // upload starts.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!data_going() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Looks again after the kill, so this also fails if the wait simply ran out.
  ASSERT_TRUE(data_going()) << "the upload did not get going";

  // Each of the run's two files is whole on the site or still queued.
  const std::vector<QueuedFile> left = ReadFtpQueue(queue());
  for (const char* name : {"DEMO1.RES", "DEMO1.CHR"}) {
    const QueuedFile file{inst() + "/" + name, name};
    const bool queued = std::find(left.begin(), left.end(), file) != left.end();
    // Being there is not enough: the file counts as sent only if its bytes equal the local ones.
    // Existence is tested first, so a missing file is not read.
    const bool sent = fs::exists(folder + "/" + name) && test::ReadFileBytes(folder + "/" + name) ==
                                                             test::ReadFileBytes(file.local_path);
    EXPECT_TRUE(queued || sent) << name;
  }
  // No half file stands under a run's name.
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // A name with a leading dot is not a run's name, so an unfinished upload may remain under one.
    // Everything else in the folder must match the local file of the same name.
    if (name.front() == '.') continue;
    EXPECT_TRUE(test::ReadFileBytes(entry.path().string()) ==
                test::ReadFileBytes(inst() + "/" + name))
        << name;
  }
}

TEST_F(FtpCommandTest, ResendAndReceiveAreRefusedWhileAnotherProgramHoldsTheInstallation) {
  // The server is running and the method points at it, so an unreachable site cannot be the reason
  // for the failures below.
  test::FtpTestServer server(site_root());
  ASSERT_TRUE(server.running())
      << "the FTP test server (/usr/bin/python3, pyftpdlib) did not start";
  Configure(server.address());
  // There is one file waiting to be sent and, on the site, one waiting to be fetched. Without
  // them, unchanged folders would prove nothing.
  test::WriteFileBytes(inst() + "/Q.RES", "q");
  test::WriteFileBytes(queue(), inst() + "/Q.RES,Q.RES\r\n");
  fs::create_directories(site_root() + "/PLANT_A");
  test::WriteFileBytes(site_root() + "/PLANT_A/R.RES", "r");
  // The test process plays the other program. The lock is declared outside the loop so that it
  // lasts through both commands.
  InstallationLock lock;
  std::string why;
  ASSERT_TRUE(lock.Acquire(inst(), why)) << why;
  for (const std::string verb : {"resend", "receive"}) {
    int status = -1;
    const std::string out = Cli("ftp " + verb, status);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("corvantile-cli ftp " + verb + ": "), std::string::npos) << out;
  }
  // The refused resend must leave the queue as it was, byte for byte, so the file can still be
  // sent later.
  EXPECT_EQ(test::ReadFileBytes(queue()), inst() + "/Q.RES,Q.RES\r\n");
  // Neither command may have moved a file: nothing went up to the site and nothing came down from
  // it.
  EXPECT_FALSE(fs::exists(site_root() + "/NORTH_PLANT_2/Q.RES"));
  EXPECT_FALSE(fs::exists(receive() + "/PLANT_A/R.RES"));
}

}  // namespace
}  // namespace corv
