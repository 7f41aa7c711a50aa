// The "Email settings" dialog: what OK, Cancel and "Send test email" store,
// and the test message against a real SMTP server on loopback.

#include "ui/EmailSettingsDialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>

#include "core/Messages.h"
#include "platform/Clock.h"
#include "station/Station.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/SmtpPeer.h"
#include "tests/support/TempDir.h"
#include "ui/QtHost.h"

namespace corv::ui {
namespace {

using ::testing::StartsWith;

// Gives each test a station with known email settings, on a fake clock and a settings file in a
// temporary directory. The sender is left unset so that its default can be seen.
class EmailSettingsDialogTest : public ::testing::Test {
 protected:
  EmailSettingsDialogTest() {
    OverallSettings& o = station.method().overall;
    o.email_server = "127.0.0.1";
    o.email_port = 2525;
    o.email_security = 2;
    o.email_username = "lab";
    o.email_password = "secret";
    o.email_send_to = "lab@corvantile.test";
  }
  const OverallSettings& overall() { return station.method().overall; }

  corv::test::TempDir dir;
  QtHost host;
  FakeClock clock;
  // Declared last because it is built from the directory, host and clock above; members are
  // destroyed in reverse order, so these outlive it.
  Station station{host, clock, StationOptions{.settings_path = dir.File("MELDRIX.INI")}};
};

TEST_F(EmailSettingsDialogTest, OkStoresEveryFieldAndCancelNone) {
  {
    EmailSettingsDialog d(station);
    EXPECT_EQ(d.server->text(), "127.0.0.1");
    EXPECT_EQ(d.port->text(), "2525");
    EXPECT_EQ(d.security->currentIndex(), 2);
    EXPECT_EQ(d.security->itemText(1), "SSL");
    EXPECT_EQ(d.password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(d.sender->text(), "Corvantile");
    d.server->setText("mail.corvantile.test");
    d.port->setText("465");
    d.security->setCurrentIndex(1);
    d.send_to->setText("qc@corvantile.test");
    // Rejected after edits to the server, port, security and recipient; the server and port
    // checked below must still be the fixture's.
    d.reject();
  }
  EXPECT_EQ(overall().email_server.str(), "127.0.0.1");
  EXPECT_EQ(overall().email_port, 2525);
  // The second pass opens on the stored 465 and enters text that is no number. OK still accepts
  // the dialog, and the port stays 465 instead of turning into 0.
  for (const char* port_text : {"465", "not a port"}) {
    EmailSettingsDialog d(station);
    d.server->setText("mail.corvantile.test");
    d.port->setText(port_text);
    d.security->setCurrentIndex(1);
    d.username->setText("qc");
    d.password->setText("other");
    d.sender->setText("GC lab");
    d.send_to->setText("qc@corvantile.test");
    d.findChild<QPushButton*>("ok")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  EXPECT_EQ(overall().email_server.str(), "mail.corvantile.test");
  EXPECT_EQ(overall().email_port, 465);  // the text that is no number kept it
  EXPECT_EQ(overall().email_security, 1);
  EXPECT_EQ(overall().email_username.str(), "qc");
  EXPECT_EQ(overall().email_password.str(), "other");
  EXPECT_EQ(overall().email_sender.str(), "GC lab");
  EXPECT_EQ(overall().email_send_to.str(), "qc@corvantile.test");
}

TEST_F(EmailSettingsDialogTest, TestMessageGoesOutAndAWrongPortStaysAfterCancel) {
  // The peer wants STARTTLS and a login, which the fixture's security choice and credentials
  // provide.
  corv::test::SmtpPeer peer({.tls = "starttls", .require_auth = true});
  ASSERT_TRUE(peer.ok()) << peer.error();
  // The peer's own certificate is named as the CA file before anything is sent, so that the client
  // can verify a server no public authority vouches for.
  station.settings().WriteString("Email", "CAFile", peer.cert_path());
  std::vector<QString> reports;
  {
    EmailSettingsDialog d(station);
    // Collects the result texts in a vector that is declared outside the block and so outlives the
    // dialog.
    d.report = [&](const QString& text) { reports.push_back(text); };
    d.port->setText(QString::number(peer.port()));
    d.findChild<QPushButton*>("sendTest")->click();
    // Nothing listens on this port, so the second attempt fails to connect.
    const int wrong = test::UnusedLoopbackPort();
    d.port->setText(QString::number(wrong));
    d.findChild<QPushButton*>("sendTest")->click();
    d.findChild<QPushButton*>("cancel")->click();
    // Send test email stores the fields before it tries to send, and Cancel does not take that
    // back, so the wrong port stays.
    EXPECT_EQ(overall().email_port, wrong);
  }
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], "Email sent successfully");
  EXPECT_THAT(reports[1].toStdString(), StartsWith("Email failed: "));
  // The test message goes out without starting the station's own email service.
  EXPECT_FALSE(station.email().started());
  const std::vector<corv::test::ReceivedMail> mails = peer.Messages(1);
  // Two attempts but one mail: only the first reached the peer.
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(corv::test::MailHeader(mails[0].message, "Subject"), "Corvantile");
  EXPECT_EQ(corv::test::MimePartBody(mails[0].message, "text/plain"),
            "Test email sent from Corvantile\r\n");
}

// CORV_SCREENSHOTS=DIR keeps a picture of the dialog in the language of the
// environment, for a look by eye. Run it by name with
// --gtest_also_run_disabled_tests.
TEST_F(EmailSettingsDialogTest, DISABLED_Picture) {
  const char* out = std::getenv("CORV_SCREENSHOTS");
  if (out == nullptr) GTEST_SKIP() << "CORV_SCREENSHOTS not set";
  // Set after the skip above, so a skipped run leaves the language alone.
  SetLanguage(LanguageFromEnvironment());
  {
    EmailSettingsDialog d(station);
    d.show();
    d.grab().save(QString(out) + (CurrentLanguage() == Language::Chinese ? "/EmailSettings-zh.png"
                                                                         : "/EmailSettings.png"));
  }
  // The language is shared by the whole process, and other tests compare English texts, so it is
  // put back once the dialog is gone.
  SetLanguage(Language::English);
}

}  // namespace
}  // namespace corv::ui
