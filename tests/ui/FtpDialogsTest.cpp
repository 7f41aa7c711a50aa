// The FTP option dialogs, the queue icon and the receive-now command, on
// Qt's offscreen platform; the connection test against a real FTP server.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "core/Messages.h"
#include "delivery/FtpQueue.h"
#include "platform/Clock.h"
#include "platform/HeadlessHost.h"
#include "station/Station.h"
#include "tests/delivery/FtpTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiFixture.h"
#include "ui/FtpDesktop.h"
#include "ui/FtpDialogs.h"
#include "ui/MainWindow.h"

namespace corv::ui {
namespace {

// Members are built in declaration order, so dir, host and clock exist before station, which is
// handed all three, and they outlive it on teardown. Keep station last. The values planted in
// channel 1 give the dialogs something to show and let a test tell a stored value from an
// untouched one.
struct FtpUiFixture {
  FtpUiFixture() {
    corv::test::WriteFileBytes(dir.File("MELDRIX.INI"), "");
    Channel& c = station.channels()[0];
    c.ftp_address = "old.example";
    c.ftp_retry = 1;
    c.ftp_retry_interval = 5;
  }
  Channel& channel1() { return station.channels()[0]; }
  // The dialogs name their widgets "c" plus the control number, so id 1003 finds "c1003".
  // findChild returns null when no child of that type has the name, and the callers use the result
  // unchecked, so a wrong id crashes the test.
  QLineEdit* Field(QWidget& w, int id) { return w.findChild<QLineEdit*>(QString("c%1").arg(id)); }
  QCheckBox* Box(QWidget& w, int id) { return w.findChild<QCheckBox*>(QString("c%1").arg(id)); }

  corv::test::TempDir dir;
  HeadlessHost host;
  FakeClock clock;
  Station station{host, clock, StationOptions{.settings_path = dir.File("MELDRIX.INI")}};
};

TEST(FtpDialogsTest, SendOptionsStoreChannelOneAndFollowDirectCopy) {
  FtpUiFixture f;
  bool stored = false;
  FtpSendDialog dialog(f.channel1(), f.station.ftp(), f.host);
  dialog.on_stored = [&stored] { stored = true; };
  EXPECT_EQ(dialog.address()->text(), "old.example");
  EXPECT_EQ(dialog.address()->maxLength(), 265);
  EXPECT_EQ(f.Field(dialog, 1003)->echoMode(), QLineEdit::Password);

  // Ticking direct copy must disable the address, user and password fields, the test button and
  // box 1006 at once, with no accept in between. Unticking it must give the address back.
  dialog.direct_copy()->setChecked(true);
  for (int id : {1001, 1002, 1003}) EXPECT_FALSE(f.Field(dialog, id)->isEnabled()) << id;
  EXPECT_FALSE(dialog.test_button()->isEnabled());
  EXPECT_FALSE(f.Box(dialog, 1006)->isEnabled());
  dialog.direct_copy()->setChecked(false);
  EXPECT_TRUE(dialog.address()->isEnabled());

  dialog.address()->setText("ftp.plant.example:2121");
  f.Field(dialog, 1002)->setText("gc7");
  f.Field(dialog, 1003)->setText("pw");
  f.Field(dialog, 1007)->setText("15");
  f.Box(dialog, 1006)->setChecked(false);
  // Up to here only widgets have changed; accept copies them to the channel and calls on_stored.
  dialog.accept();
  EXPECT_TRUE(stored);
  EXPECT_EQ(f.channel1().ftp_address.str(), "ftp.plant.example:2121");
  EXPECT_EQ(f.channel1().ftp_username.str(), "gc7");
  EXPECT_EQ(f.channel1().ftp_password.str(), "pw");
  // The fixture set retry to 1 and the box was cleared, so 0 shows that a cleared box is stored
  // too. The interval still goes from 5 to 15 although retry is now off.
  EXPECT_EQ(f.channel1().ftp_retry, 0);
  EXPECT_EQ(f.channel1().ftp_retry_interval, 15);
  // Direct copy was ticked and unticked above; the state at the time of accept is the one that
  // counts.
  EXPECT_EQ(f.channel1().ftp_copy_direct, 0);
  // Other channels keep their own settings.
  EXPECT_TRUE(f.station.channels()[1].ftp_address.str().empty());
}

TEST(FtpDialogsTest, TestConnectionChecksInsideTheProgram) {
  FtpUiFixture f;
  corv::test::FtpTestServer server(f.dir.path());
  // An ASSERT, because without the server both connection attempts below would fail for the wrong
  // reason.
  ASSERT_TRUE(server.running())
      << "the FTP test server (/usr/bin/python3, pyftpdlib) did not start";
  FtpSendDialog dialog(f.channel1(), f.station.ftp(), f.host);
  dialog.address()->setText(QString::fromStdString(server.address()));
  f.Field(dialog, 1002)->setText(corv::test::FtpTestServer::kUser);
  f.Field(dialog, 1003)->setText("wrong");
  // The report is read straight after click() with no event loop in between, so the check has to
  // finish inside the click. The wrong password comes first, so that the second report also proves
  // a failed attempt leaves nothing behind that blocks the next one.
  dialog.test_button()->click();
  EXPECT_TRUE(dialog.test_report().startsWith("FTP: ")) << dialog.test_report().toStdString();
  f.Field(dialog, 1003)->setText(corv::test::FtpTestServer::kPassword);
  dialog.test_button()->click();
  EXPECT_TRUE(dialog.test_report().startsWith("Connected to 127.0.0.1:"))
      << dialog.test_report().toStdString();
  // The host records the calls made to it. None may start a program or open a document, and the
  // loop below searches the text of each one for the password.
  EXPECT_TRUE(f.host.CallsOf(HostCallKind::StartProgram).empty());
  EXPECT_TRUE(f.host.CallsOf(HostCallKind::OpenDocument).empty());
  for (const HostCall& call : f.host.calls())
    EXPECT_EQ(call.text.find(corv::test::FtpTestServer::kPassword), std::string::npos);
  // Unchanged until OK.
  EXPECT_EQ(f.channel1().ftp_address.str(), "old.example");
}

TEST(FtpDialogsTest, ReceiveOptionsStoreAndRestartTheTimer) {
  FtpUiFixture f;
  FtpDesktop desktop(f.station, f.host);
  // The registered pointer refers to a local object, so it has to be set back to null before the
  // test returns.
  UseFtpDesktop(&desktop);
  FtpReceiveDialog dialog(f.channel1(), f.station.ftp());
  // Storing is what restarts the timer: the dialog knows nothing of the desktop, and the callback
  // joins the two.
  dialog.on_stored = [&desktop] { desktop.StartReceiveTimer(); };
  f.Box(dialog, 1101)->setChecked(true);
  f.Field(dialog, 1102)->setText("3");
  f.Box(dialog, 1103)->setChecked(true);
  f.Box(dialog, 1106)->setChecked(true);
  dialog.folder()->setText(QString::fromStdString(f.dir.File("in")));
  dialog.accept();
  const Channel& c = f.channel1();
  EXPECT_EQ(c.ftp_receive, 1);
  EXPECT_EQ(c.ftp_receive_interval, 3);
  EXPECT_EQ(c.ftp_receive_delete, 1);
  EXPECT_EQ(c.ftp_receive_3d, 0);
  EXPECT_EQ(c.ftp_receive_database, 1);
  EXPECT_EQ(c.ftp_receive_path.str(), f.dir.File("in"));
  EXPECT_TRUE(desktop.receive_timer()->isActive());
  // The interval is typed in minutes and the timer counts milliseconds: 3 * 60 * 1000 = 180000.
  EXPECT_EQ(desktop.receive_timer()->interval(), 180000);

  // The import button reads the stored folder, not the text being edited.
  dialog.folder()->setText("/elsewhere");
  dialog.findChild<QPushButton*>("c1108")->click();
  // The folder "in" was never created, so the import stops at this message, and the path in it
  // shows which of the two folders was used.
  EXPECT_EQ(f.host.Messages(),
            (std::vector<std::string>{"Folder does not exist:\n\n" + f.dir.File("in")}));
  UseFtpDesktop(nullptr);
}

TEST(FtpDialogsTest, QueueIconFollowsTheCountAndOpensTheQueue) {
  FtpUiFixture f;
  FtpDesktop desktop(f.station, f.host);
  const std::string queue = f.station.ftp().queue_path();
  EXPECT_EQ(queue, f.dir.File("FTPQUEUE.TXT"));
  desktop.StartRetryTimer();
  EXPECT_EQ(desktop.queue_icon(), nullptr);
  // Five minutes from the fixture's retry interval: 5 * 60 * 1000 = 300000. The timer can be
  // started with an empty queue, which shows no icon.
  EXPECT_EQ(desktop.retry_timer()->interval(), 300000);

  // Neither file exists on disk; queueing needs only the names. No desktop method is called before
  // the icon is checked, so the queue itself has to make the icon appear.
  f.station.ftp().QueueFile(f.dir.File("A.RES"), "A.RES");
  f.station.ftp().QueueFile(f.dir.File("A.CHR"), "A.CHR");
  ASSERT_NE(desktop.queue_icon(), nullptr);
  EXPECT_EQ(desktop.queue_icon()->toolTip(), "2 files waiting for transmission");
  // The signal is emitted by hand in place of a real double-click on a tray.
  emit desktop.queue_icon()->activated(QSystemTrayIcon::DoubleClick);
  const auto opened = f.host.CallsOf(HostCallKind::OpenDocument);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].text, queue);

  // The queue file is emptied directly, past the queue object, so starting the timer again has to
  // count the file afresh and take the icon away.
  corv::test::WriteFileBytes(queue, "");
  desktop.StartRetryTimer();
  EXPECT_EQ(desktop.queue_icon(), nullptr);
}

TEST(FtpDialogsTest, ReceiveNowRunsOnePass) {
  FtpUiFixture f;
  corv::test::FtpTestServer server(f.dir.path());
  ASSERT_TRUE(server.running())
      << "the FTP test server (/usr/bin/python3, pyftpdlib) did not start";
  f.channel1().ftp_address = server.address();
  f.channel1().ftp_username = corv::test::FtpTestServer::kUser;
  f.channel1().ftp_password = corv::test::FtpTestServer::kPassword;
  f.channel1().ftp_receive_path = f.dir.File("received");
  // The server is given the temporary folder, so PLANT lies on the server side while "received" is
  // the local target in the same tree.
  std::filesystem::create_directories(f.dir.File("PLANT"));
  corv::test::WriteFileBytes(f.dir.File("PLANT/R.RES"), "r");
  EXPECT_TRUE(RunFtpCommand(nullptr, f.station, kFtpReceiveNowCommand));
  // The file is read as soon as the command returns, so the whole pass runs within the call. The
  // folder PLANT is kept below the receive folder.
  EXPECT_EQ(corv::test::ReadFileBytes(f.dir.File("received/PLANT/R.RES")), "r");
  EXPECT_FALSE(RunFtpCommand(nullptr, f.station, 1131));
}

TEST(FtpDialogsTest, StartupStartsTheTimersAndShowsWhatWaits) {
  test::DesktopFixture f;
  // The method and the queue file must both be in place before Start(), whose results are checked
  // below.
  corv::test::WriteFileBytes(f.dir.File("DEFAULT.CON"),
                             test::TwoChannelMethod() +
                                 "<CHANNEL 1 POSTRUN FTP RETRY>=1\r\n"
                                 "<CHANNEL 1 POSTRUN FTP RETRY INTERVAL>=2\r\n");
  corv::test::WriteFileBytes(f.dir.File("FTPQUEUE.TXT"), "/data/A.RES,A.RES\r\n");
  ASSERT_TRUE(f.program->Start());
  FtpDesktop* ftp = f.program->ftp();
  ASSERT_NE(ftp, nullptr);
  EXPECT_TRUE(ftp->retry_timer()->isActive());
  // Interval 2 from the method: 2 * 60 * 1000 = 120000. Nothing in the two added lines switches
  // receiving on, and its timer stays idle.
  EXPECT_EQ(ftp->retry_timer()->interval(), 120000);
  EXPECT_FALSE(ftp->receive_timer()->isActive());
  ASSERT_NE(ftp->queue_icon(), nullptr);
  EXPECT_EQ(ftp->queue_icon()->toolTip(), "1 files waiting for transmission");
  for (int id : {kFtpSendOptionsCommand, kFtpReceiveOptionsCommand, kFtpReceiveNowCommand})
    EXPECT_NE(f.program->window()->action(id), nullptr) << id;
  EXPECT_EQ(f.program->window()->action(kFtpReceiveNowCommand)->shortcut(),
            QKeySequence("Ctrl+Alt+U"));
  f.program->Exit();
  // After Exit the accessor gives null, so the local ftp must not be used past this point.
  EXPECT_EQ(f.program->ftp(), nullptr);
}

// Not one of the checks: run it by name with --gtest_also_run_disabled_tests.
TEST(FtpScreens, DISABLED_Pictures) {
  const char* out = std::getenv("CORV_SCREENSHOTS");
  // The test must leave before out is made into a QString path.
  if (out == nullptr) GTEST_SKIP() << "CORV_SCREENSHOTS not set";
  SetLanguage(LanguageFromEnvironment());
  const QString dir = QString(out) + "/";
  FtpUiFixture f;
  f.channel1().ftp_address = "ftp.north-plant.example:2121";
  f.channel1().ftp_username = "gc7";
  f.channel1().ftp_password = "secret";
  f.channel1().ftp_receive_path = "C:\\Corvantile FTP";
  f.channel1().ftp_receive = 1;
  f.channel1().ftp_receive_interval = 10;
  // The dialog fills its fields when it is built, so the channel values have to be set first.
  FtpSendDialog send(f.channel1(), f.station.ftp(), f.host);
  send.show();
  send.grab().save(dir + "FtpSend.png");
  send.direct_copy()->setChecked(true);
  send.grab().save(dir + "FtpSendDirect.png");
  FtpReceiveDialog receive(f.channel1(), f.station.ftp());
  receive.show();
  receive.grab().save(dir + "FtpReceive.png");
}

}  // namespace
}  // namespace corv::ui
