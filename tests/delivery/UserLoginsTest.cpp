// User logins from a real permissions file beside a real settings file: the
// file's user lines and where the list ends, the login by dialog and by the
// process's user, hashed and plain passwords, the access check by dialog
// key, and the files that are refused.

#include "delivery/UserLogins.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/FileIO.h"
#include "delivery/PasswordHash.h"
#include "method/SettingsFile.h"
#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

// A low work factor keeps the tests quick; the count is part of the field.
constexpr int kTestIterations = 1000;

class UserLoginsTest : public ::testing::Test {
 protected:
  void WriteSettings(const std::string& text) { test::WriteFileBytes(settings_path(), text); }
  void WritePermissions(const std::string& text) {
    test::WriteFileBytes(dir.File("Corvantile.Permissions"), text);
    ::chmod(dir.File("Corvantile.Permissions").c_str(), 0644);
  }
  std::string settings_path() const { return dir.File("MELDRIX.INI"); }

  bool LogIn(const std::string& name, const std::string& password) {
    settings = std::make_unique<SettingsFile>(settings_path());
    asked = 0;
    return logins.Login({.settings = settings.get(),
                         .settings_path = settings_path(),
                         .process_user = "labtech",
                         .ask =
                             [&, name, password] {
                               ++asked;
                               return LoginEntry{name, password};
                             }},
                        host);
  }

  test::TempDir dir;
  HeadlessHost host;
  std::unique_ptr<SettingsFile> settings;
  UserLogins logins;
  int asked = 0;
};

const char* const kTwoUsers =
    "<TYPE>=PERMISSIONS\r\n"
    "Admin,secret,\r\n"
    "Operator,bench,Overall;Email\r\n";

TEST_F(UserLoginsTest, WithoutAFileThereIsNoLoginAndEveryDialogIsOpen) {
  EXPECT_TRUE(LogIn("", ""));
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(logins.logins_in_force());
  EXPECT_EQ(logins.current_user_name(), "");
  EXPECT_TRUE(logins.dialog_allowed("Overall"));
  EXPECT_TRUE(host.Messages().empty());
}

TEST_F(UserLoginsTest, TheDeniedListClosesOnlyItsDialogs) {
  WritePermissions(kTwoUsers);
  ASSERT_TRUE(LogIn("operator", "BENCH"));  // names and plain passwords without regard to case
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(logins.logins_in_force());
  EXPECT_EQ(logins.current_user_name(), "Operator");
  for (const char* key : {"Overall", "Email"}) EXPECT_FALSE(logins.dialog_allowed(key)) << key;
  for (const char* key : {"Integration", "Events", "Print", "overall"})
    EXPECT_TRUE(logins.dialog_allowed(key)) << key;

  ASSERT_TRUE(LogIn("ADMIN", "secret"));
  EXPECT_TRUE(logins.dialog_allowed("Overall"));
  EXPECT_TRUE(logins.dialog_allowed("Email"));
}

TEST_F(UserLoginsTest, KeysAreLookedForAsSubstringsWithRegardToCase) {
  WritePermissions("<TYPE>=PERMISSIONS\r\nann,pw,EventShift\r\n");
  ASSERT_TRUE(LogIn("ann", "pw"));
  EXPECT_FALSE(logins.dialog_allowed("EventShift"));
  EXPECT_FALSE(logins.dialog_allowed("Event"));
  EXPECT_FALSE(logins.dialog_allowed("Shift"));
  EXPECT_TRUE(logins.dialog_allowed("Events"));
  EXPECT_TRUE(logins.dialog_allowed("eventshift"));
}

TEST_F(UserLoginsTest, FailedLoginsSayOnlyWhichOfTheTwoTexts) {
  WritePermissions(kTwoUsers);
  struct Case {
    const char* name;
    const char* password;
    const char* message;
  };
  for (const Case& c :
       {Case{"nobody", "secret", "Unrecognized user"},
        Case{"", "", "Unrecognized user"},  // the dialog cancelled
        Case{"Admin", "wrong", "Incorrect password"}, Case{"Admin", "", "Incorrect password"}}) {
    host.Clear();
    EXPECT_FALSE(LogIn(c.name, c.password)) << c.name;
    EXPECT_EQ(host.Messages(), std::vector<std::string>{c.message}) << c.name;
  }
  // Nothing of what was typed reaches the trace.
  for (const HostCall& call : host.calls()) EXPECT_EQ(call.text.find("wrong"), std::string::npos);
}

TEST_F(UserLoginsTest, UseWindowsTakesTheProcessUserWithoutAPassword) {
  WriteSettings("[Authorization]\r\nUseWindows=1\r\n");
  WritePermissions("<TYPE>=PERMISSIONS\r\nLABTECH," + *HashPassword("x", kTestIterations) +
                   ",Email\r\n");
  ASSERT_TRUE(LogIn("someone else", "wrong"));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(logins.current_user_name(), "LABTECH");
  EXPECT_FALSE(logins.dialog_allowed("Email"));

  WritePermissions("<TYPE>=PERMISSIONS\r\nother,x,\r\n");
  EXPECT_FALSE(LogIn("other", "x"));
  EXPECT_EQ(host.Messages().back(), "Unrecognized user");
}

TEST_F(UserLoginsTest, HashedAndPlainPasswords) {
  const std::string hash = *HashPassword("Tr0ub4dor", kTestIterations);
  WritePermissions("<TYPE>=PERMISSIONS\r\nhashed," + hash + ",\r\nplain,Tr0ub4dor,\r\n");
  EXPECT_TRUE(LogIn("hashed", "Tr0ub4dor"));
  // A hash is compared exactly: the case of the letters counts.
  EXPECT_FALSE(LogIn("hashed", "tr0ub4dor"));
  // The stored field itself is no password.
  EXPECT_FALSE(LogIn("hashed", hash));
  EXPECT_TRUE(LogIn("plain", "tr0ub4dor"));
}

TEST_F(UserLoginsTest, TheListEndsAtTheFirstLineThatIsNoUser) {
  struct Case {
    const char* name;
    std::string ending;  // the line after "first,pw,Email"
  };
  for (const Case& c :
       {Case{"no comma", "nocomma\r\n"}, Case{"empty line", "\r\n"},
        Case{"control character", "\tsecond,pw,\r\n"}, Case{"empty password", "second,,Email\r\n"},
        Case{"name over 99", std::string(100, 'n') + ",pw,\r\n"}}) {
    WritePermissions(std::string("<TYPE>=PERMISSIONS\r\nfirst,pw,Email\r\n") + c.ending +
                     "last,pw,\r\n");
    EXPECT_TRUE(LogIn("first", "pw")) << c.name;
    ASSERT_EQ(logins.users().size(), 1u) << c.name;
    EXPECT_EQ(logins.users()[0].denied, "Email");
    EXPECT_FALSE(LogIn("last", "pw")) << c.name;
  }
}

TEST_F(UserLoginsTest, UserLineFields) {
  struct Case {
    const char* line;
    const char* name;
    const char* password;
    const char* denied;
  };
  for (const Case& c : {
           Case{"bob,pw", "bob", "pw", ""},
           Case{"bob,pw,", "bob", "pw", ""},
           Case{"bob,pw,  Overall;Email  rest", "bob", "pw", "Overall;Email"},
           Case{"bob ,p w,a,b", "bob ", "p w", "a,b"},
       }) {
    const std::optional<PermittedUser> u = ParseUserLine(c.line);
    ASSERT_TRUE(u) << c.line;
    EXPECT_EQ(u->name, c.name);
    EXPECT_EQ(u->password, c.password);
    EXPECT_EQ(u->denied, c.denied);
  }
  // A name of 99 characters is still a name.
  EXPECT_TRUE(ParseUserLine(std::string(99, 'n') + ",pw"));
}

TEST_F(UserLoginsTest, ALongLineIsReadWholeAndNeverBecomesTwo) {
  // The denied list runs past 254 characters: it is read whole (the key at
  // its end still denies), and no part of the line is read as a user.
  const std::string tail = std::string(300, 'x') + ",pw,";
  WritePermissions("<TYPE>=PERMISSIONS\r\nann,pw,Overall;" + tail + "Email\r\nxxx,pw,\r\n");
  ASSERT_TRUE(LogIn("ann", "pw"));
  ASSERT_EQ(logins.users().size(), 2u);
  EXPECT_EQ(logins.users()[0].denied, "Overall;" + tail + "Email");
  EXPECT_FALSE(logins.dialog_allowed("Overall"));
  EXPECT_FALSE(logins.dialog_allowed("Email"));
}

TEST_F(UserLoginsTest, AFileOfTheWrongKindRecognisesNobody) {
  WritePermissions("<TYPE>=CONTROL\r\nAdmin,secret,\r\n");
  EXPECT_FALSE(LogIn("Admin", "secret"));
  EXPECT_TRUE(logins.logins_in_force());
  const std::vector<std::string> messages = host.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find("not correct type"), std::string::npos);
  EXPECT_EQ(messages[1], "Unrecognized user");
}

TEST_F(UserLoginsTest, AFileOthersCouldChangeIsRefused) {
  WritePermissions(kTwoUsers);
  for (const mode_t mode : {0666, 0664, 0646}) {
    ::chmod(dir.File("Corvantile.Permissions").c_str(), mode);
    host.Clear();
    EXPECT_FALSE(LogIn("Admin", "secret")) << mode;
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_NE(host.Messages()[0].find("can be changed by other users"), std::string::npos);
    EXPECT_NE(host.Messages()[0].find("Corvantile.Permissions"), std::string::npos);
  }
  EXPECT_TRUE(PermissionsFileRisk(1000, 0644, 1001));   // another ordinary user's file
  EXPECT_FALSE(PermissionsFileRisk(0, 0644, 1001));     // root's
  EXPECT_FALSE(PermissionsFileRisk(1001, 0600, 1001));  // the user's own
}

TEST_F(UserLoginsTest, AFileThatCannotBeReadIsNoFileMissing) {
  // A folder where the file should be stands for a file this user may not
  // read: logging nobody in would open every dialog.
  ASSERT_EQ(::mkdir(dir.File("Corvantile.Permissions").c_str(), 0755), 0);
  EXPECT_FALSE(LogIn("Admin", "secret"));
  ASSERT_EQ(host.Messages().size(), 1u);
  EXPECT_NE(host.Messages()[0].find("cannot be read"), std::string::npos);
}

TEST(PasswordHashTest, TheFieldFormAndItsChecks) {
  const std::optional<std::string> a = HashPassword("pw", kTestIterations);
  const std::optional<std::string> b = HashPassword("pw", kTestIterations);
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);  // a fresh salt each time
  EXPECT_TRUE(a->starts_with("$pbkdf2-sha256$1000$"));
  EXPECT_LE(a->size(), 99u);
  EXPECT_EQ(a->find_first_of(", \t"), std::string::npos);
  EXPECT_TRUE(IsPasswordHash(*a));
  EXPECT_TRUE(PasswordMatches(*a, "pw"));
  EXPECT_FALSE(PasswordMatches(*a, "PW"));
  EXPECT_EQ(HashPassword("pw")->substr(0, 22), "$pbkdf2-sha256$600000$");

  // Damaged hashes are no hashes: they stand for themselves as passwords.
  std::string cut = *a;
  cut.pop_back();
  const std::string huge = "$pbkdf2-sha256$99999999$" + a->substr(a->find('$', 20) + 1);
  for (const std::string& field : {cut, huge, std::string("$pbkdf2-sha256$"), std::string("pw")}) {
    EXPECT_FALSE(IsPasswordHash(field)) << field;
    EXPECT_TRUE(PasswordMatches(field, field)) << field;
  }
}

}  // namespace
}  // namespace corv
