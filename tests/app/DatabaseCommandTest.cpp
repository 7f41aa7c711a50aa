// corvantile-cli db as scripts use it: the real program on a SQLite file in
// an installation folder, and on a PostgreSQL server started by the test.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "core/FileIO.h"
#include "delivery/ResultsDatabase.h"
#include "method/CredentialStore.h"
#include "method/SettingsFile.h"
#include "tests/app/RunCli.h"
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
      "            db runs [--postgres CONNINFO] [--json] | db password [--postgres CONNINFO]\n"
      "            (each with [--dir INSTALLATION])\n");
  EXPECT_EQ(status, 2);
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
