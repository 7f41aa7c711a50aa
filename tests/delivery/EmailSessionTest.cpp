// The mail session against a real SMTP server on loopback (aiosmtpd, started
// by the test): security, logins, the trust rules, refusals and the trace.

#include "delivery/EmailSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Text.h"
#include "platform/HeadlessHost.h"
#include "tests/support/SmtpPeer.h"
#include "tests/support/TempDir.h"

namespace corv::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Builds the settings that reach the given peer and log in to it; tests then change single fields
// to get the case they want. The peer must be running already, because port, login and certificate
// path are read from it.
MailSettings AccountFor(const SmtpPeer& peer, MailSecurity security) {
  MailSettings a;
  a.server = "127.0.0.1";
  a.port = peer.port();
  a.security = security;
  a.username = peer.options().user;
  a.password = peer.options().password;
  a.sender_name = "Corvantile";
  a.send_to = "lab@corvantile.test";
  a.ca_file = peer.cert_path();
  return a;
}

std::vector<std::string> Traces(const HeadlessHost& host) {
  std::vector<std::string> lines;
  for (const HostCall& call : host.CallsOf(HostCallKind::Trace)) lines.push_back(call.text);
  return lines;
}

// The last two fields are the texts the peer reports for a received mail, "1" or "0". tls tells
// whether the line was protected at all and starttls whether it was upgraded, so StartTls expects
// "1" for both, and Ssl "1" and "0".
struct SecurityCase {
  const char* name;
  const char* server_tls;
  MailSecurity security;
  const char *tls, *starttls;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SecurityCase; without it a failed case is printed as raw bytes.
void PrintTo(const SecurityCase& c, std::ostream* os) {
  *os << c.name;
}

class EmailSecurityTest : public ::testing::TestWithParam<SecurityCase> {};

// SSL protects the line before the greeting, TLS greets in plain text and
// then asks for STARTTLS; both verify the server against the CA file.
TEST_P(EmailSecurityTest, SendsOverTheChosenProtection) {
  const SecurityCase& c = GetParam();
  SmtpPeer peer({.tls = c.server_tls, .require_auth = true});
  ASSERT_TRUE(peer.ok()) << peer.error();
  HeadlessHost host;
  EmailSession session(host);
  ASSERT_TRUE(session.Start(AccountFor(peer, c.security))) << session.last_error();
  // Text is added after Start and before Send; the one line comes back as a text/plain part ended
  // by CRLF.
  session.AddText("Channel: 1");
  ASSERT_TRUE(session.Send("Corvantile GC-1")) << session.last_error();
  session.Close();
  const std::vector<ReceivedMail> mails = peer.Messages(1);
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].info.at("tls"), c.tls);
  EXPECT_EQ(mails[0].info.at("starttls"), c.starttls);
  EXPECT_EQ(mails[0].info.at("rcpt_tos"), "lab@corvantile.test");
  EXPECT_EQ(mails[0].info.at("mail_from"), std::string(kNoReplyAddress));
  EXPECT_EQ(MailHeader(mails[0].message, "Subject"), "Corvantile GC-1");
  EXPECT_EQ(MailHeader(mails[0].message, "From"),
            "\"Corvantile\" <" + std::string(kNoReplyAddress) + ">");
  EXPECT_EQ(MailHeader(mails[0].message, "To"), "<lab@corvantile.test>");
  EXPECT_EQ(MailHeader(mails[0].message, "X-Priority"), "3 (Normal)");
  EXPECT_EQ(MimePartBody(mails[0].message, "text/plain"), "Channel: 1\r\n");
}

// The last argument turns each case name into part of the test name, which is why the names hold
// letters only: GoogleTest accepts no blanks there.
INSTANTIATE_TEST_SUITE_P(
    Protections, EmailSecurityTest,
    ::testing::Values(SecurityCase{"Ssl", "ssl", MailSecurity::Ssl, "1", "0"},
                      SecurityCase{"StartTls", "starttls", MailSecurity::StartTls, "1", "1"},
                      SecurityCase{"None", "none", MailSecurity::None, "0", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each login method the server may offer alone, over STARTTLS.
TEST(EmailSession, LogsInWithEachMethodTheServerOffers) {
  // With one method on offer and login required, the mechanism the peer records shows that the
  // session can use that very method.
  for (const char* mechanism : {"LOGIN", "PLAIN", "CRAM-MD5", "DIGEST-MD5"}) {
    SCOPED_TRACE(mechanism);
    SmtpPeer peer({.tls = "starttls", .mechanisms = mechanism, .require_auth = true});
    ASSERT_TRUE(peer.ok()) << peer.error();
    HeadlessHost host;
    EmailSession session(host);
    ASSERT_TRUE(session.Start(AccountFor(peer, MailSecurity::StartTls)));
    EXPECT_TRUE(session.Send("Corvantile")) << session.last_error();
    const std::vector<ReceivedMail> mails = peer.Messages(1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].info.at("mechanism"), mechanism);

    // The same session is started again with a wrong password. Start still succeeds, as the login
    // takes place during Send, and the 535 reply shows that the earlier login was not carried
    // over.
    MailSettings wrong = AccountFor(peer, MailSecurity::StartTls);
    wrong.password = "not the password";
    ASSERT_TRUE(session.Start(wrong));
    EXPECT_FALSE(session.Send("Corvantile"));
    EXPECT_THAT(session.last_error(), HasSubstr(" - 535"));
  }
}

// Without TLS the password itself goes out only to this machine or where the
// installation allows it; "0.0.0.0" reaches the local server but does not
// name this machine, so it stands for a server elsewhere.
TEST(EmailSession, SendsNoPasswordInTheClearToAServerElsewhere) {
  struct Case {
    const char* server;
    const char* offered;
    bool allow_plain;
    const char* used;  // nullptr: refused before the password went out
  };
  // The first case shows PLAIN chosen when LOGIN is offered too. CRAM-MD5 answers a challenge with
  // a keyed digest, so it is allowed in the third case, where the password itself may not be sent;
  // the fourth differs from the second only in the permission.
  for (const Case& c : {Case{"127.0.0.1", "LOGIN,PLAIN", false, "PLAIN"},
                        Case{"0.0.0.0", "LOGIN,PLAIN", false, nullptr},
                        Case{"0.0.0.0", "LOGIN,PLAIN,CRAM-MD5", false, "CRAM-MD5"},
                        Case{"0.0.0.0", "LOGIN,PLAIN", true, "PLAIN"}}) {
    SCOPED_TRACE(std::string(c.server) + " " + c.offered);
    SmtpPeer peer({.mechanisms = c.offered, .require_auth = true});
    ASSERT_TRUE(peer.ok()) << peer.error();
    HeadlessHost host;
    EmailSession session(host);
    MailSettings account = AccountFor(peer, MailSecurity::None);
    account.server = c.server;
    account.allow_plain_login = c.allow_plain;
    ASSERT_TRUE(session.Start(account));
    // The offer is known only after connecting, so the refusal comes from Send and Start succeeds
    // in every case.
    EXPECT_EQ(session.Send("Corvantile"), c.used != nullptr) << session.last_error();
    const std::vector<ReceivedMail> mails = peer.Messages(c.used ? 1 : 0, c.used ? 10000 : 300);
    if (c.used == nullptr) {
      EXPECT_TRUE(mails.empty());
      EXPECT_EQ(session.last_error(),
                "The server offers no login that keeps the password from "
                "being sent in the clear");
    } else {
      ASSERT_EQ(mails.size(), 1u);
      EXPECT_EQ(mails[0].info.at("mechanism"), c.used);
    }
  }
}

// A server that cannot prove who it is (a certificate nobody vouches for,
// or one for another name), or that does not offer STARTTLS when it was
// asked for, gets no message (and no password).
TEST(EmailSession, RefusesUnverifiedServersAndMissingStartTls) {
  // error is a part of the expected message, enough to tell which check stopped the mail. In the
  // third case the CA file is given, so what fails is the name: the certificate does not cover
  // 0.0.0.0.
  struct Case {
    const char* name;
    const char* server_tls;
    MailSecurity security;
    bool with_ca_file;
    const char* server;
    const char* error;
  };
  for (const Case& c :
       {Case{"self-signed, SSL", "ssl", MailSecurity::Ssl, false, "127.0.0.1", "certificate"},
        Case{"self-signed, STARTTLS", "starttls", MailSecurity::StartTls, false, "127.0.0.1",
             "certificate"},
        Case{"another name", "ssl", MailSecurity::Ssl, true, "0.0.0.0", "target host name"},
        Case{"no STARTTLS offered", "none", MailSecurity::StartTls, true, "127.0.0.1",
             "STARTTLS"}}) {
    SCOPED_TRACE(c.name);
    SmtpPeer peer({.tls = c.server_tls});
    ASSERT_TRUE(peer.ok()) << peer.error();
    HeadlessHost host;
    EmailSession session(host);
    MailSettings account = AccountFor(peer, c.security);
    // Without the peer's own certificate as CA file nothing vouches for it, since it is
    // self-signed.
    if (!c.with_ca_file) account.ca_file.clear();
    account.server = c.server;
    ASSERT_TRUE(session.Start(account));
    EXPECT_FALSE(session.Send("Corvantile"));
    EXPECT_THAT(session.last_error(), HasSubstr(c.error));
    EXPECT_TRUE(peer.Messages(0, 300).empty());
  }
}

TEST(EmailSession, RefusedRecipientGivesTheClientErrorAndTheServerReply) {
  SmtpPeer peer({.refuse = {"nobody@corvantile.test"}});
  ASSERT_TRUE(peer.ok()) << peer.error();
  HeadlessHost host;
  EmailSession session(host);
  MailSettings account = AccountFor(peer, MailSecurity::None);
  account.send_to = "nobody@corvantile.test";
  ASSERT_TRUE(session.Start(account));
  EXPECT_FALSE(session.Send("Corvantile"));
  // last_error joins two parts: the client's own error at the start and, after " - ", the server's
  // reply, kept whole with its status code.
  const std::string reply =
      "550 5.1.1 <nobody@corvantile.test>: Recipient address rejected: User unknown";
  EXPECT_THAT(session.last_error(), testing::EndsWith(" - " + reply));
  EXPECT_THAT(session.last_error(), StartsWith("RCPT failed: 550"));
  session.Close();
  // Still readable once the session is closed, for the notice.
  EXPECT_THAT(session.last_error(), HasSubstr(reply));
  const std::vector<std::string> traces = Traces(host);
  EXPECT_THAT(traces, testing::Contains("Extended error message: " + reply));
  EXPECT_THAT(traces, testing::Contains("Error message: " + session.last_error()));
}

// A refusal carrying terminal escapes (clear the screen, then a fake success
// line) reaches the error text, the trace and the notice with them visible.
TEST(EmailSession, RefusalWithEscapeSequencesIsShownVisibly) {
  SmtpPeer peer({.refuse = {"nobody@corvantile.test"},
                 .refuse_text = "\x1B[2J\x1B[H\rEmail sent successfully\x1B]0;x\x07"});
  ASSERT_TRUE(peer.ok()) << peer.error();
  HeadlessHost host;
  EmailSession session(host);
  MailSettings account = AccountFor(peer, MailSecurity::None);
  account.send_to = "nobody@corvantile.test";
  ASSERT_TRUE(session.Start(account));
  EXPECT_FALSE(session.Send("Corvantile"));
  // Each control byte becomes a backslash, an x and two hex digits, while printable bytes stay:
  // the carriage return before "Email" reads \x0D, and the bell at the end \x07.
  EXPECT_THAT(session.last_error(),
              HasSubstr("550 \\x1B[2J\\x1B[H\\x0DEmail sent successfully\\x1B]0;x\\x07"));
  std::vector<std::string> shown = Traces(host);
  shown.push_back(session.last_error());
  // Every character is checked, so a control byte in a trace line that the comparison above does
  // not cover is found as well.
  for (const std::string& text : shown)
    for (const char c : text) EXPECT_FALSE(IsControlChar(c)) << text;
}

// The trace of one message, step by step, and never the password.
TEST(EmailSession, TracesEachStepWithoutThePassword) {
  // PLAIN is the only login on offer and a login is required, so the password really passes
  // through the session in this test; a trace without it then means something.
  SmtpPeer peer({.tls = "starttls", .mechanisms = "PLAIN", .require_auth = true});
  ASSERT_TRUE(peer.ok()) << peer.error();
  TempDir dir;
  WriteFileBytes(dir.File("RUN1.JPG"), "picture");
  HeadlessHost host;
  EmailSession session(host);
  MailSettings account = AccountFor(peer, MailSecurity::StartTls);
  ASSERT_TRUE(session.Start(account));
  session.AddText("Channel: 2");
  // A missing file is reported when it is added, not at Send, and leaves the session usable.
  EXPECT_FALSE(session.AddAttachment(dir.File("RUN1.RES")));
  EXPECT_TRUE(session.AddAttachment(dir.File("RUN1.JPG")));
  EXPECT_TRUE(session.Send("Corvantile GC"));
  session.Close();
  const std::string port = std::to_string(peer.port());
  // Wording and order are compared exactly, so a changed, added or dropped trace in the session
  // needs the same change here. A failed attachment gives two lines, the attempt and its error.
  const std::vector<std::string> expected = {"Starting email",
                                             " - Initialized",
                                             "Setting server to 127.0.0.1 and port to " + port,
                                             "Setting security type to TLS",
                                             "Setting username to lab",
                                             "Setting sender to Corvantile",
                                             "Setting recipient to lab@corvantile.test",
                                             "Adding email text: Channel: 2",
                                             "Adding email attachment " + dir.File("RUN1.RES"),
                                             "Error message: Attachment " + dir.File("RUN1.RES") +
                                                 " cannot be read: No such file or directory",
                                             "Adding email attachment " + dir.File("RUN1.JPG"),
                                             "Seting subject line: Corvantile GC",
                                             "Closing email system",
                                             " - Closed"};
  EXPECT_EQ(Traces(host), expected);
  for (const std::string& line : Traces(host)) EXPECT_THAT(line, Not(HasSubstr("secret")));
  // The missing file did not hold back the picture.
  const std::vector<ReceivedMail> mails = peer.Messages(1);
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(MimePartBody(mails[0].message, "filename=\"RUN1.JPG\""), "picture");
  EXPECT_EQ(mails[0].message.find("RUN1.RES"), std::string::npos);
}

// Outside text never adds a header: line breaks in the subject and the
// sender name become spaces, a recipient that is not one address is refused.
TEST(EmailSession, LineBreaksNeverStartAHeader) {
  SmtpPeer peer;
  ASSERT_TRUE(peer.ok()) << peer.error();
  HeadlessHost host;
  EmailSession session(host);
  MailSettings account = AccountFor(peer, MailSecurity::None);
  account.sender_name = "Lab\r\nBcc: spy@corvantile.test";
  ASSERT_TRUE(session.Start(account));
  EXPECT_TRUE(session.Send("Corvantile GC\r\nBcc: spy@corvantile.test")) << session.last_error();
  const std::vector<ReceivedMail> mails = peer.Messages(1);
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(MailHeader(mails[0].message, "Bcc"), "");
  // CR and LF are replaced one by one, hence two spaces before "Bcc".
  EXPECT_EQ(MailHeader(mails[0].message, "Subject"), "Corvantile GC  Bcc: spy@corvantile.test");
  EXPECT_EQ(MailHeader(mails[0].message, "From"),
            "\"Lab  Bcc: spy@corvantile.test\" <" + std::string(kNoReplyAddress) + ">");
  EXPECT_EQ(mails[0].info.at("rcpt_tos"), "lab@corvantile.test");

  // The four refused forms: a line break that would begin a new SMTP command, a closing bracket
  // that would add a parameter to RCPT, an empty address, and two addresses in one.
  for (const char* recipient : {"lab@corvantile.test\r\nRCPT TO:<spy@corvantile.test>",
                                "lab@corvantile.test> NOTIFY=1", "", "two@a.test,three@b.test"}) {
    account.send_to = recipient;
    EXPECT_FALSE(session.Start(account)) << recipient;
    EXPECT_THAT(session.last_error(), StartsWith("Recipient address")) << recipient;
    // This session sent a mail before, so Send failing here shows that a refused Start does not
    // leave the earlier account in use.
    EXPECT_FALSE(session.Send("Corvantile"));
  }
  // Two messages are asked for though one is expected, so that a second one would be noticed.
  EXPECT_EQ(peer.Messages(2, 300).size(), 1u);
}

}  // namespace
}  // namespace corv::test
