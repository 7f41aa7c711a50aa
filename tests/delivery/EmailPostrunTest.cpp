// The post-run e-mail step as the station wires it (for the program and
// corvantile-cli alike), against a real SMTP server on loopback.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/Clock.h"
#include "platform/HeadlessHost.h"
#include "station/Station.h"
#include "tests/support/SmtpPeer.h"
#include "tests/support/TempDir.h"

namespace corv::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Channel 3 has acquired one minute at 10 Hz with one peak, and mails it.
class EmailPostrunTest : public ::testing::Test {
 protected:
  // Fills the channel by hand in place of an acquisition. The check on the buffer is an EXPECT
  // because the ASSERT macros cannot be used in a constructor.
  EmailPostrunTest() {
    Channel& c = station.channels()[2];
    c.active = c.acquiring = 1;
    c.rate_hz = 10;
    c.integrate = 1;
    c.data_file = "RUN3.CHR";
    c.instrument = "GC-3";
    c.run_length = 1000;
    c.postrun_email = 2;
    // 600 samples are 60 s at 10 Hz; the buffer has to exist before the loop writes into it.
    EXPECT_TRUE(station.channels().AllocateSampleBuffer(c, 600, host));
    // A Gaussian peak on a baseline of 1000: at i = 300, 30 s into the run, the value is 101000,
    // and at i = 308 it is 1000 + 100000 / e, about 37788.
    for (int i = 0; i < 600; ++i)
      c.samples[static_cast<size_t>(i)] =
          static_cast<Sample>(1000 + 100000 * std::exp(-std::pow((i - 300) / 8.0, 2)));
    c.sample_count = 600;
    station.method().overall.data_file_path = dir.File("data");
    std::filesystem::create_directory(dir.File("data"));
    // Stands in for drawing the channel: it writes known bytes to the path the post-run step
    // chose, and the first test looks for them in the mail.
    station.postrun().hooks.save_picture = [](int, const std::string& path) {
      WriteFileBytes(path, "\xff\xd8 picture of channel 3");
      return true;
    };
  }

  // The peer has to be running first, since its port and certificate path go into the settings.
  // The CA file is set through the settings store, the other values through the method.
  void MailTo(const SmtpPeer& peer, const std::string& recipient) {
    OverallSettings& o = station.method().overall;
    o.email_server = "127.0.0.1";
    o.email_port = peer.port();
    o.email_security = 2;
    o.email_username = "lab";
    o.email_password = "secret";
    o.email_send_to = recipient;
    station.settings().WriteString("Email", "CAFile", peer.cert_path());
  }

  // Members are built in this order and destroyed in reverse: the station is given the host, the
  // clock and a path inside the folder, so it comes last.
  TempDir dir;
  HeadlessHost host;
  FakeClock clock;
  Station station{host, clock, StationOptions{.settings_path = dir.File("MELDRIX.INI")}};
};

TEST_F(EmailPostrunTest, MailsTheChannelLinesTheResultsAndThePicture) {
  SmtpPeer peer({.tls = "starttls", .require_auth = true});
  ASSERT_TRUE(peer.ok()) << peer.error();
  MailTo(peer, "lab@corvantile.test");
  RunPostrun(station.postrun(), 2);

  const std::vector<ReceivedMail> mails = peer.Messages(1);
  ASSERT_EQ(mails.size(), 1u);
  const std::string& m = mails[0].message;
  const std::string results = dir.File("data/RUN3.RES");
  const std::string picture = dir.File("data/RUN3.JPG");
  EXPECT_EQ(MailHeader(m, "Subject"), "Corvantile GC-3");
  EXPECT_EQ(MimePartBody(m, "text/plain"),
            "Channel: 3\r\nResults file: " + results + "\r\nImage file: " + picture + "\r\n");
  // A failed find gives npos, the largest size_t, so both positions are checked before their order
  // is compared; otherwise a missing picture would pass as coming later.
  const size_t results_at = m.find("filename=\"RUN3.RES\"");
  const size_t picture_at = m.find("filename=\"RUN3.JPG\"");
  ASSERT_NE(results_at, std::string::npos);
  ASSERT_NE(picture_at, std::string::npos);
  EXPECT_LT(results_at, picture_at);
  EXPECT_EQ(MimePartBody(m, "filename=\"RUN3.RES\""), ReadFileBytes(results));
  EXPECT_EQ(MimePartBody(m, "filename=\"RUN3.JPG\""), "\xff\xd8 picture of channel 3");
  EXPECT_TRUE(host.CallsOf(HostCallKind::Notice).empty());
  EXPECT_FALSE(std::filesystem::exists(dir.File("FailedEmails")));
}

TEST_F(EmailPostrunTest, RefusedRecipientIsShownAndTheResultsKept) {
  SmtpPeer peer({.tls = "starttls", .refuse = {"nobody@corvantile.test"}});
  ASSERT_TRUE(peer.ok()) << peer.error();
  MailTo(peer, "nobody@corvantile.test");
  RunPostrun(station.postrun(), 2);

  const std::vector<HostCall> notices = host.CallsOf(HostCallKind::Notice);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_THAT(notices[0].text, StartsWith("Email failed: "));
  EXPECT_THAT(notices[0].text,
              HasSubstr(" - 550 5.1.1 <nobody@corvantile.test>: Recipient address rejected"));
  EXPECT_EQ(notices[0].number, 10);
  std::vector<std::string> kept;
  // The iterator throws if the folder was not created, so a missing copy also ends the test as
  // failed.
  for (const auto& entry : std::filesystem::directory_iterator(dir.File("FailedEmails")))
    kept.push_back(entry.path().string());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_THAT(kept[0], testing::EndsWith(".res"));
  EXPECT_EQ(ReadFileBytes(kept[0]), ReadFileBytes(dir.File("data/RUN3.RES")));
  EXPECT_TRUE(peer.Messages(0, 300).empty());
}

}  // namespace
}  // namespace corv::test
