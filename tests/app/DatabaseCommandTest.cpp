// corvantile-cli db as scripts use it: the real program on a SQLite file in
// an installation folder, and on a PostgreSQL server started by the test.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>

#include "core/FileIO.h"
#include "delivery/ResultsDatabase.h"
#include "delivery/SqlEngine.h"
#include "method/CredentialStore.h"
#include "method/SettingsFile.h"
#include "tests/app/GaussianRun.h"
#include "tests/app/RunCli.h"
#include "tests/delivery/FtpTestServer.h"
#include "tests/delivery/ResultsFixture.h"
#include "tests/support/PostgresCluster.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

using test::RunCli;

nlohmann::json Runs(const std::string& where, const std::string& environment = "") {
  int status = -1;
  const std::string text = RunCli("db runs --json " + where, status, environment);
  EXPECT_EQ(status, 0) << text;
  return nlohmann::json::parse(text, nullptr, false);
}

TEST(DatabaseCommandTest, SqliteFileIsMadeHereAndTakesImports) {
  test::TempDir dir;
  const std::string where = "--dir " + dir.path();
  ASSERT_TRUE(test::WriteFixtureResults(dir.File("A.RES")));
  test::FixtureRun attended;
  attended.form = ResultsForm::AsHost;
  ASSERT_TRUE(test::WriteFixtureResults(dir.File("B.RES"), attended));
  int status = -1;
  std::string text = RunCli("db init " + where, status);
  EXPECT_EQ(status, 0) << text;
  EXPECT_EQ(text, "Tables Chromatogram and Peak are ready in corvantile.db\n");
  EXPECT_TRUE(FileExists(dir.File("corvantile.db")));

  text = RunCli("db import A.RES B.RES MISSING.RES --source GC1 " + where, status);
  EXPECT_EQ(status, 1) << text;
  EXPECT_NE(text.find("A.RES imported as run 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("B.RES imported as run 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Results file MISSING.RES could not be opened"), std::string::npos) << text;

  const nlohmann::json runs = Runs(where);
  ASSERT_EQ(runs.size(), 2u) << runs.dump();
  EXPECT_EQ(runs[0]["source"], "GC1");
  EXPECT_EQ(runs[0]["peaks"], 3);
  EXPECT_EQ(runs[1]["peaks"], 0);
  EXPECT_EQ(runs[0]["data_file"], "RUN1.CHR");  // the results file named without a folder

  // In Chinese too.
  text = RunCli("db import A.RES --source GC1 " + where, status, "LANGUAGE=zh_CN.UTF-8");
  EXPECT_EQ(text, "A.RES 已导入为运行 3\n");
  EXPECT_EQ(
      RunCli("db import A.RES " + where, status),
      "corvantile-cli db: import needs --source\n"
      "Usage: corvantile-cli db init [--postgres CONNINFO] | db import FILE.RES... --source S "
      "[--postgres CONNINFO] |\n"
      "            db import --pending [--postgres CONNINFO] |\n"
      "            db runs [--postgres CONNINFO] [--json] | db password [--postgres CONNINFO]\n"
      "            (each with [--dir INSTALLATION])\n");
  EXPECT_EQ(status, 2);
}

TEST(DatabaseCommandTest, OnlyWholeResultsFilesAreImported) {
  test::TempDir dir;
  const std::string where = "--dir " + dir.path();
  test::FixtureRun four;
  four.peaks = 4;
  ASSERT_TRUE(test::WriteFixtureResults(dir.File("WHOLE.RES"), four));
  const std::string whole = test::ReadFileBytes(dir.File("WHOLE.RES"));
  // An upload that stopped in the middle of the last peak line.
  const size_t last_line = whole.rfind("\"Comp 4\"");
  ASSERT_NE(last_line, std::string::npos);
  test::WriteFileBytes(dir.File("CUT.RES"), whole.substr(0, last_line + 40));
  // The same file cut just before the last line's end.
  test::WriteFileBytes(dir.File("NOEND.RES"), whole.substr(0, whole.size() - 3));
  test::WriteFileBytes(dir.File("AAAA.RES"), std::string(size_t{40} << 20, 'A'));
  std::string noise(size_t{1} << 20, '\0');
  uint32_t x = 2463534242u;
  for (char& c : noise) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x);
  }
  test::WriteFileBytes(dir.File("NOISE.RES"), noise);
  // A chromatogram named as a results file.
  test::WriteFileBytes(dir.File("RUN.RES"), test::ReadFileBytes(test::WriteGaussianRun(dir)));
  // A peak line short of its 42 cells, with its line end.
  std::string short_line = whole;
  const size_t line_end = short_line.find("\r\r\n", last_line);
  short_line.erase(short_line.rfind(',', line_end), line_end - short_line.rfind(',', line_end));
  test::WriteFileBytes(dir.File("SHORT.RES"), short_line);

  struct Case {
    const char* file;
    const char* says;
  };
  const Case refused[] = {
      {"CUT.RES", "CUT.RES is not a whole results file (line 26): the line has no end"},
      {"NOEND.RES", "NOEND.RES is not a whole results file (line 26): the line has no end"},
      {"AAAA.RES", "File AAAA.RES is too large"},
      {"NOISE.RES", "NOISE.RES is not a whole results file"},
      {"RUN.RES", "RUN.RES is not a whole results file"},
      {"SHORT.RES", "SHORT.RES is not a whole results file (line 26): not a peak line of 42 cells"},
  };
  int status = -1;
  for (const Case& c : refused) {
    const std::string text =
        RunCli(std::string("db import ") + c.file + " --source GC1 " + where, status);
    EXPECT_EQ(status, 1) << c.file << ": " << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << c.file << ": " << text;
  }
  EXPECT_EQ(Runs(where).size(), 0u) << Runs(where).dump();
  const std::string text = RunCli("db import WHOLE.RES --source GC1 " + where, status);
  EXPECT_EQ(status, 0) << text;
  const nlohmann::json runs = Runs(where);
  ASSERT_EQ(runs.size(), 1u) << runs.dump();
  EXPECT_EQ(runs[0]["peaks"], 4);
}

// A receive pass while the database server is away: the file is fetched,
// and since the local copy is then as new as the site's, no later pass would
// fetch it again. It waits on the pending list beside the FTP queue, the
// pass says so and fails, and the next pass (or `db import --pending`)
// loads it once the server is back.
class ReceiveWhileTheDatabaseIsAway : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cluster_.started()) << cluster_.error();
    std::filesystem::copy(std::filesystem::path(CORV_SOURCE_DIR) / "demo", inst(),
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(dir_.File("site/NORTH_PLANT_2"));
    server_ = std::make_unique<test::FtpTestServer>(dir_.File("site"));
    ASSERT_TRUE(server_->running())
        << "the FTP test server (/usr/bin/python3, pyftpdlib) did not start";
    std::string con = test::ReadFileBytes(inst() + "/DEFAULT.CON");
    const std::string at = "<CHANNEL 1 POSTRUN SAVE RESULTS>=1\n";
    ASSERT_NE(con.find(at), std::string::npos);
    con.replace(con.find(at), at.size(),
                at + "<CHANNEL 1 POSTRUN FTP ADDRESS>=" + server_->address() +
                    "\n<CHANNEL 1 POSTRUN FTP USERNAME>=" + test::FtpTestServer::kUser +
                    "\n<CHANNEL 1 POSTRUN FTP PASSWORD>=" + test::FtpTestServer::kPassword +
                    "\n<CHANNEL 1 POSTRUN FTP RECEIVE PATH>=" + dir_.File("receive") +
                    "\n<CHANNEL 1 POSTRUN FTP RECEIVE DATABASE>=1\n");
    test::WriteFileBytes(inst() + "/DEFAULT.CON", con);
    settings_ = test::ReadFileBytes(inst() + "/MELDRIX.INI");
    // The server's password in the store, and its tables.
    ServerIs(true);
    test::WriteFileBytes(dir_.File("password.txt"), test::PostgresCluster::Password() + "\n");
    int status = -1;
    std::string text = Cli("db password <" + dir_.File("password.txt"), status);
    ASSERT_EQ(status, 0) << text;
    text = Cli("db init", status);
    ASSERT_EQ(status, 0) << text;
  }

  // The settings file names the server, or a port where none listens.
  void ServerIs(bool up) {
    const std::string conninfo =
        up ? cluster_.Conninfo()
           : "host=127.0.0.1 port=" + std::to_string(test::UnusedLoopbackPort()) +
                 " user=corvantile dbname=postgres";
    test::WriteFileBytes(inst() + "/MELDRIX.INI", settings_ + "\n[Database]\nConnection=" +
                                                      conninfo + "\n" + database_keys_);
  }

  void Arrives(const std::string& name) {
    test::FixtureRun run;
    run.sample = name;
    ASSERT_TRUE(test::WriteFixtureResults(dir_.File("site/NORTH_PLANT_2/" + name + ".RES"), run));
  }

  std::string Cli(const std::string& arguments, int& status) {
    return RunCli(arguments + " --dir " + inst(), status,
                  "XDG_CONFIG_HOME=" + dir_.File("config") + " CORV_SIMULATOR_SETTINGS=" + inst() +
                      "/simulator.ini");
  }

  std::set<std::string> Samples() {
    int status = -1;
    const std::string text = Cli("db runs --json", status);
    EXPECT_EQ(status, 0) << text;
    std::set<std::string> samples;
    for (const auto& run : nlohmann::json::parse(text, nullptr, false)) {
      samples.insert(run["sample"].get<std::string>());
      EXPECT_EQ(run["peaks"], 3) << text;
    }
    return samples;
  }

  std::string inst() const { return dir_.File("inst"); }
  std::string pending() const { return inst() + "/DBPENDING.TXT"; }

  test::TempDir dir_;
  test::PostgresCluster cluster_;
  std::unique_ptr<test::FtpTestServer> server_;
  std::string settings_;
  std::string database_keys_;  // more of the [Database] section
};

TEST_F(ReceiveWhileTheDatabaseIsAway, FetchedFilesWaitUntilItIsBack) {
  Arrives("RUN1");
  ServerIs(false);
  int status = -1;
  std::string text = Cli("ftp receive", status);
  EXPECT_EQ(status, 1) << text;
  EXPECT_NE(text.find("RUN1.RES was not loaded into the database; it waits in " + pending()),
            std::string::npos)
      << text;
  EXPECT_TRUE(FileExists(dir_.File("receive/NORTH_PLANT_2/RUN1.RES")));
  EXPECT_EQ(test::ReadFileBytes(pending()), "<TYPE>=PENDING IMPORTS\r\nNORTH_PLANT_2\t" +
                                                dir_.File("receive/NORTH_PLANT_2/RUN1.RES") +
                                                "\r\n");

  // Still away: the first waits on, and the next joins it.
  Arrives("RUN2");
  text = Cli("ftp receive", status);
  EXPECT_EQ(status, 1) << text;
  EXPECT_NE(text.find("1 received results files still wait for the database"), std::string::npos)
      << text;
  EXPECT_NE(text.find("RUN2.RES was not loaded into the database"), std::string::npos) << text;

  // Back: the next pass loads both, once.
  ServerIs(true);
  text = Cli("ftp receive", status);
  EXPECT_EQ(status, 0) << text;
  EXPECT_EQ(Samples(), (std::set<std::string>{"RUN1", "RUN2"}));
  EXPECT_EQ(test::ReadFileBytes(pending()), "<TYPE>=PENDING IMPORTS\r\n");
  text = Cli("ftp receive", status);
  EXPECT_EQ(status, 0) << text;
  EXPECT_EQ(Samples().size(), 2u);

  // Away again; this time `db import --pending` loads what waits.
  Arrives("RUN3");
  ServerIs(false);
  text = Cli("ftp receive", status);
  EXPECT_EQ(status, 1) << text;
  text = Cli("db import --pending", status);
  EXPECT_EQ(status, 1) << text;  // still away: it stays
  EXPECT_NE(test::ReadFileBytes(pending()).find("RUN3.RES"), std::string::npos);
  ServerIs(true);
  text = Cli("db import --pending", status);
  EXPECT_EQ(status, 0) << text;
  EXPECT_NE(text.find("RUN3.RES imported as run 3"), std::string::npos) << text;
  EXPECT_EQ(Samples(), (std::set<std::string>{"RUN1", "RUN2", "RUN3"}));
  text = Cli("ftp receive", status);
  EXPECT_EQ(status, 0) << text;
  EXPECT_EQ(Samples().size(), 3u);
}

TEST_F(ReceiveWhileTheDatabaseIsAway, ALockHeldByAnIdleSessionKeepsTheFilePending) {
  database_keys_ = "LockTimeout=1\n";
  ServerIs(true);
  Arrives("RUN1");
  // Another client sits in its transaction holding the run table; it lets
  // go by itself after a while, so a pass that waits without limit shows as
  // one that imported late, not as a test that never ends.
  std::string error;
  auto holder = ConnectPostgres(cluster_.Conninfo(), test::PostgresCluster::Password(), &error,
                                PostgresLimits{0, 0});
  ASSERT_TRUE(holder) << error;
  ASSERT_TRUE(holder->Execute("BEGIN") &&
              holder->Execute("LOCK TABLE \"Chromatogram\" IN ACCESS EXCLUSIVE MODE"))
      << holder->error();
  std::mutex mutex;
  std::condition_variable done;
  bool released = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    done.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
    holder->Execute("ROLLBACK");
  });
  int status = -1;
  std::string text = Cli("ftp receive", status);
  {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
  }
  done.notify_all();
  watchdog.join();
  EXPECT_EQ(status, 1) << text;
  EXPECT_NE(text.find("lock timeout"), std::string::npos) << text;
  EXPECT_NE(text.find("RUN1.RES was not loaded into the database; it waits in " + pending()),
            std::string::npos)
      << text;
  text = Cli("ftp receive", status);
  EXPECT_EQ(status, 0) << text;
  EXPECT_EQ(Samples(), std::set<std::string>{"RUN1"});
}

TEST(DatabaseCommandTest, TwoProgramsImportingAtOnceGiveDistinctIds) {
  test::TempDir dir;
  // The settings file names the database.
  test::WriteFileBytes(dir.File("MELDRIX.INI"), "[Database]\nFile=results.db\n");
  std::string files[2];
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < 50; ++k) {
      test::FixtureRun run;
      run.sample = std::to_string(t) + "-" + std::to_string(k);
      run.peaks = k % 3 + 1;
      const std::string name = "R" + run.sample + ".RES";
      ASSERT_TRUE(test::WriteFixtureResults(dir.File(name), run));
      files[t] += " " + name;
    }
  // Both start on a folder without the database: one of them makes it.
  const std::string command = "cd " + dir.path() + " && " + CORV_CLI_PATH + " db import";
  const std::string both = "(" + command + files[0] + " --source T0 >/dev/null & " + command +
                           files[1] + " --source T1 >/dev/null; wait %1 && echo first-ok)";
  FILE* pipe = ::popen(both.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::array<char, 256> buf{};
  std::string text;
  for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0;) text.append(buf.data(), n);
  EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 0) << text;
  EXPECT_EQ(text, "first-ok\n");

  const nlohmann::json runs = Runs("--dir " + dir.path());
  ASSERT_EQ(runs.size(), 100u);
  std::set<int64_t> ids;
  for (const auto& run : runs) {
    ids.insert(run["id"].get<int64_t>());
    const int k = std::stoi(run["sample"].get<std::string>().substr(2));
    EXPECT_EQ(run["peaks"], k % 3 + 1) << run.dump();
  }
  EXPECT_EQ(ids.size(), 100u);
  EXPECT_EQ(*ids.rbegin(), 100);
}

// `db password` for another database, or another user, on the results
// database's host files its own password beside the results database's.
TEST(DatabaseCommandTest, PasswordsAreFiledPerDatabaseAndUser) {
  test::TempDir dir;
  test::WriteFileBytes(dir.File("MELDRIX.INI"), "");
  const std::string environment = "XDG_CONFIG_HOME=" + dir.File("config");
  struct Case {
    const char* conninfo;
    const char* password;
  } cases[] = {
      {"host=db.example dbname=results user=lab", "results-pw"},
      {"host=db.example dbname=other user=lab", "other-pw"},
      {"host=db.example dbname=results user=admin", "admin-pw"},
      {"host=db.example port=5433 dbname=results user=lab", "port-pw"},
  };
  for (const Case& c : cases) {
    test::WriteFileBytes(dir.File("pw.txt"), std::string(c.password) + "\n");
    int status = -1;
    const std::string text = RunCli("db password --dir " + dir.path() + " --postgres '" +
                                        c.conninfo + "' <" + dir.File("pw.txt"),
                                    status, environment);
    EXPECT_EQ(status, 0) << text;
  }
  // Then settings that name the first one find its own password.
  test::WriteFileBytes(dir.File("MELDRIX.INI"),
                       std::string("[Database]\r\nConnection=") + cases[0].conninfo + "\r\n");
  FileCredentialStore store(dir.File("config/corvantile/credentials"));
  for (const Case& c : cases)
    EXPECT_EQ(store.FindAccount(kDatabasePasswordSetting, DatabaseCredentialKey(c.conninfo)),
              c.password)
        << c.conninfo;
  const SettingsFile settings(dir.File("MELDRIX.INI"));
  EXPECT_EQ(ResultsDatabaseLocation(settings, &store).password, "results-pw");
  // A store of older installations, filed by host alone, still serves.
  test::WriteFileBytes(dir.File("config/corvantile/credentials"),
                       std::string(kDatabasePasswordSetting) + "\tdb.example\told-pw\n");
  FileCredentialStore old_store(dir.File("config/corvantile/credentials"));
  EXPECT_EQ(ResultsDatabaseLocation(settings, &old_store).password, "old-pw");
}

TEST(DatabaseCommandTest, ServerTablesAreMadeByInitWithThePasswordFromTheStore) {
  test::PostgresCluster cluster;
  ASSERT_TRUE(cluster.started()) << cluster.error();
  test::TempDir dir;
  const std::string environment = "XDG_CONFIG_HOME=" + dir.File("config");
  const std::string where = "--dir " + dir.path() + " --postgres '" + cluster.Conninfo() + "'";
  ASSERT_TRUE(test::WriteFixtureResults(dir.File("A.RES")));

  // Without its password the server refuses, and says so without one.
  int status = -1;
  std::string text = RunCli("db init " + where, status, environment);
  EXPECT_EQ(status, 1) << text;
  EXPECT_NE(text.find("Results database 127.0.0.1/postgres could not be opened"), std::string::npos)
      << text;

  // The password as a script hands it over, on standard input.
  test::WriteFileBytes(dir.File("password.txt"), test::PostgresCluster::Password() + "\n");
  text = RunCli("db password " + where + " <" + dir.File("password.txt"), status, environment);
  EXPECT_EQ(status, 0) << text;
  EXPECT_EQ(text, "Password for 127.0.0.1/postgres filed\n");
  const std::string store = test::ReadFileBytes(dir.File("config/corvantile/credentials"));
  EXPECT_NE(store.find(std::string(kDatabasePasswordSetting) + "\tpostgresql://"),
            std::string::npos)
      << store;
  text = RunCli("db init " + where, status, environment);
  EXPECT_EQ(status, 0) << text;
  EXPECT_EQ(text, "Tables Chromatogram and Peak are ready in 127.0.0.1/postgres\n");
  // A second init leaves the tables and their runs alone.
  text = RunCli("db import A.RES --source GC1 " + where, status, environment);
  EXPECT_EQ(status, 0) << text;
  text = RunCli("db init " + where, status, environment);
  EXPECT_EQ(status, 0) << text;
  text = RunCli("db import A.RES --source GC1 " + where, status, environment);
  EXPECT_EQ(text, "A.RES imported as run 2\n");
  const nlohmann::json runs = Runs(where, environment);
  ASSERT_EQ(runs.size(), 2u) << runs.dump();
  EXPECT_EQ(runs[1]["id"], 2);
  EXPECT_EQ(runs[1]["peaks"], 3);
  // Nothing was written beside the installation: no SQLite file.
  EXPECT_FALSE(FileExists(dir.File("corvantile.db")));
}

}  // namespace
}  // namespace corv
