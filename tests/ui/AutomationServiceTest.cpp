// The automation service: the results link's data mode and texts in the
// window's process, and the real program driven over a private session bus
// (gdbus) and its FIFOs (corvantile-cli pipe) until Quit ends it mid-run.

#include "ui/AutomationService.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QMimeData>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "integration/Reintegrate.h"
#include "platform/Clock.h"
#include "postrun/ResultsCommands.h"
#include "postrun/ResultsTable.h"
#include "quant/ResultColumn.h"
#include "station/Station.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "ui/QtHost.h"
#include "ui/ResultsWindow.h"

namespace corv::ui {
namespace {

using corv::test::ReadFileBytes;
using corv::test::TempDir;
using corv::test::WriteFileBytes;

std::string Shell(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 4096> buf{};
  size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) output.append(buf.data(), n);
  ::pclose(pipe);
  return output;
}

std::string CrLf(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}

class AutomationLinkTest : public ::testing::Test {
 protected:
  AutomationLinkTest()
      : station{host, clock, StationOptions{.settings_path = dir.File("MELDRIX.INI")}} {
    station.method().overall.data_file_path = dir.path();
    for (int k = 0; k < 2; ++k) {
      Channel& c = station.channels()[k];
      c.rate_hz = 10;
      c.samples.assign(600, 1000);
      for (int i = -40; i <= 40; ++i)
        c.samples[static_cast<size_t>(200 + 100 * k + i)] +=
            static_cast<int32_t>(90000 * std::exp(-i * i / 72.0));
      c.capacity = c.sample_count = 600;
      c.integrate = 1;
      c.log_filename = "CH" + std::to_string(k + 1) + ".LOG";
      station.method().reports[static_cast<size_t>(k)].report_fields = {kColRetention, kColArea};
      Reintegrate(station.channels(), k, station.integration());
      WriteFileBytes(dir.File(c.log_filename.str()), "log of channel " + std::to_string(k + 1));
    }
  }
  ~AutomationLinkTest() override { ResultsHooks() = {}; }

  TempDir dir;
  QtHost host;
  FakeClock clock;
  Station station;
};

TEST_F(AutomationLinkTest, CopyingWithLinkSwitchesTheTextOfEveryChannel) {
  AutomationService service(station);
  service.Start();  // no session bus here: the link still follows the copies
  ResultsLink& link = station.results_link();
  ResultsWindow w(station, nullptr);

  // Channel 2's table: the headings, one line per row, ten spare lines.
  const std::string table = link.Text(1).value_or("");
  const std::vector<ResultRow> rows = TableRows(station.results(), 1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(table, ResultsTableText(station.results(), 1, rows, 10));
  EXPECT_TRUE(table.starts_with("Retention\tArea\n")) << table;
  EXPECT_TRUE(table.ends_with(CrLf(10)));
  EXPECT_FALSE(table.ends_with(CrLf(11)));

  w.RunButton(results_id::kCopyLog);
  EXPECT_EQ(link.data_mode(), 1);
  for (int k = 0; k < 2; ++k)
    EXPECT_EQ(link.Text(k), "log of channel " + std::to_string(k + 1) + CrLf(20)) << k;
  EXPECT_FALSE(link.Text(2).has_value());  // no log to read
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->data("application/x-corvantile-link"),
            QByteArray("Corvantile\0Channel 1\0Results\0\0", 30));

  w.RunButton(results_id::kCopy);
  EXPECT_EQ(link.data_mode(), 0);
  EXPECT_EQ(link.Text(1), table);
}

// A private bus, the demo installation and the real program on them.
class BusProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    ASSERT_NE(Shell("command -v dbus-daemon && command -v gdbus").find("gdbus"), std::string::npos)
        << "dbus-daemon and gdbus are needed (scripts/install-deps.sh)";
    fs::copy(fs::path(CORV_SOURCE_DIR) / "demo", dir.path(), fs::copy_options::recursive);
    const std::string bus_output =
        Shell("dbus-daemon --session --fork --print-address=1 --print-pid=1");
    const size_t eol = bus_output.find('\n');
    ASSERT_NE(eol, std::string::npos) << bus_output;
    address = bus_output.substr(0, eol);
    bus_pid = std::atoi(bus_output.c_str() + eol + 1);
    ASSERT_GT(bus_pid, 0) << bus_output;
    env = "DBUS_SESSION_BUS_ADDRESS='" + address + "' XDG_RUNTIME_DIR='" + dir.path() + "' ";
    cli = (fs::path(CORV_DESKTOP_PATH).parent_path() / "corvantile-cli").string();

    pid = test::SpawnProgram(
        {CORV_DESKTOP_PATH, "--dir", dir.path()},
        {"QT_QPA_PLATFORM=offscreen", "DBUS_SESSION_BUS_ADDRESS=" + address,
         "XDG_RUNTIME_DIR=" + dir.path(), "CORV_SIMULATOR_SETTINGS=" + dir.File("simulator.ini")});
    ASSERT_GT(pid, 0);

    std::string running;
    for (int i = 0; i < 200; ++i) {
      running = call(control, iface + "Running", "1");
      if (running == "(int16 0,)\n") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(running, "(int16 0,)\n");
  }
  void TearDown() override {
    if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    if (bus_pid > 0) ::kill(bus_pid, SIGTERM);
  }

  std::string call(const std::string& object, const std::string& method, const std::string& args) {
    return Shell(env + "gdbus call --session --dest org.corvantile.Corvantile --object-path " +
                 object + " --method " + method + " " + args);
  }
  // The program's exit status after a Quit, or -1 when it did not end.
  int QuitAndWait() {
    call(control, iface + "Quit", "");
    int status = -1;
    for (int i = 0; i < 100 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (status == -1 || !WIFEXITED(status)) return -1;
    pid = -1;
    return WEXITSTATUS(status);
  }

  TempDir dir;
  std::string address;
  int bus_pid = -1;
  pid_t pid = -1;
  std::string env;
  std::string cli;
  const std::string control = "/Corvantile/Control";
  const std::string iface = "org.corvantile.Corvantile.Control.";
};

TEST_F(BusProgramTest, ProgramIsDrivenOverTheBusAndTheFifos) {
  namespace fs = std::filesystem;
  EXPECT_EQ(call(control, iface + "SetRunning", "1 1"), "()\n");
  EXPECT_EQ(call(control, iface + "Running", "1"), "(int16 1,)\n");
  EXPECT_EQ(call(control, iface + "Running", "5"), "(int16 0,)\n");
  EXPECT_EQ(call(control, iface + "IsDataAvailable", "7"), "(int16 0,)\n");
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_NE(call(control, iface + "IsDataAvailable", "1"), "(int16 0,)\n");
  // The same samples through the FIFOs, from another client.
  EXPECT_EQ(Shell(env + cli + " pipe alive"), "0\n");
  EXPECT_EQ(Shell(env + cli + " pipe running 1"), "1\n");
  EXPECT_NE(Shell(env + cli + " pipe read 2"), "");

  // Channel 2's link: the headings line first, ten spare lines last.
  const std::string text =
      call("/Corvantile/Channel_2", "org.corvantile.Corvantile.Link.Request", "Results");
  std::string spare;
  for (int i = 0; i < 10; ++i) spare += "\\r\\n";
  EXPECT_NE(text.find(spare + "',)"), std::string::npos) << text;
  EXPECT_EQ(text.find(spare + "\\r\\n',)"), std::string::npos) << text;
  EXPECT_NE(call("/Corvantile/Channel_2", "org.corvantile.Corvantile.Link.Request", "Other")
                .find("UnknownItem"),
            std::string::npos);

  // Quit ends the program during the run, saving the run as a stop signal
  // does: its data file, results and log line.
  EXPECT_FALSE(fs::exists(dir.File("DEMO1.CHR")));
  ASSERT_EQ(QuitAndWait(), 0);
  EXPECT_FALSE(fs::exists(dir.File("corvantile/CorvantilePipe")));
  EXPECT_TRUE(fs::exists(dir.File("DEMO1.CHR")));
  EXPECT_TRUE(fs::exists(dir.File("DEMO1.RES")));
  EXPECT_NE(ReadFileBytes(dir.File("DEMO.LOG")).find("DEMO1.CHR\t"), std::string::npos);
  // The run was saved, so nothing resumes it at the next start.
  EXPECT_NE(ReadFileBytes(dir.File("MELDRIX.INI")).find("Group0=0"), std::string::npos);
}

// A remote call never waits for a person: a load of a missing file answers
// 0 while its notice is up, 3,000 of them sent without waiting for the
// answers are all answered (no nested loops), and starting a group that
// runs answers at once.
TEST_F(BusProgramTest, RemoteCallsNeverWaitForAPerson) {
  QDBusConnection bus =
      QDBusConnection::connectToBus(QString::fromStdString(address), QStringLiteral("flood"));
  ASSERT_TRUE(bus.isConnected());
  const auto message = [](const char* method, const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(
        QStringLiteral("org.corvantile.Corvantile"), QStringLiteral("/Corvantile/Control"),
        QStringLiteral("org.corvantile.Corvantile.Control"), QLatin1String(method));
    m.setArguments(args);
    return m;
  };
  // Well inside the usual 25 seconds, far from the 30-second file notice.
  constexpr int kPatienceMs = 10000;
  // The reply's first value (-1 for none, -2 for an error or no reply).
  const auto answer = [&](const char* method, const QVariantList& args) {
    const QDBusMessage reply = bus.call(message(method, args), QDBus::Block, kPatienceMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
      ADD_FAILURE() << method << ": " << reply.errorMessage().toStdString();
      return -2;
    }
    return reply.arguments().isEmpty() ? -1 : reply.arguments().value(0).toInt();
  };
  const auto i16 = [](int v) { return QVariant::fromValue(static_cast<qint16>(v)); };
  const QVariantList missing{QStringLiteral("MISSING.CON")};
  EXPECT_EQ(answer("LoadControlFile", missing), 0);

  std::vector<QDBusPendingCall> flood;
  for (int i = 0; i < 3000; ++i)
    flood.push_back(bus.asyncCall(message("LoadControlFile", missing)));
  int zeros = 0;
  for (QDBusPendingCall& c : flood) {
    QDBusPendingReply<qint16> reply(c);
    reply.waitForFinished();
    zeros += reply.isValid() && reply.value() == 0;
  }
  EXPECT_EQ(zeros, 3000);
  EXPECT_EQ(answer("LoadControlFile", missing), 0);

  // "Group is already running" is a warning nobody is there to close.
  EXPECT_EQ(answer("SetRunning", {i16(1), i16(1)}), -1);
  EXPECT_EQ(answer("SetRunning", {i16(1), i16(1)}), -1);
  EXPECT_EQ(answer("Running", {i16(1)}), 1);
  EXPECT_EQ(QuitAndWait(), 0);
}

}  // namespace
}  // namespace corv::ui
