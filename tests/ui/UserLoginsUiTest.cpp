// User logins in the desktop program on the offscreen platform: the login
// dialog at start-up, the operator and the title that follow the user, a
// dialog that the user's denied list closes when its command opens it, and
// the program that does not start for an unknown user.
//
// CORV_SCREENSHOTS=DIR also keeps pictures of the login dialog and of the
// "Access denied" notice, in the language of the environment.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "core/Messages.h"
#include "delivery/UserLogins.h"
#include "tests/support/ProgramOutput.h"
#include "tests/ui/UiFixture.h"
#include "ui/AutosamplerCommands.h"
#include "ui/AutosamplerWindow.h"
#include "ui/DialogRegistry.h"
#include "ui/LoginDialog.h"
#include "ui/SettingsCommands.h"

namespace corv::ui {
namespace {

using test::DesktopFixture;

void WritePermissions(DesktopFixture& f, const std::string& users) {
  const std::string path = f.dir.File("Corvantile.Permissions");
  corv::test::WriteFileBytes(path, "<TYPE>=PERMISSIONS\r\n" + users);
  ::chmod(path.c_str(), 0600);
}

// Answers the login dialog once it is shown; `picture` names a file to keep
// its picture in first.
void AnswerLogin(const QString& user, const QString& password, const QString& picture = {}) {
  QTimer::singleShot(0, [=] {
    auto* d = dynamic_cast<LoginDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    d->user_field()->setText(user);
    d->password_field()->setText(password);
    if (!picture.isEmpty()) d->grab().save(picture);
    d->findChild<QPushButton*>("ok")->click();
  });
}

TEST(UserLoginsUiTest, TheLoggedInUserIsTheOperatorAndIsKeptOutOfDeniedDialogs) {
  DesktopFixture f;
  WritePermissions(f, "admin,secret,\r\nanna,bench,Overall;Email\r\n");
  AnswerLogin("ANNA", "bench");
  ASSERT_TRUE(f.program->Start());
  Station& station = f.program->station();
  EXPECT_EQ(station.channels()[0].operator_name, "anna");
  EXPECT_EQ(station.channels()[5].operator_name, "anna");
  EXPECT_TRUE(f.program->window()->windowTitle().endsWith(" - anna"));
  EXPECT_TRUE(station.method_context().user_logged_in);

  // The overall settings are denied: the command shows the refusal and no
  // dialog stays open.
  f.questions.clear();
  f.program->window()->RunCommand(kOverallCommand, Qt::NoModifier);
  ASSERT_EQ(f.questions.size(), 1u);
  EXPECT_EQ(f.questions[0].text, "Access denied");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  for (const auto& [dialog, key] : RegisteredDialogs()) EXPECT_NE(key, "Overall");
}

// The open Autosampler windows (the class has no meta-object of its own, so
// they are told apart from other dialogs by their type).
std::vector<AutosamplerWindow*> AutosamplerWindows(QWidget& window) {
  std::vector<AutosamplerWindow*> out;
  for (QDialog* d : window.findChildren<QDialog*>())
    if (auto* w = dynamic_cast<AutosamplerWindow*>(d)) out.push_back(w);
  return out;
}

// A user denied the Autosampler window gets the refusal and no window by
// the command (menu, key, tool bar and remote control all run it) or by the
// command-line queue start.
TEST(UserLoginsUiTest, TheAutosamplerWindowAndItsGridEditorCanBeDenied) {
  DesktopFixture f;
  WritePermissions(f, "anna,bench,Autosampler\r\n");
  AnswerLogin("anna", "bench");
  ASSERT_TRUE(f.program->Start());
  MainWindow& window = *f.program->window();
  f.questions.clear();
  window.RunCommand(kAutosamplerCommand, Qt::NoModifier);
  ASSERT_EQ(f.questions.size(), 1u);
  EXPECT_EQ(f.questions[0].text, "Access denied");
  EXPECT_TRUE(AutosamplerWindows(window).empty());
  corv::test::WriteFileBytes(f.dir.File("Q.TXT"), "");
  EXPECT_FALSE(StartQueueInWindow(window, f.program->station(), f.dir.File("Q.TXT")));
  EXPECT_TRUE(AutosamplerWindows(window).empty());
  for (const auto& [dialog, key] : RegisteredDialogs()) EXPECT_NE(key, "Autosampler");
}

// The grid editor has its key in the denied lists: "AutoRun".
TEST(UserLoginsUiTest, TheGridEditorCanBeDenied) {
  DesktopFixture f;
  WritePermissions(f, "bob,bench,AutoRun\r\n");
  AnswerLogin("bob", "bench");
  ASSERT_TRUE(f.program->Start());
  MainWindow& window = *f.program->window();
  window.RunCommand(kAutosamplerCommand, Qt::NoModifier);
  const std::vector<AutosamplerWindow*> open = AutosamplerWindows(window);
  ASSERT_EQ(open.size(), 1u);
  f.questions.clear();
  // Were the editor let open, it would wait for a person: close it, so the
  // test fails instead.
  bool opened = false;
  QTimer::singleShot(0, [&opened] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      opened = true;
      modal->close();
    }
  });
  open[0]->EditAll();
  EXPECT_FALSE(opened);
  ASSERT_EQ(f.questions.size(), 1u);
  EXPECT_EQ(f.questions[0].text, "Access denied");
  open[0]->close();
}

TEST(UserLoginsUiTest, AnUnknownUserOrAWrongPasswordEndsTheStartUp) {
  struct Case {
    const char* user;
    const char* password;
    const char* message;
  };
  for (const Case& c : {Case{"nobody", "secret", "Unrecognized user"},
                        Case{"admin", "guess", "Incorrect password"}}) {
    DesktopFixture f;
    WritePermissions(f, "admin,secret,\r\n");
    AnswerLogin(c.user, c.password);
    EXPECT_FALSE(f.program->Start()) << c.user;
    EXPECT_EQ(f.program->window(), nullptr);
    ASSERT_EQ(f.questions.size(), 1u);
    EXPECT_EQ(f.questions[0].text, c.message);
  }
}

TEST(UserLoginsUiTest, UseWindowsRefusesAProcessUserTheFileDoesNotKnow) {
  DesktopFixture f({}, "[Authorization]\r\nUseWindows=1\r\n");
  WritePermissions(f, "no-such-login-name,secret,\r\n");
  EXPECT_FALSE(f.program->Start());
  EXPECT_EQ(f.program->window(), nullptr);
  ASSERT_EQ(f.questions.size(), 1u);
  EXPECT_EQ(f.questions[0].text, "Unrecognized user");
}

TEST(UserLoginsUiTest, WithoutAPermissionsFileNobodyLogsIn) {
  DesktopFixture f;
  ASSERT_TRUE(f.program->Start());
  EXPECT_EQ(f.program->window()->windowTitle().toStdString(), "Corvantile - COM3");
  EXPECT_EQ(f.program->station().channels()[0].operator_name, "");
  EXPECT_FALSE(f.program->station().method_context().user_logged_in);
}

// The real program on a copy of the demo installation, logging the process's
// user in by its login name: the method names an operator, but the saved run
// and its results carry the user's name.
TEST(UserLoginsUiTest, TheRealProgramStampsTheProcessUserOnTheRun) {
  corv::test::TempDir dir;
  namespace fs = std::filesystem;
  fs::copy(fs::path(CORV_SOURCE_DIR) / "demo", dir.path(), fs::copy_options::recursive);
  std::string con = corv::test::ReadFileBytes(dir.File("DEFAULT.CON"));
  for (size_t p = con.find("TIME>=1000"); p != std::string::npos; p = con.find("TIME>=1000", p))
    con.replace(p, 10, "TIME>=100");
  con += "<CHANNEL 1 OPERATOR>=from method\r\n<CHANNEL 2 POSTRUN DOS COMMAND>=QUIT\r\n";
  corv::test::WriteFileBytes(dir.File("DEFAULT.CON"), con);
  corv::test::WriteFileBytes(dir.File("MELDRIX.INI"),
                             corv::test::ReadFileBytes(dir.File("MELDRIX.INI")) +
                                 "\n[RunStatus]\nGroup0=1\n[Authorization]\nUseWindows=1\n");
  const std::string user = ProcessLoginName();
  ASSERT_FALSE(user.empty());
  corv::test::WriteFileBytes(dir.File("Corvantile.Permissions"),
                             "<TYPE>=PERMISSIONS\r\n" + user + ",unused,Overall\r\n");
  ::chmod(dir.File("Corvantile.Permissions").c_str(), 0600);

  int status = -1;
  const std::string output = corv::test::ProgramOutput(
      "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + dir.path() +
          " CORV_SIMULATOR_SETTINGS=" + dir.File("simulator.ini") + " timeout 120 " +
          CORV_DESKTOP_PATH " --dir " + dir.path() + " 2>&1",
      status);
  ASSERT_EQ(status, 0) << output;
  const std::string run = corv::test::ReadFileBytes(dir.File("DEMO1.CHR"));
  EXPECT_NE(run.find("<OPERATOR>=" + user + "\r\n"), std::string::npos);
  EXPECT_EQ(run.find("from method"), std::string::npos);
  EXPECT_NE(corv::test::ReadFileBytes(dir.File("DEMO1.RES")).find(user), std::string::npos);
}

// Not one of the checks: run it by name with --gtest_also_run_disabled_tests.
TEST(UserLoginsUiTest, DISABLED_Pictures) {
  const char* out = std::getenv("CORV_SCREENSHOTS");
  if (out == nullptr) GTEST_SKIP() << "CORV_SCREENSHOTS not set";
  SetLanguage(LanguageFromEnvironment());
  const QString dir = QString(out) + "/";
  DesktopFixture f;
  WritePermissions(f, "anna,bench,Overall\r\n");
  AnswerLogin("anna", "bench", dir + "Login.png");
  ASSERT_TRUE(f.program->Start());
  f.host.intercept_question = nullptr;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    box->grab().save(dir + "AccessDenied.png");
    box->accept();
  });
  f.program->window()->RunCommand(kOverallCommand, Qt::NoModifier);
}

}  // namespace
}  // namespace corv::ui
