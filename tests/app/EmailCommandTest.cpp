// corvantile-cli's e-mail: the post-run step of `acquire` on the demo
// installation and `email test`, both against a real SMTP server on loopback.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/ProgramOutput.h"
#include "tests/support/SmtpPeer.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

using ::testing::HasSubstr;

// The demo installation, six-second runs, channel 1 mailing its results to
// `peer` over STARTTLS (the peer's certificate trusted through the CA file).
void MailingDemo(const test::TempDir& dir, const test::SmtpPeer& peer, const char* send_to) {
  namespace fs = std::filesystem;
  // The test edits its own copy, so the demo folder in the source tree stays as it is.
  fs::copy(fs::path(CORV_SOURCE_DIR) / "demo", dir.path(), fs::copy_options::recursive);
  std::string con = test::ReadFileBytes(dir.File("DEFAULT.CON"));
  // Each pass turns one "TIME>=1000" into "TIME>=100", ten characters into nine, and searches
  // again from the start. The text shrinks every time, so the loop ends once no match is left.
  for (size_t p = con.find("TIME>=1000"); p != std::string::npos; p = con.find("TIME>=1000"))
    con.replace(p, 10, "TIME>=100");
  // These lines are appended with no line break in front, so DEFAULT.CON has to end with one. The
  // port comes from the peer, which must therefore be listening before this is called.
  con += "<EMAIL SERVER>=localhost\r\n<EMAIL PORT>=" + std::to_string(peer.port()) +
         "\r\n<EMAIL SECURITY>=2\r\n<EMAIL USERNAME>=lab\r\n<EMAIL PASSWORD>=secret\r\n"
         "<EMAIL SEND TO>=" +
         send_to + "\r\n<CHANNEL 1 POSTRUN EMAIL>=2\r\n";
  test::WriteFileBytes(dir.File("DEFAULT.CON"), con);
  // The existing settings are read first and written back with the new section behind them. The
  // leading line break keeps "[Email]" on a line of its own even if the file does not end with
  // one.
  std::string ini = test::ReadFileBytes(dir.File("MELDRIX.INI"));
  test::WriteFileBytes(dir.File("MELDRIX.INI"),
                       ini + "\r\n[Email]\r\nCAFile=" + peer.cert_path() + "\r\n");
  test::WriteFileBytes(dir.File("simulator.ini"),
                       "[Simulator]\nLog=simulator.log\n[Channel1]\nPeaks=0.05:150000:0.01\n"
                       "[Channel2]\nPeaks=\n");
}

// The variables in front of the command keep configuration and simulator settings inside the
// temporary folder. Standard error is merged into the returned text, so checks on it cover error
// messages as well. The arguments go into the command line unquoted, so one string can carry
// several words.
std::string Cli(const test::TempDir& dir, const std::string& arguments, int& status) {
  return test::ProgramOutput("XDG_CONFIG_HOME=" + dir.File("config") + " CORV_SIMULATOR_SETTINGS=" +
                                 dir.File("simulator.ini") + " " CORV_CLI_PATH " " + arguments +
                                 " --dir " + dir.path() + " 2>&1",
                             status);
}

TEST(EmailCommandTest, AcquireMailsTheRunsResultsAndPicture) {
  // The peer is made first because its port and certificate path are written into the
  // installation.
  test::SmtpPeer peer({.tls = "starttls", .require_auth = true});
  ASSERT_TRUE(peer.ok()) << peer.error();
  test::TempDir dir;
  MailingDemo(dir, peer, "lab@corvantile.test");
  int status = -1;
  const std::string out = Cli(dir, "acquire", status);
  ASSERT_EQ(status, 0) << out;
  const std::vector<test::ReceivedMail> mails = peer.Messages(1);
  // This has to stop the test on failure, since the first mail is indexed right after it.
  ASSERT_EQ(mails.size(), 1u) << out;
  const std::string& m = mails[0].message;
  EXPECT_THAT(
      test::MimePartBody(m, "text/plain"),
      testing::StartsWith("Channel: 1\r\nResults file: DEMO1.RES\r\nImage file: DEMO1.JPG"));
  // The attachment is compared with the file the run left in the installation, byte for byte.
  EXPECT_EQ(test::MimePartBody(m, "filename=\"DEMO1.RES\""),
            test::ReadFileBytes(dir.File("DEMO1.RES")));
  EXPECT_EQ(test::MimePartBody(m, "filename=\"DEMO1.JPG\""),
            test::ReadFileBytes(dir.File("DEMO1.JPG")));
  // FF D8 opens every JPEG file. The comparison above would also hold if both sides were empty or
  // some other format.
  EXPECT_EQ(test::MimePartBody(m, "filename=\"DEMO1.JPG\"").substr(0, 2), "\xff\xd8");
  // "secret" is the password that MailingDemo configures; it must not show up in normal output or
  // in error text.
  EXPECT_THAT(out, testing::Not(HasSubstr("secret")));
}

TEST(EmailCommandTest, EmailTestSendsOrSaysWhy) {
  // One peer serves both passes and turns down only the second recipient, so its message count at
  // the end covers both.
  test::SmtpPeer peer({.tls = "starttls", .refuse = {"nobody@corvantile.test"}});
  ASSERT_TRUE(peer.ok()) << peer.error();
  for (const char* recipient : {"lab@corvantile.test", "nobody@corvantile.test"}) {
    SCOPED_TRACE(recipient);
    // Each recipient gets a fresh installation, because MailingDemo appends its settings to the
    // file it finds.
    test::TempDir dir;
    MailingDemo(dir, peer, recipient);
    int status = -1;
    const std::string out = Cli(dir, "email test", status);
    if (std::string(recipient) == "lab@corvantile.test") {
      EXPECT_EQ(status, 0) << out;
      EXPECT_THAT(out, HasSubstr("Email sent successfully"));
    } else {
      EXPECT_NE(status, 0) << out;
      // The server's own 550 reply has to reach the user, behind the name of the step that failed.
      EXPECT_THAT(out, HasSubstr("corvantile-cli email: Email failed: RCPT failed: 550 - 550 "));
    }
    EXPECT_THAT(out, testing::Not(HasSubstr("secret")));
  }
  const std::vector<test::ReceivedMail> mails = peer.Messages(1);
  // Two commands ran but one mail arrived, so the refused recipient left no message behind.
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(test::MailHeader(mails[0].message, "Subject"), "Corvantile");
}

}  // namespace
}  // namespace corv
