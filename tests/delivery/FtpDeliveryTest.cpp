// FTP sending and receiving against a real server (pyftpdlib on loopback,
// active mode), with a recording host.

#include "delivery/FtpDelivery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/Messages.h"
#include "delivery/FtpQueue.h"
#include "delivery/FtpTexts.h"
#include "platform/HeadlessHost.h"
#include "tests/delivery/FtpTestServer.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

namespace fs = std::filesystem;

// Drives the sending, queueing, resending, direct copying and receiving of result files, and
// judges each outcome by bytes on disk, by the queue file and by the progress and notice calls the
// host recorded. One temporary directory holds the whole world: site/ is what the server serves,
// local/ the files to send, receive/ the mirror, with the queue file beside them. A test with a
// server plants its files, starts the server, then calls UseServer so that channel 0 points at it
// before ftp_ is driven. Settings are changed in channels_ after ftp_ is built and take effect on
// the next call. Hooks write what was handed on into icon_ and imported_.
class FtpDeliveryTest : public ::testing::Test {
 protected:
  // Leaves two things undone on purpose: channel 0 has no address until a test sets one, and the
  // receive folder is named but not created, so tests can check that delivery makes it or block it
  // with a plain file.
  void SetUp() override {
    fs::create_directories(site_root());
    fs::create_directories(local());
    Channel& c = channels_[0];
    // This name decides the folder on the site: the tests expect "North Plant 2" to become
    // NORTH_PLANT_2, upper case with underscores for the spaces.
    c.lab_name = "North Plant 2";
    c.ftp_username = test::FtpTestServer::kUser;
    c.ftp_password = test::FtpTestServer::kPassword;
    c.ftp_receive_path = dir_.File("receive");
    // Keeps the sequence of counts and not just the latest, so a test can tell one update per
    // queued file ({1, 2}) from a single update at the end.
    ftp_.hooks.queue_icon = [this](int count) { icon_.push_back(count); };
    ftp_.hooks.import_results = [this](const std::string& path, const std::string& source) {
      // The folder part of the path is dropped and the source kept, because the source differs by
      // route: "PLANT_A" from a receive pass, "/NORTH_PLANT_2" from a direct copy, the full folder
      // path from ImportReceivedResults.
      imported_.push_back(fs::path(path).filename().string() + "@" + source);
      return true;
    };
  }

  std::string site_root() const { return dir_.File("site"); }
  std::string local() const { return dir_.File("local"); }
  std::string site(const std::string& name) const { return site_root() + "/" + name; }
  std::string queue() const { return dir_.File("FTPQUEUE.TXT"); }

  // A failed assertion returns from this helper before the address is touched; the calling test
  // itself carries on.
  void UseServer(const test::FtpTestServer& server) {
    ASSERT_TRUE(server.running())
        << "the FTP test server (/usr/bin/python3, pyftpdlib) did not start";
    channels_[0].ftp_address = server.address();
  }
  // Returns the full path, which is the form a queue line holds in front of the comma.
  std::string MakeLocal(const std::string& name, const std::string& bytes) {
    const std::string path = local() + "/" + name;
    test::WriteFileBytes(path, bytes);
    return path;
  }
  // The time matters as much as the bytes, since a receive pass decides by modification time
  // whether a file has to be fetched again.
  void PutOnSite(const std::string& name, const std::string& bytes, int64_t modified) {
    fs::create_directories(fs::path(site(name)).parent_path());
    test::WriteFileBytes(site(name), bytes);
    // Set after the write, because writing would move the modification time to the present. Access
    // and modification time get the same value, in whole seconds.
    const struct utimbuf times { static_cast<time_t>(modified), static_cast<time_t>(modified) };
    ::utime(site(name).c_str(), &times);
  }
  // Compares the entire text, so "Sending RUN1.RES" would not count as "Sending RUN1.RES...". Each
  // comparison adds 0 or 1, over the calls recorded since the last host_.Clear().
  int ProgressCount(const std::string& text) const {
    int n = 0;
    for (const HostCall& call : host_.CallsOf(HostCallKind::Progress)) n += call.text == text;
    return n;
  }
  // Also checks the number passed with each notice, so a test that reads the notices fails if one
  // was raised with something other than 10.
  std::vector<std::string> Notices() const {
    std::vector<std::string> texts;
    for (const HostCall& call : host_.CallsOf(HostCallKind::Notice)) {
      EXPECT_EQ(call.number, 10);
      texts.push_back(call.text);
    }
    return texts;
  }
  // Looks through calls of whatever kind, not just notices, because the login could as well slip
  // into a progress text. A host_.Clear() beforehand narrows what is looked at.
  void ExpectNoPasswordTraced() const {
    for (const HostCall& call : host_.calls())
      EXPECT_EQ(call.text.find(test::FtpTestServer::kPassword), std::string::npos) << call.text;
  }

  test::TempDir dir_;
  ChannelTable channels_;
  HeadlessHost host_;
  // Has to stay below dir_, channels_ and host_: members are initialised in declaration order, and
  // queue() already reads dir_ here.
  FtpDelivery ftp_{channels_, host_, queue()};
  std::vector<int> icon_;
  std::vector<std::string> imported_;
};

// PostrunSend returns false here although both files arrive: the result tells whether files were
// fetched from the instrument's DOWNLOAD folder, not whether the sending worked.
TEST_F(FtpDeliveryTest, PostrunSendGoesToTheInstrumentFolder) {
  test::FtpTestServer server(site_root());
  UseServer(server);
  const std::string results = MakeLocal("RUN1.RES", "results\r\n");
  // The length is given because the first byte is zero and would otherwise end the string at once.
  // The six bytes, with a CR LF pair and 0xFF among them, come through unchanged only if the
  // transfer is binary; a text transfer may rewrite line ends.
  const std::string data = MakeLocal("RUN1.CHR", std::string("\0\1\2\r\n\xff", 6));

  EXPECT_FALSE(ftp_.PostrunSend(0, {results, "RUN1.RES", data, "RUN1.CHR"}));

  EXPECT_EQ(test::ReadFileBytes(site("NORTH_PLANT_2/RUN1.RES")), "results\r\n");
  EXPECT_EQ(test::ReadFileBytes(site("NORTH_PLANT_2/RUN1.CHR")), std::string("\0\1\2\r\n\xff", 6));
  EXPECT_TRUE(Notices().empty());
  EXPECT_EQ(test::ReadFileBytes(queue()), "");  // queued while sent, then taken off
  EXPECT_FALSE(ftp_.busy());
  // Two files, one folder: it is made for the first and must not be asked for again by the second.
  EXPECT_EQ(ProgressCount("Creating directory..."), 1);
  EXPECT_EQ(ProgressCount("Sending RUN1.RES..."), 1);
  EXPECT_EQ(host_.calls().back().kind, HostCallKind::Progress);
  // The closing empty text takes the last progress message off the display.
  EXPECT_EQ(host_.calls().back().text, "");
  ExpectNoPasswordTraced();

  // The folder exists now: a second run only sends.
  host_.Clear();
  // Empty strings in the second pair mean that the run has no data file.
  EXPECT_FALSE(ftp_.PostrunSend(0, {results, "RUN1.RES", "", ""}));
  EXPECT_EQ(ProgressCount("Creating directory..."), 0);
}

TEST_F(FtpDeliveryTest, ServerDownQueuesBothFilesAndTheResendEmptiesTheQueue) {
  // Picked before there is a server, so that the one started further down can listen on the same
  // port and the resend finds it at the address that failed.
  const int port = test::UnusedLoopbackPort();
  channels_[0].ftp_address = "127.0.0.1:" + std::to_string(port);
  const std::string results = MakeLocal("RUN2.RES", "r");
  const std::string data = MakeLocal("RUN2.CHR", "d");

  ftp_.PostrunSend(0, {results, "RUN2.RES", data, "RUN2.CHR"});

  const std::vector<std::string> notices = Notices();
  ASSERT_FALSE(notices.empty());
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix
  // without scanning the rest of the text.
  EXPECT_EQ(notices[0].rfind("FTP: ", 0), 0u) << notices[0];
  // One line per file, local path, comma, name on the site, ended by CR LF, with the results file
  // ahead of the data file.
  EXPECT_EQ(test::ReadFileBytes(queue()), results + ",RUN2.RES\r\n" + data + ",RUN2.CHR\r\n");
  EXPECT_EQ(icon_, (std::vector<int>{1, 2}));
  EXPECT_EQ(Message(msg::kFtpFilesWaiting, {int64_t{2}}), "2 files waiting for transmission");
  EXPECT_FALSE(ftp_.busy());

  test::FtpTestServer server(site_root(), port);
  UseServer(server);
  host_.Clear();
  // The tick reports that it ran a resend; whether the files went is judged by the queue and the
  // site below.
  EXPECT_TRUE(ftp_.RetryTick());
  EXPECT_EQ(test::ReadFileBytes(queue()), "");
  EXPECT_EQ(icon_.back(), 0);
  EXPECT_EQ(test::ReadFileBytes(site("NORTH_PLANT_2/RUN2.RES")), "r");
  EXPECT_EQ(test::ReadFileBytes(site("NORTH_PLANT_2/RUN2.CHR")), "d");
  EXPECT_TRUE(Notices().empty());
}

TEST_F(FtpDeliveryTest, DirectCopyMakesNoConnectionAndQueuesNothing) {
  int clients = 0;
  // Counting in the factory shows that no FTP client is even created, which is stricter than
  // seeing no transfer succeed.
  FtpDelivery direct(channels_, host_, queue(), [&clients] {
    ++clients;
    return MakeCurlFtpClient();
  });
  // The copied hooks still capture this fixture, so what the second delivery object hands on lands
  // in the same icon_ and imported_.
  direct.hooks = ftp_.hooks;
  channels_[0].ftp_copy_direct = 1;
  channels_[0].ftp_receive_database = 1;
  channels_[0].ftp_address = "127.0.0.1:1";
  const std::string results = MakeLocal("RUN3.RES", "r3");
  const std::string data = MakeLocal("RUN3.CHR", "d3");
  // Seeds the queue with the results file, so that SendQueued has work to do and must do it by
  // copying as well.
  test::WriteFileBytes(queue(), results + ",RUN3.RES\r\n");

  direct.PostrunSend(0, {results, "RUN3.RES", data, "RUN3.CHR"});
  direct.SendQueued();
  // The tick may return either value while clients is 0; what fails is a tick that ran and had a
  // client made.
  EXPECT_FALSE(direct.RetryTick() && clients > 0);

  EXPECT_EQ(clients, 0);
  EXPECT_EQ(test::ReadFileBytes(dir_.File("receive/NORTH_PLANT_2/RUN3.RES")), "r3");
  EXPECT_EQ(test::ReadFileBytes(dir_.File("receive/NORTH_PLANT_2/RUN3.CHR")), "d3");
  // The line queued before (by a copy that failed) is copied by the resend.
  EXPECT_EQ(test::ReadFileBytes(queue()), "");
  // RUN3.RES appears twice: once from the copy after the run, once from the resend of the seeded
  // queue line. The data file is not a results file and so is not imported.
  EXPECT_EQ(imported_,
            (std::vector<std::string>{"RUN3.RES@/NORTH_PLANT_2", "RUN3.RES@/NORTH_PLANT_2"}));
  EXPECT_TRUE(Notices().empty());
}

TEST_F(FtpDeliveryTest, DirectCopyThatFailsIsQueued) {
  channels_[0].ftp_copy_direct = 1;
  // The receive folder cannot be made: a file stands where it would be.
  test::WriteFileBytes(dir_.File("receive"), "");
  const std::string results = MakeLocal("RUN4.RES", "r4");
  ftp_.PostrunSend(0, {results, "RUN4.RES", "", ""});
  // A failed copy waits in the same queue and the same line format as a failed upload.
  EXPECT_EQ(test::ReadFileBytes(queue()), results + ",RUN4.RES\r\n");
  ASSERT_FALSE(Notices().empty());
  // Once the folder can be made, the resend copies what waited.
  fs::remove(dir_.File("receive"));
  host_.Clear();
  // Direct copying is still switched on, so the retry copies into the folder it can now create and
  // needs no server address.
  EXPECT_TRUE(ftp_.RetryTick());
  EXPECT_EQ(test::ReadFileBytes(dir_.File("receive/NORTH_PLANT_2/RUN4.RES")), "r4");
  EXPECT_EQ(test::ReadFileBytes(queue()), "");
  EXPECT_TRUE(Notices().empty());
}

TEST_F(FtpDeliveryTest, DefaultReceiveFolderIsOneOfTheInstallation) {
  // Both this Windows default and an empty setting lead to the folder of the same name beside the
  // queue file, where a path of the drive form would mean nothing on this platform.
  channels_[0].ftp_receive_path = "C:\\Corvantile FTP";
  EXPECT_EQ(ftp_.ReceiveFolder(), dir_.File("Corvantile FTP"));
  channels_[0].ftp_receive_path = "";
  EXPECT_EQ(ftp_.ReceiveFolder(), dir_.File("Corvantile FTP"));
  channels_[0].ftp_copy_direct = 1;
  ftp_.PostrunSend(0, {MakeLocal("RUN6.RES", "r6"), "RUN6.RES", "", ""});
  EXPECT_EQ(test::ReadFileBytes(dir_.File("Corvantile FTP/NORTH_PLANT_2/RUN6.RES")), "r6");
  EXPECT_TRUE(Notices().empty());
}

TEST_F(FtpDeliveryTest, ReceiveFetchesOnlyMissingOrOlderFiles) {
  // One modification time for the whole site, so that the later t0 + 60 is the sole difference the
  // third pass can act on.
  const int64_t t0 = 1798967700;
  PutOnSite("PLANT_A/R1.RES", "r1", t0);
  PutOnSite("PLANT_A/R1.CHR", "c1", t0);
  PutOnSite("PLANT_B/R2.RES", "r2", t0);
  PutOnSite(".hidden/SECRET.RES", "no", t0);
  // A backslash is an ordinary character in a file name here, so this makes one oddly named file
  // inside PLANT_B, which the server lists like the others. The receiver must still refuse the
  // name, and the one with a colon below.
  PutOnSite("PLANT_B/..\\..\\escape.RES", "no", t0);
  PutOnSite("PLANT_B/C:drive.RES", "no", t0);
  // The same case for a folder: a single folder called "..\UP" at the top of the site, whose
  // contents must not be mirrored either.
  fs::create_directories(site("..\\UP"));
  PutOnSite("..\\UP/X.RES", "no", t0);
  test::FtpTestServer server(site_root());
  UseServer(server);
  Channel& c = channels_[0];
  c.ftp_receive_database = 1;
  c.ftp_receive_3d = 1;
  c.ftp_receive_channel_1 = 1;
  std::vector<std::string> to_3d, to_channel_1;
  // The comma expression records the path and then yields true as the hook's result.
  ftp_.hooks.add_to_3d = [&](const std::string& p) { return to_3d.push_back(p), true; };
  ftp_.hooks.load_channel_1 = [&](const std::string& p) { return to_channel_1.push_back(p), true; };

  EXPECT_TRUE(ftp_.ReceiveTick());
  EXPECT_TRUE(Notices().empty());
  const std::string receive = dir_.File("receive");
  EXPECT_EQ(test::ReadFileBytes(receive + "/PLANT_A/R1.RES"), "r1");
  EXPECT_EQ(test::ReadFileBytes(receive + "/PLANT_A/R1.CHR"), "c1");
  EXPECT_EQ(test::ReadFileBytes(receive + "/PLANT_B/R2.RES"), "r2");
  EXPECT_EQ(ProgressCount("Reading R1.RES"), 1);
  std::vector<std::string> got = imported_;
  // Sorted because the order in which the site's folders are visited is not part of what is
  // promised.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"R1.RES@PLANT_A", "R2.RES@PLANT_B"}));
  // The extension decides where a file goes: .RES files to the database import, the .CHR file to
  // the 3D view and to channel 1.
  EXPECT_EQ(to_3d, (std::vector<std::string>{receive + "/PLANT_A/R1.CHR"}));
  EXPECT_EQ(to_channel_1, to_3d);
  // Nothing from the dot folder or the unsafe names, nothing outside.
  std::vector<std::string> mirrored;
  for (const auto& e : fs::recursive_directory_iterator(dir_.path()))
    if (e.is_regular_file() && e.path().string().rfind(site_root(), 0) != 0)
      mirrored.push_back(fs::relative(e.path(), dir_.path()).string());
  // R1.RES, R1.CHR and R2.RES. The walk covers the temporary directory outside the site, so a
  // leftover partial file or one written beside the receive folder would raise the count.
  EXPECT_EQ(mirrored.size(), 3u);
  for (const std::string& name : mirrored) {
    EXPECT_EQ(name.find("SECRET"), std::string::npos) << name;
    EXPECT_EQ(name.find("escape"), std::string::npos) << name;
    EXPECT_EQ(name.find("drive"), std::string::npos) << name;
    EXPECT_EQ(name.find("X.RES"), std::string::npos) << name;
  }
  EXPECT_FALSE(fs::exists(receive + "/.hidden"));

  // A second pass right after fetches nothing.
  host_.Clear();
  imported_.clear();
  ftp_.ReceivePass();
  EXPECT_EQ(ProgressCount("Reading R1.RES") + ProgressCount("Reading R2.RES") +
                ProgressCount("Reading R1.CHR"),
            0);
  EXPECT_TRUE(imported_.empty());

  // A newer copy on the site is fetched again; the local one kept its time.
  PutOnSite("PLANT_A/R1.RES", "r1 newer", t0 + 60);
  host_.Clear();
  ftp_.ReceivePass();
  // R1.RES is at t0 + 60 on the site against t0 locally and is fetched; R2.RES is at t0 on both
  // sides and is left alone. This works only because a fetched file is given the site's time, not
  // the time of the download.
  EXPECT_EQ(ProgressCount("Reading R1.RES"), 1);
  EXPECT_EQ(ProgressCount("Reading R2.RES"), 0);
  EXPECT_EQ(test::ReadFileBytes(receive + "/PLANT_A/R1.RES"), "r1 newer");
  EXPECT_FALSE(ftp_.busy());
  ExpectNoPasswordTraced();
}

TEST_F(FtpDeliveryTest, ServerWithoutMachineListingIsListedPlainly) {
  // The space in the name checks that a plain listing line is not simply cut at blanks, which
  // would leave "R" or "1.RES".
  PutOnSite("PLANT_A/R 1.RES", "r1", 1798967700);
  PutOnSite(".hidden/SECRET.RES", "no", 1798967700);
  test::FtpTestServer server(site_root(), 0, 0, false);
  UseServer(server);
  const std::string results = MakeLocal("RUN5.RES", "r5");
  ftp_.PostrunSend(0, {results, "RUN5.RES", "", ""});
  EXPECT_EQ(test::ReadFileBytes(site("NORTH_PLANT_2/RUN5.RES")), "r5");
  ftp_.PostrunSend(0, {results, "RUN5.RES", "", ""});
  // Counted over both sends: the second must recognise its folder in the plain listing and not try
  // to make it again.
  EXPECT_EQ(ProgressCount("Creating directory..."), 1);

  ftp_.ReceivePass();
  EXPECT_EQ(test::ReadFileBytes(dir_.File("receive/PLANT_A/R 1.RES")), "r1");
  // The file sent above comes back, since a receive pass mirrors the instrument's own folder like
  // the others.
  EXPECT_EQ(test::ReadFileBytes(dir_.File("receive/NORTH_PLANT_2/RUN5.RES")), "r5");
  EXPECT_FALSE(fs::exists(dir_.File("receive/.hidden")));
  host_.Clear();
  ftp_.ReceivePass();
  // Fails if the time read from a plain listing does not agree with the one stored on the local
  // copy, because the file would then be fetched in each pass.
  EXPECT_EQ(ProgressCount("Reading R 1.RES"), 0);
  EXPECT_TRUE(Notices().empty());
}

TEST_F(FtpDeliveryTest, ReceiveDeletesWhatItFetchedWhenAsked) {
  PutOnSite("PLANT_A/R1.RES", "r1", 1798967700);
  test::FtpTestServer server(site_root());
  UseServer(server);
  channels_[0].ftp_receive_delete = 1;
  ftp_.ReceivePass();
  EXPECT_EQ(test::ReadFileBytes(dir_.File("receive/PLANT_A/R1.RES")), "r1");
  EXPECT_FALSE(fs::exists(site("PLANT_A/R1.RES")));
  // Deletion stops at files: the emptied folder stays on the site.
  EXPECT_TRUE(fs::is_directory(site("PLANT_A")));
}

TEST_F(FtpDeliveryTest, LoginFolderBelowTheTopIsTheSiteForEveryCommand) {
  // The server does not chroot: a login lands in /home/plant, and the site's
  // folders, transfers, MKD and DELE must all be taken from there.
  fs::create_directories(site("home/plant"));
  PutOnSite("home/plant/PLANT_A/R1.RES", "r1", 1798967700);
  test::FtpTestServer server(site_root(), 0, 0, true, "/home/plant");
  UseServer(server);
  const std::string results = MakeLocal("RUN1.RES", "results\r\n");
  for (int run = 0; run < 2; ++run) {  // the second finds its folder made
    EXPECT_FALSE(ftp_.PostrunSend(0, {results, "RUN1.RES", "", ""}));
    EXPECT_TRUE(Notices().empty()) << run << (Notices().empty() ? "" : Notices()[0]);
  }
  EXPECT_EQ(test::ReadFileBytes(queue()), "");
  EXPECT_EQ(test::ReadFileBytes(site("home/plant/NORTH_PLANT_2/RUN1.RES")), "results\r\n");
  // A folder here would mean that a path was taken from the server's root instead of from the
  // login folder.
  EXPECT_FALSE(fs::exists(site("NORTH_PLANT_2")));

  channels_[0].ftp_receive_delete = 1;
  ftp_.ReceivePass();
  EXPECT_EQ(test::ReadFileBytes(dir_.File("receive/PLANT_A/R1.RES")), "r1");
  EXPECT_FALSE(fs::exists(site("home/plant/PLANT_A/R1.RES")));
}

TEST_F(FtpDeliveryTest, ReceiveWithTheServerDownGivesTheNotice) {
  channels_[0].ftp_address = "127.0.0.1:" + std::to_string(test::UnusedLoopbackPort());
  ftp_.ReceivePass();
  const std::vector<std::string> notices = Notices();
  // A server that cannot be reached gives one notice for the pass as a whole.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].rfind("FTP: ", 0), 0u);
  EXPECT_FALSE(ftp_.busy());
  // The local folder is there even though nothing could be fetched.
  EXPECT_TRUE(fs::is_directory(dir_.File("receive")));
}

TEST_F(FtpDeliveryTest, DownloadFolderIsReadOncePerGroupAndOnlyForMethodFiles) {
  PutOnSite("NORTH_PLANT_2/DOWNLOAD/NEW.CPT", "components", 1798967700);
  PutOnSite("NORTH_PLANT_2/DOWNLOAD/run.sh", "#!/bin/sh", 1798967700);
  PutOnSite("NORTH_PLANT_2/DOWNLOAD/..\\evil.CON", "x", 1798967700);
  test::FtpTestServer server(site_root());
  UseServer(server);
  // Fetched method files land here, apart from the receive folder.
  ftp_.download_dir = local();
  // Both channels acquire in group 0 and send results, which makes index 1 the group's last
  // sender. The FTP settings are filled in for channel 0 alone, yet the fetch after index 1
  // finishes still reads NORTH_PLANT_2/DOWNLOAD.
  for (int k : {0, 1}) {
    channels_[k].acquiring = 1;
    channels_[k].group = 0;
    channels_[k].ftp_send_results = 1;
  }
  const std::string r1 = MakeLocal("CH1.RES", "1");
  const std::string r2 = MakeLocal("CH2.RES", "2");

  // Channel 1 is not the group's last sending channel: no download yet.
  EXPECT_FALSE(ftp_.PostrunSend(0, {r1, "CH1.RES", "", ""}));
  EXPECT_FALSE(fs::exists(local() + "/NEW.CPT"));
  EXPECT_TRUE(ftp_.PostrunSend(1, {r2, "CH2.RES", "", ""}));

  EXPECT_EQ(test::ReadFileBytes(local() + "/NEW.CPT"), "components");
  // Taken off the site once fetched, which is why the next run finds nothing and returns false.
  EXPECT_FALSE(fs::exists(site("NORTH_PLANT_2/DOWNLOAD/NEW.CPT")));
  EXPECT_FALSE(fs::exists(local() + "/run.sh"));
  // What is not accepted is neither fetched nor removed: the script for its extension, the next
  // file for the backslash in its name.
  EXPECT_TRUE(fs::exists(site("NORTH_PLANT_2/DOWNLOAD/run.sh")));
  EXPECT_TRUE(fs::exists(site("NORTH_PLANT_2/DOWNLOAD/..\\evil.CON")));
  EXPECT_EQ(ProgressCount("Updating NEW.CPT"), 1);
  // Nothing is left to fetch at the next run.
  EXPECT_FALSE(ftp_.PostrunSend(1, {r2, "CH2.RES", "", ""}));
}

TEST_F(FtpDeliveryTest, TicksAreSkippedWhileRunningOrBusy) {
  int clients = 0;
  FtpDelivery counted(channels_, host_, queue(), [&clients] {
    ++clients;
    return MakeCurlFtpClient();
  });
  channels_[0].ftp_address = "127.0.0.1:" + std::to_string(test::UnusedLoopbackPort());
  // Gives the retry something to send, so that the zero clients below are due to the running
  // channel and not to an empty queue.
  test::WriteFileBytes(queue(), MakeLocal("Q.RES", "q") + ",Q.RES\r\n");
  // A running channel other than the one with the FTP settings is enough to hold back both ticks.
  channels_[3].running = 1;
  EXPECT_FALSE(counted.RetryTick());
  EXPECT_FALSE(counted.ReceiveTick());
  EXPECT_EQ(clients, 0);
  channels_[3].running = 0;
  // Nothing listens on the port, so the resend fails, and the tick still returns true: it says
  // that it ran, not that it succeeded.
  EXPECT_TRUE(counted.RetryTick());
  EXPECT_EQ(clients, 1);
}

TEST_F(FtpDeliveryTest, TimerPeriods) {
  Channel& c = channels_[0];
  c.ftp_retry_interval = 5;
  // An interval alone starts no timer; the retry switch has to be on as well.
  EXPECT_EQ(ftp_.RetryPeriodMs(), 0);
  c.ftp_retry = 1;
  // The interval is in minutes: 5 * 60 * 1000 = 300000 ms.
  EXPECT_EQ(ftp_.RetryPeriodMs(), 300000);
  c.ftp_retry_interval = 0;
  // Zero switches the timer off even with retry on, rather than asking for one that fires without
  // pause.
  EXPECT_EQ(ftp_.RetryPeriodMs(), 0);
  c.ftp_receive = 1;
  // Taken as minutes like the retry interval, this is 60,000,000,000 ms, far beyond the
  // 2,147,483,647 of a signed 32-bit integer. Plain 32-bit arithmetic would wrap to a negative
  // period.
  c.ftp_receive_interval = 1000000;
  EXPECT_GT(ftp_.ReceivePeriodMs(), 0);
}

// A client whose uploads fail for one name, as a server that refuses it.
class RefusingClient : public FtpClient {
 public:
  explicit RefusingClient(std::string refused) : refused_(std::move(refused)) {}
  bool Connect(const FtpServer&, std::string&) override { return true; }
  bool List(const std::string&, std::vector<FtpEntry>& e, std::string&) override {
    // The same answer whatever path is listed: the instrument's folder is already there, so the
    // sender goes straight on to the uploads.
    e = {{"NORTH_PLANT_2", true, 0}};
    return true;
  }
  bool MakeFolder(const std::string&, std::string&) override { return true; }
  bool Upload(const std::string&, const std::string& remote, std::string& error) override {
    // Looks for the name anywhere in the remote path, so "B.RES" also matches with a folder in
    // front of it.
    if (remote.find(refused_) == std::string::npos) return true;
    error = "553 Could not create file.";
    return false;
  }
  bool Download(const std::string&, const std::string&, std::string& e) override {
    // Sets the error text, then yields false as the result.
    return e = "no", false;
  }
  bool Remove(const std::string&, std::string&) override { return true; }
  bool Rename(const std::string&, const std::string&, std::string&) override { return true; }
  bool Stat(const std::string&, FtpEntry&, std::string&) override { return true; }
  void Close() override {}

 private:
  std::string refused_;
};

TEST_F(FtpDeliveryTest, ResendKeepsWhatTheServerDidNotConfirm) {
  FtpDelivery refusing(channels_, host_, queue(),
                       [] { return std::make_unique<RefusingClient>("B.RES"); });
  // No lookup or connection takes place, since RefusingClient accepts any address; the setting
  // just has to be filled in.
  channels_[0].ftp_address = "server.example";
  const std::string a = MakeLocal("A.RES", "a"), b = MakeLocal("B.RES", "b"),
                    c = MakeLocal("C.RES", "c");
  // Queued without ever being created, so the resend meets a missing file first and has to carry
  // on past it.
  const std::string gone = local() + "/GONE.RES";
  test::WriteFileBytes(
      queue(), gone + ",GONE.RES\r\n" + a + ",A.RES\r\n" + b + ",B.RES\r\n" + c + ",C.RES\r\n");
  refusing.SendQueued();
  // A went; the refusal closed the connection, so C waits with B; the file
  // that no longer exists stays for the user to see.
  EXPECT_EQ(test::ReadFileBytes(queue()),
            gone + ",GONE.RES\r\n" + b + ",B.RES\r\n" + c + ",C.RES\r\n");
  // One notice for the refusal alone. The missing file raises none during a resend, unlike a
  // direct SendFile.
  EXPECT_EQ(Notices(), (std::vector<std::string>{"FTP: 553 Could not create file."}));
  // Three lines remain: GONE, B and C. The count is read from the object because this one has no
  // icon hook set.
  EXPECT_EQ(refusing.shown_queue_count(), 3);
}

TEST_F(FtpDeliveryTest, QueueRewriteKeepsLinesAppendedMeanwhile) {
  test::WriteFileBytes(queue(), "/a,A\r\n/b,B\r\n");
  // Stands for another sender adding a line while the first is still at work. The removal after it
  // has to start from the file as it is now; writing back an older list would lose /c.
  ASSERT_TRUE(AppendFtpQueue(queue(), {"/c", "C"}));
  ASSERT_TRUE(RemoveFromFtpQueue(queue(), {"/a", "A"}));
  EXPECT_EQ(test::ReadFileBytes(queue()), "/b,B\r\n/c,C\r\n");
  EXPECT_EQ(FtpQueueCount(queue()), 2);
  // Nothing to remove leaves the file alone.
  ASSERT_TRUE(RemoveFromFtpQueue(queue(), {"/x", "X"}));
  EXPECT_EQ(test::ReadFileBytes(queue()), "/b,B\r\n/c,C\r\n");
}

TEST_F(FtpDeliveryTest, ImportReceivedResultsWalksTheInstrumentFolders) {
  const std::string receive = dir_.File("receive");
  ftp_.ImportReceivedResults();
  // A missing receive folder is told to the user in a message, and nothing is imported.
  EXPECT_EQ(host_.Messages(), (std::vector<std::string>{"Folder does not exist:\n\n" + receive}));

  // A folder whose name ends like a results file must not be taken for one.
  fs::create_directories(receive + "/PLANT_A/sub.res");
  test::WriteFileBytes(receive + "/PLANT_A/R1.RES", "");
  test::WriteFileBytes(receive + "/PLANT_A/r2.res", "");
  test::WriteFileBytes(receive + "/PLANT_A/R1.CHR", "");
  test::WriteFileBytes(receive + "/TOP.RES", "");
  ftp_.ImportReceivedResults();
  const std::string source = "@" + receive + "/PLANT_A";
  // Two of the entries qualify. The extension matches in either case, the .CHR file is passed
  // over, and TOP.RES is left out because it lies directly in the receive folder and not in an
  // instrument's folder.
  EXPECT_EQ(imported_, (std::vector<std::string>{"R1.RES" + source, "r2.res" + source}));
}

// The sender of another instrument on its own thread, with its own host.
struct OtherSender {
  // The settings are filled in after ftp has been built on them, which works because the channel
  // table is consulted at each use, as the fixture's tests also rely on.
  explicit OtherSender(const std::string& address, const std::string& queue)
      : ftp(channels, host, queue) {
    Channel& c = channels[0];
    c.lab_name = "North Plant 2";
    c.ftp_address = address;
    c.ftp_username = test::FtpTestServer::kUser;
    c.ftp_password = test::FtpTestServer::kPassword;
  }
  ChannelTable channels;
  HeadlessHost host;
  // Declared last because its construction uses the two members above.
  FtpDelivery ftp;
};

// Polls every 5 ms and gives up with false after 20 seconds, so a condition that never comes true
// fails the test instead of hanging it. The steady clock keeps the limit unaffected by changes to
// the system time.
bool WaitFor(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The folder may not exist yet while it is being polled; the error code form turns that into false
// instead of an exception.
bool FolderHasFiles(const std::string& folder) {
  std::error_code ec;
  return fs::is_directory(folder, ec) && !fs::is_empty(folder, ec);
}

TEST_F(FtpDeliveryTest, ReceivePassDuringAnUploadTakesNothingHalfWritten) {
  // Uploads at 32 kB/s: the results file takes three seconds to arrive.
  test::FtpTestServer::Quirks quirks;
  quirks.upload_rate = 32 * 1024;
  test::FtpTestServer server(site_root(), quirks);
  UseServer(server);
  // With deletion on, taking the file too early would also remove it from the site, so the mistake
  // would show in the sender's result as well.
  channels_[0].ftp_receive_delete = 1;
  channels_[0].ftp_receive_database = 1;
  const std::string whole = std::string(96 * 1024, 'r');
  const std::string results = MakeLocal("RUN7.RES", whole);
  OtherSender sender(server.address(), dir_.File("OTHERQUEUE.TXT"));
  // Stays at -1 if the connection fails, which keeps that case apart from SendFile's 0 for a
  // failed transfer and 1 for a good one.
  int sent = -1;
  std::thread upload([&] {
    if (sender.ftp.Connect()) sent = sender.ftp.SendFile(results, "RUN7.RES");
    sender.ftp.Close();
  });
  // Waits for any file in the folder, whatever its name, as the sign that the upload has begun; a
  // pass before that would prove nothing.
  ASSERT_TRUE(WaitFor([&] { return FolderHasFiles(site("NORTH_PLANT_2")); }));
  ftp_.ReceivePass();
  // Evaluated before the join, because once the upload is complete the file may rightly be taken.
  const bool taken_while_sent =
      !imported_.empty() || fs::exists(dir_.File("receive/NORTH_PLANT_2/RUN7.RES"));
  // After the join, sent can be read without a race with the thread that writes it.
  upload.join();
  EXPECT_FALSE(taken_while_sent);
  ASSERT_EQ(sent, 1);
  // Compared inside EXPECT_TRUE so that a failure does not print two 96 kB strings.
  EXPECT_TRUE(test::ReadFileBytes(site("NORTH_PLANT_2/RUN7.RES")) == whole);

  // Once whole, the next pass takes it.
  ftp_.ReceivePass();
  EXPECT_EQ(imported_, (std::vector<std::string>{"RUN7.RES@NORTH_PLANT_2"}));
  EXPECT_TRUE(test::ReadFileBytes(dir_.File("receive/NORTH_PLANT_2/RUN7.RES")) == whole);
  EXPECT_FALSE(fs::exists(site("NORTH_PLANT_2/RUN7.RES")));
}

TEST_F(FtpDeliveryTest, ReceivePassSkipsAFileThatGrowsWhileFetched) {
  // Another sender writes in place on the site: between the listing and
  // the download the file has grown.
  test::FtpTestServer::Quirks quirks;
  quirks.grow = true;
  PutOnSite("PLANT_A/GROWING.RES", std::string(8 * 1024, 'g'), 1798967700);
  PutOnSite("PLANT_A/DONE.RES", "done", 1798967700);
  test::FtpTestServer server(site_root(), quirks);
  UseServer(server);
  channels_[0].ftp_receive_delete = 1;
  channels_[0].ftp_receive_database = 1;
  ftp_.ReceivePass();
  // The finished file in the same folder is still fetched and handed on, so the growing one costs
  // the pass nothing else.
  EXPECT_EQ(imported_, (std::vector<std::string>{"DONE.RES@PLANT_A"}));
  EXPECT_FALSE(fs::exists(dir_.File("receive/PLANT_A/GROWING.RES")));
  // Deletion is on, yet the file must stay: removing it would throw away what its sender is still
  // writing. It is left without a notice, for a later pass.
  EXPECT_TRUE(fs::exists(site("PLANT_A/GROWING.RES")));
  EXPECT_TRUE(Notices().empty());
}

TEST_F(FtpDeliveryTest, InstallationPathWithACommaIsQueuedAndSent) {
  const int port = test::UnusedLoopbackPort();
  channels_[0].ftp_address = "127.0.0.1:" + std::to_string(port);
  fs::create_directories(local() + "/Plant 2, line B");
  const std::string results = MakeLocal("Plant 2, line B/RUN8.RES", "r8");

  ftp_.PostrunSend(0, {results, "RUN8.RES", "", ""});
  // The queued line has two commas, "/Plant 2, line B/RUN8.RES,RUN8.RES" at its end. Splitting at
  // the first would give a path ending in "Plant 2"; the whole path comes back only if the last
  // comma is the separator.
  EXPECT_EQ(ReadFtpQueue(queue()), (std::vector<QueuedFile>{{results, "RUN8.RES"}}));
  EXPECT_EQ(icon_, (std::vector<int>{1}));

  test::FtpTestServer server(site_root(), port);
  UseServer(server);
  EXPECT_TRUE(ftp_.RetryTick());
  EXPECT_EQ(test::ReadFileBytes(site("NORTH_PLANT_2/RUN8.RES")), "r8");
  EXPECT_EQ(test::ReadFileBytes(queue()), "");
}

TEST_F(FtpDeliveryTest, TwoResendsAtOnceSendEachFileOnce) {
  test::FtpTestServer::Quirks quirks;
  // Each file is 32 kB and so takes about a second, long enough for the two resends to overlap.
  quirks.upload_rate = 32 * 1024;
  quirks.upload_log = dir_.File("uploads.log");
  test::FtpTestServer server(site_root(), quirks);
  UseServer(server);
  for (int i = 0; i < 4; ++i) {
    const std::string name = "Q" + std::to_string(i) + ".RES";
    ASSERT_TRUE(AppendFtpQueue(queue(), {MakeLocal(name, std::string(32 * 1024, 'q')), name}));
  }
  // Shares the queue file with ftp_ but has its own channels and host, so the file is the one
  // place where the two can learn of each other.
  OtherSender other(server.address(), queue());
  std::thread timer([&] { other.ftp.SendQueued(); });
  ftp_.SendQueued();
  timer.join();
  // Whichever came second found the first at work, or nothing left to send.
  ftp_.SendQueued();
  EXPECT_EQ(test::ReadFileBytes(queue()), "");
  const std::string log = test::ReadFileBytes(dir_.File("uploads.log"));
  // The log holds a line per upload: four files, four lines. A fifth would be a file sent by both.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << log;
}

TEST_F(FtpDeliveryTest, FileTheSiteWillNotServeIsSkippedAndTriedAgain) {
  for (const char* name : {"PLANT_A/A_REFUSED.RES", "PLANT_A/A.RES", "PLANT_B/B_REFUSED.RES",
                           "PLANT_B/B.RES", "PLANT_C/C.RES"})
    PutOnSite(name, "r", 1798967700);
  test::FtpTestServer::Quirks quirks;
  quirks.refuse = "REFUSED";
  test::FtpTestServer server(site_root(), quirks);
  UseServer(server);
  // The second pass must raise the same two notices, which shows that refused files are asked for
  // again and not marked as done.
  for (int pass = 0; pass < 2; ++pass) {
    host_.Clear();
    ftp_.ReceivePass();
    std::vector<std::string> notices = Notices();
    std::sort(notices.begin(), notices.end());
    // The server's reply, its escape sequence shown, not sent to the screen.
    EXPECT_EQ(notices, (std::vector<std::string>{
                           "FTP: A_REFUSED.RES: 550 Not for you:\\x1B[2J A_REFUSED.RES.",
                           "FTP: B_REFUSED.RES: 550 Not for you:\\x1B[2J B_REFUSED.RES."}))
        << pass;
    EXPECT_FALSE(ftp_.busy());
  }
  // A.RES and B.RES each share a folder with a refused file, and PLANT_C comes without one: a
  // refusal ends neither its folder nor the pass.
  for (const char* name : {"PLANT_A/A.RES", "PLANT_B/B.RES", "PLANT_C/C.RES"})
    EXPECT_EQ(test::ReadFileBytes(dir_.File(std::string("receive/") + name)), "r") << name;
}

TEST_F(FtpDeliveryTest, FailedTransfersNameTheFileAndTheReason) {
  test::FtpTestServer server(site_root());
  UseServer(server);
  ASSERT_EQ(ftp_.Connect(), 1);
  const std::string gone = local() + "/GONE.RES";
  EXPECT_EQ(ftp_.SendFile(gone, "GONE.RES"), 0);
  fs::create_directories(site("NORTH_PLANT_2/TAKEN.RES"));  // a folder where the file would go
  // Connects again so that the second send does not depend on what the failed one left of the
  // connection.
  ASSERT_EQ(ftp_.Connect(), 1);
  EXPECT_EQ(ftp_.SendFile(MakeLocal("TAKEN.RES", "t"), "TAKEN.RES"), 0);
  const std::vector<std::string> notices = Notices();
  ASSERT_EQ(notices.size(), 2u);
  // A file that cannot be opened locally is named by its full path, with the system's own reason.
  EXPECT_EQ(notices[0], "FTP: " + gone + ": No such file or directory");
  // Checks only the first digit of the reply, since 5 marks a permanent refusal in FTP and the
  // rest of the code is the server's choice.
  EXPECT_EQ(notices[1].rfind("FTP: TAKEN.RES: 5", 0), 0u) << notices[1];
  for (const std::string& n : notices) EXPECT_EQ(n.find("inet_ntop"), std::string::npos) << n;
}

TEST_F(FtpDeliveryTest, TricklingServerEndsThePassInTime) {
  // The forty names alone come to 270 bytes, or 135 seconds at two bytes a second: far more than
  // the limits of 2 or 3 seconds below, far less than those of 600.
  for (int i = 0; i < 40; ++i) PutOnSite("PLANT_A/R" + std::to_string(i) + ".RES", "r", 1798967700);
  // Listings and files at two bytes a second.
  test::FtpTestServer::Quirks quirks;
  quirks.send_rate = 2;
  test::FtpTestServer server(site_root(), quirks);
  UseServer(server);
  struct Case {
    const char* what;
    FtpLimits limits;
  };
  // Each case leaves one limit tight and the others out of reach. Two bytes a second is under 64
  // but over 1, so the minimum speed stops the first case only; the second ends by the 3 seconds
  // for a transfer, the third by the 3 seconds for the whole receive pass.
  const Case cases[] = {
      {"too slow",
       {.transfer_seconds = 600,
        .slow_bytes = 64,
        .slow_seconds = 2,
        .pass_seconds = 600,
        .receive_pass_seconds = 600}},
      {"too long",
       {.transfer_seconds = 3,
        .slow_bytes = 1,
        .slow_seconds = 600,
        .pass_seconds = 600,
        .receive_pass_seconds = 600}},
      {"pass over",
       {.transfer_seconds = 600,
        .slow_bytes = 1,
        .slow_seconds = 600,
        .pass_seconds = 600,
        .receive_pass_seconds = 3}},
  };
  for (const Case& c : cases) {
    host_.Clear();
    ftp_.limits = c.limits;
    ftp_.ReceivePass();
    const std::vector<std::string> notices = Notices();
    ASSERT_FALSE(notices.empty()) << c.what;
    // The last notice is the one that counts, as earlier ones may concern single files. All three
    // limits must lead to the same wording.
    EXPECT_NE(notices.back().find("in time"), std::string::npos)
        << c.what << ": " << notices.back();
    EXPECT_FALSE(ftp_.busy());
  }
}

TEST_F(FtpDeliveryTest, MsDosListingsAreReadAndUnreadableOnesAreTold) {
  PutOnSite("PLANT_A/R 1.RES", "r1", 1798967700);
  test::FtpTestServer::Quirks quirks;
  quirks.machine_listing = false;
  quirks.list_form = "dos";
  {
    test::FtpTestServer server(site_root(), quirks);
    UseServer(server);
    const std::string results = MakeLocal("RUN9.RES", "r9");
    // The second run has to find NORTH_PLANT_2 in the MS-DOS style listing, where folders are
    // marked differently from a Unix one.
    for (int run = 0; run < 2; ++run) ftp_.PostrunSend(0, {results, "RUN9.RES", "", ""});
    EXPECT_EQ(test::ReadFileBytes(site("NORTH_PLANT_2/RUN9.RES")), "r9");
    EXPECT_EQ(test::ReadFileBytes(queue()), "");
    ftp_.ReceivePass();
    EXPECT_EQ(test::ReadFileBytes(dir_.File("receive/PLANT_A/R 1.RES")), "r1");
    EXPECT_EQ(test::ReadFileBytes(dir_.File("receive/NORTH_PLANT_2/RUN9.RES")), "r9");
    EXPECT_TRUE(Notices().empty());
    host_.Clear();
    ftp_.ReceivePass();
    EXPECT_EQ(ProgressCount("Reading R 1.RES"), 0);
  }
  quirks.list_form = "junk";
  test::FtpTestServer junk(site_root(), quirks);
  UseServer(junk);
  host_.Clear();
  ftp_.ReceivePass();
  const std::vector<std::string> notices = Notices();
  // An unreadable listing must be told, and once: treated as an empty one, it would look like a
  // site with nothing to fetch.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].rfind("FTP: /: the server's listing could not be read", 0), 0u)
      << notices[0];
}

TEST_F(FtpDeliveryTest, RefusedRemovalStillHandsTheFileOnAndIsTriedAgain) {
  PutOnSite("PLANT_A/R1.RES", "r1", 1798967700);
  channels_[0].ftp_receive_delete = 1;
  channels_[0].ftp_receive_database = 1;
  {
    test::FtpTestServer::Quirks quirks;
    quirks.refuse_delete = true;
    test::FtpTestServer refusing(site_root(), quirks);
    UseServer(refusing);
    ftp_.ReceivePass();
    // The file is complete locally, so it is handed on although the site refused to let it go.
    EXPECT_EQ(imported_, (std::vector<std::string>{"R1.RES@PLANT_A"}));
    EXPECT_EQ(Notices(),
              (std::vector<std::string>{
                  "FTP: R1.RES not removed from the site: R1.RES: 550 Removal refused."}));
    EXPECT_TRUE(fs::exists(site("PLANT_A/R1.RES")));
  }
  test::FtpTestServer server(site_root());
  UseServer(server);
  host_.Clear();
  // The local copy is already up to date and is not fetched again, but the removal still owed to
  // the site is carried out.
  ftp_.ReceivePass();
  EXPECT_FALSE(fs::exists(site("PLANT_A/R1.RES")));
  EXPECT_EQ(imported_.size(), 1u);  // not imported twice
  EXPECT_TRUE(Notices().empty());
}

TEST_F(FtpDeliveryTest, ChannelOneTakesOnlyTheMostRecentFile) {
  PutOnSite("PLANT_A/A.CHR", "a", 1798967700);
  PutOnSite("PLANT_B/B.CHR", "b", 1798967700);
  test::FtpTestServer server(site_root());
  UseServer(server);
  channels_[0].ftp_receive_channel_1 = 1;
  std::vector<std::string> to_channel_1;
  ftp_.hooks.load_channel_1 = [&](const std::string& p) { return to_channel_1.push_back(p), true; };
  ftp_.ReceivePass();
  // Two chromatograms arrive in one pass and one is loaded. They carry the same time, so the test
  // leaves open which.
  EXPECT_EQ(to_channel_1.size(), 1u);
  // A direct copy of a run's two files reads the chromatogram once.
  to_channel_1.clear();
  channels_[0].ftp_copy_direct = 1;
  ftp_.PostrunSend(
      1, {MakeLocal("DEMO2.RES", "r"), "DEMO2.RES", MakeLocal("DEMO2.CHR", "c"), "DEMO2.CHR"});
  // The results file of the pair does not reach this hook, and the path given is that of the copy
  // in the receive folder, not of the local original.
  EXPECT_EQ(to_channel_1, (std::vector<std::string>{dir_.File("receive/NORTH_PLANT_2/DEMO2.CHR")}));
}

}  // namespace
}  // namespace corv
