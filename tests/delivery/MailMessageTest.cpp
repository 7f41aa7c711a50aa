// The rules that keep outside text out of the message's structure.

#include "delivery/MailMessage.h"

#include <gtest/gtest.h>

namespace corv::test {
namespace {

TEST(MailMessage, NamesAndAddressesThatCanBeUsed) {
  struct Case {
    const char* text;
    bool loopback, server, address;
  };
  for (const Case& c :
       {Case{"localhost", true, true, false}, Case{"127.0.0.1", true, true, false},
        Case{"127.1.2.3", true, true, false}, Case{"[::1]", true, true, false},
        Case{"127.0.0.1.example.com", false, true, false},
        Case{"mail.example.com", false, true, false}, Case{"2001:db8::25", false, true, false},
        Case{"mail.example.com/evil", false, false, false},
        Case{"user@mail.example.com", false, false, true},
        Case{"mail example", false, false, false}, Case{"lab@example.com", false, false, true},
        Case{"lab@example.com\r\nDATA", false, false, false},
        Case{"<lab@example.com>", false, false, false},
        Case{"@example.com", false, false, false}}) {
    EXPECT_EQ(IsLoopbackServer(c.text), c.loopback) << c.text;
    EXPECT_EQ(ValidMailServer(c.text), c.server) << c.text;
    EXPECT_EQ(ValidMailAddress(c.text), c.address) << c.text;
  }
}

TEST(MailMessage, HeaderTextsStayOnTheirLine) {
  EXPECT_EQ(EncodedHeaderText("Corvantile GC-1"), "Corvantile GC-1");
  EXPECT_EQ(EncodedHeaderText("a\r\nBcc: b"), "a  Bcc: b");
  EXPECT_EQ(EncodedHeaderText("Corvantile 色谱仪"), "=?UTF-8?B?Q29ydmFudGlsZSDoibLosLHku6o=?=");
  // Long texts fold into several encoded words of at most 45 bytes, none
  // splitting a character: 40 letters and one 3-byte character fill the first
  // (60 base64 digits), the next character starts the second word.
  const std::string long_text(40, 'x');
  const std::string folded = EncodedHeaderText(long_text + "色谱仪色谱仪");
  EXPECT_EQ(folded.find("\r\n "), 72u);
  EXPECT_EQ(folded.substr(0, 10), "=?UTF-8?B?");
}

TEST(MailMessage, LoginMethodsWithoutTls) {
  MailSettings a;
  a.server = "mail.example.com";
  EXPECT_EQ(MailLoginOptions(a), "AUTH=DIGEST-MD5;AUTH=CRAM-MD5");
  a.allow_plain_login = true;
  EXPECT_EQ(MailLoginOptions(a), "");
  a.allow_plain_login = false;
  a.security = MailSecurity::StartTls;
  EXPECT_EQ(MailLoginOptions(a), "");
  a.security = MailSecurity::None;
  a.server = "localhost";
  EXPECT_EQ(MailLoginOptions(a), "");
  a.server = "2001:db8::25";
  a.port = 465;
  a.security = MailSecurity::Ssl;
  EXPECT_EQ(MailServerUrl(a), "smtps://[2001:db8::25]:465");
}

}  // namespace
}  // namespace corv::test
