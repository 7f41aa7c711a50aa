// The command-line tool under a permissions file, as a real process: it
// works as the process's login name (no password), refuses a user the file
// does not know and a file others could change, and its permissions
// command hashes a password from standard input and lists the users.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "delivery/PasswordHash.h"
#include "delivery/PermissionsFile.h"
#include "delivery/UserLogins.h"
#include "platform/HeadlessHost.h"
#include "tests/app/GaussianRun.h"
#include "tests/support/ProgramOutput.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

std::string RunCli(const std::string& arguments, int& status, const std::string& input = {}) {
  // Standard input is always a pipe: the tool never waits at a terminal.
  const std::string command =
      "printf '%s\\n' '" + input + "' | " CORV_CLI_PATH " " + arguments + " 2>&1";
  const std::string output = test::ProgramOutput(command, status);
  status = WEXITSTATUS(status);
  return output;
}

class PermissionsCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFileBytes(dir.File("MELDRIX.INI"), "");
    run = test::WriteGaussianRun(dir, "G.CHR", "written");
  }
  void WritePermissions(const std::string& users, mode_t mode = 0600) {
    test::WriteFileBytes(permissions(), "<TYPE>=PERMISSIONS\r\n" + users);
    ::chmod(permissions().c_str(), mode);
  }
  std::string permissions() const { return dir.File("Corvantile.Permissions"); }
  std::string Info(int& status) {
    return RunCli("info " + run + " --json --settings " + dir.File("MELDRIX.INI"), status);
  }

  test::TempDir dir;
  std::string run;
  const std::string me = ProcessLoginName();
};

// A user line past 254 characters is read whole ("Overall" at its end still
// denies); one past what any line of the file may hold makes the file
// unreadable, never a shorter denied list.
TEST_F(PermissionsCommandTest, LongUserLinesAreReadWholeOrRefused) {
  const std::string hash(120, 'h');
  const std::string denied = std::string(300, 'X') + ";Overall";
  WritePermissions(me + "," + hash + "," + denied + "\r\n");
  int status = -1;
  std::string out = RunCli("permissions check --dir " + dir.path(), status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("\t" + denied + "\n"), std::string::npos) << out;
  HeadlessHost host;
  UserLogins logins;
  ASSERT_TRUE(logins.Login(
      {.settings_path = dir.File("MELDRIX.INI"), .process_user = me, .always_process_user = true},
      host));
  EXPECT_FALSE(logins.dialog_allowed("Overall"));

  struct Case {
    const char* name;
    std::string users;
    const char* problem;
  } cases[] = {
      {"line too long", "anna,pw,\r\n" + me + "," + std::string(2100, 'p') + ",Overall\r\n",
       "user line 2 is longer than 2048 characters"},
      {"denied list too long", me + ",pw," + std::string(1100, 'D') + "\r\n",
       "the denied list of user line 1 is longer than 1023 characters"},
  };
  for (const Case& c : cases) {
    WritePermissions(c.users);
    out = RunCli("permissions check --dir " + dir.path(), status);
    EXPECT_EQ(status, 1) << c.name << out;
    EXPECT_NE(out.find(c.problem), std::string::npos) << c.name << out;
    EXPECT_EQ(out.find("Overall"), std::string::npos) << c.name << out;
    Info(status);
    EXPECT_NE(status, 0) << c.name;
  }
}

// Once an installation has had logins, a permissions file renamed away or
// a link to a share that is not mounted stops the program; a file named in
// the settings ([Authorization] PermissionsFile, in a folder of its own) is
// the one used, and must be there.
TEST_F(PermissionsCommandTest, AMissingPermissionsFileStopsAnInstallationThatHadLogins) {
  int status = -1;
  WritePermissions(me + ",pw,Overall\r\n");
  Info(status);
  ASSERT_EQ(status, 0);
  EXPECT_NE(test::ReadFileBytes(dir.File("MELDRIX.INI")).find("LoginsInForce=1"),
            std::string::npos);
  std::filesystem::rename(permissions(), dir.File("renamed"));
  std::string out = Info(status);
  EXPECT_NE(status, 0) << out;
  EXPECT_NE(out.find("it is missing, but logins are in force"), std::string::npos) << out;

  // A fresh installation whose file is a link to an unmounted share.
  test::WriteFileBytes(dir.File("MELDRIX.INI"), "");
  ASSERT_EQ(::symlink("/nonexistent-share/Corvantile.Permissions", permissions().c_str()), 0);
  out = Info(status);
  EXPECT_NE(status, 0) << out;
  EXPECT_NE(out.find("a link to /nonexistent-share/Corvantile.Permissions"), std::string::npos)
      << out;
  out = RunCli("permissions check --dir " + dir.path(), status);
  EXPECT_EQ(status, 1) << out;

  // The administrator's own folder, named in the settings.
  std::filesystem::remove(permissions());
  const std::string admin = dir.File("admin/Corvantile.Permissions");
  test::WriteFileBytes(dir.File("MELDRIX.INI"),
                       "[Authorization]\r\nPermissionsFile=" + admin + "\r\n");
  out = Info(status);
  EXPECT_NE(status, 0) << out;
  EXPECT_NE(out.find(admin), std::string::npos) << out;
  std::filesystem::create_directories(dir.File("admin"));
  test::WriteFileBytes(admin, "<TYPE>=PERMISSIONS\r\n" + me + ",pw,Overall\r\n");
  ::chmod(admin.c_str(), 0600);
  Info(status);
  EXPECT_EQ(status, 0);
  out = RunCli("permissions check --dir " + dir.path(), status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("file: " + admin), std::string::npos) << out;
}

TEST_F(PermissionsCommandTest, TheProcessUserWorksWithoutAPasswordAndIsTheOperator) {
  ASSERT_FALSE(me.empty());
  int status = -1;
  // Without a file the run's own operator stands.
  EXPECT_NE(Info(status).find("\"operator_name\": \"written\""), std::string::npos);
  EXPECT_EQ(status, 0);

  WritePermissions("someone,pw,\r\n" + ToUpperAscii(me) + ",not asked,Overall\r\n");
  const std::string out = Info(status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("\"operator_name\": \"" + ToUpperAscii(me) + "\""), std::string::npos) << out;
}

TEST_F(PermissionsCommandTest, AnUnknownUserOrAnUnsafeFileEndsTheCommand) {
  struct Case {
    const char* name;
    std::string users;
    mode_t mode;
    std::string message;
  };
  for (const Case& c :
       {Case{"unknown user", "someone,pw,\r\n", 0600, "Unrecognized user"},
        Case{"world-writable", me + ",pw,\r\n", 0666, "can be changed by other users"},
        Case{"group-writable", me + ",pw,\r\n", 0620, "can be changed by other users"}}) {
    WritePermissions(c.users, c.mode);
    int status = -1;
    const std::string out = Info(status);
    EXPECT_EQ(status, 1) << c.name << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.name << out;
    EXPECT_NE(out.find("does not let user '" + me + "'"), std::string::npos) << c.name << out;
    EXPECT_EQ(out.find("\"operator_name\""), std::string::npos) << c.name;
  }
  // The acquisition runner and the file commands refuse alike.
  WritePermissions("someone,pw,\r\n");
  test::WriteFileBytes(dir.File("DEFAULT.CON"), "<TYPE>=CONTROL\r\n<CHANNEL 1 ACTIVE>=1\r\n");
  int status = -1;
  const std::string out = RunCli("acquire --dir " + dir.path(), status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("Unrecognized user"), std::string::npos) << out;
}

TEST_F(PermissionsCommandTest, HashThenCheck) {
  int status = -1;
  std::string field = RunCli("permissions hash", status, "Secret 1");
  ASSERT_EQ(status, 0) << field;
  field = std::string(TrimLineEnd(field));
  EXPECT_TRUE(IsPasswordHash(field)) << field;
  EXPECT_TRUE(PasswordMatches(field, "Secret 1"));
  EXPECT_FALSE(PasswordMatches(field, "secret 1"));
  RunCli("permissions hash", status, "");
  EXPECT_EQ(status, 2);

  WritePermissions("anna," + field + ",Overall;Email\r\nbob,plain,\r\nnocomma\r\ncarl,pw,\r\n");
  std::string out = RunCli("permissions check --dir " + dir.path(), status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("status: read\n"), std::string::npos) << out;
  EXPECT_NE(out.find("anna\thashed\tOverall;Email\n"), std::string::npos) << out;
  EXPECT_NE(out.find("bob\tplain\t\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("carl"), std::string::npos) << out;  // after the end of the list
  EXPECT_EQ(out.find(field), std::string::npos);          // passwords are never listed

  ::chmod(permissions().c_str(), 0666);
  out = RunCli("permissions check --json --dir " + dir.path(), status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("\"status\": \"unsafe\""), std::string::npos) << out;
}

TEST_F(PermissionsCommandTest, PasswdAddsAndChangesUsersWithHashedPasswords) {
  int status = -1;
  // A new file: the first user, readable by the program's login.
  std::string out =
      RunCli("passwd --dir " + dir.path() + " anna --deny 'Overall;Email'", status, "first pw");
  ASSERT_EQ(status, 0) << out;
  out = RunCli("passwd --dir " + dir.path() + " bob", status, "bobs pw");
  ASSERT_EQ(status, 0) << out;
  // The same user in another case: the password changes, the denied list stays.
  out = RunCli("passwd --file " + permissions() + " ANNA", status, "second pw");
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("changed anna"), std::string::npos) << out;

  HeadlessHost host;
  const PermissionsFile file = ReadPermissionsFile(permissions(), host);
  ASSERT_EQ(file.status, PermissionsStatus::kRead) << file.problem;
  ASSERT_EQ(file.users.size(), 2u);
  EXPECT_EQ(file.users[0].name, "anna");
  EXPECT_EQ(file.users[0].denied, "Overall;Email");
  EXPECT_TRUE(IsPasswordHash(file.users[0].password));
  EXPECT_TRUE(PasswordMatches(file.users[0].password, "second pw"));
  EXPECT_FALSE(PasswordMatches(file.users[0].password, "first pw"));
  EXPECT_EQ(file.users[1].name, "bob");
  EXPECT_TRUE(PasswordMatches(file.users[1].password, "bobs pw"));
  EXPECT_EQ(file.users[1].denied, "");

  // Texts that would cut the line are usage errors; a file others could
  // change is not written to.
  for (const char* bad : {"'a,b'", "x --deny 'A B'"}) {
    RunCli("passwd --dir " + dir.path() + " " + bad, status, "pw");
    EXPECT_EQ(status, 2) << bad;
  }
  // A long denied list is written whole and reads back whole; a file
  // holding more than its user list is refused rather than written in part.
  const std::string long_list = std::string(400, 'K') + ";Overall";
  out = RunCli("passwd --dir " + dir.path() + " bob --deny '" + long_list + "'", status, "pw");
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(ReadPermissionsFile(permissions(), host).users.at(1).denied, long_list);
  const std::string kept = test::ReadFileBytes(permissions());
  test::WriteFileBytes(permissions(), kept + "\r\n# disabled\r\neve,x,\r\n");
  out = RunCli("passwd --dir " + dir.path() + " bob", status, "pw");
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("beyond its user list"), std::string::npos) << out;
  test::WriteFileBytes(permissions(), "<TYPE>=PERMISSIONS\r\nbob,plain\r\n");  // no third field
  out = RunCli("passwd --dir " + dir.path() + " bob", status, "new pw");
  EXPECT_EQ(status, 0) << out;

  ::chmod(permissions().c_str(), 0666);
  out = RunCli("passwd --dir " + dir.path() + " carl", status, "pw");
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("writable by its group or by everyone"), std::string::npos) << out;
}

}  // namespace
}  // namespace corv
