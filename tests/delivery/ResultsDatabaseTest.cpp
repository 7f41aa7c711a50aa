// The results database on both real engines: a SQLite file in a temporary
// folder, and a PostgreSQL server that the test starts on loopback.

#include "delivery/ResultsDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <condition_variable>
#include <mutex>

#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/Text.h"
#include "method/CredentialStore.h"
#include "method/SettingsFile.h"
#include "tests/delivery/ResultsFixture.h"
#include "tests/support/PostgresCluster.h"
#include "tests/support/TempDir.h"

namespace corv::test {
namespace {

// Runs the same test bodies against SQLite and PostgreSQL: the test parameter picks the engine,
// the fixture fills a database location for it, and the tests import fixture files from a
// temporary folder and check the stored rows with SQL. The tables come either from the ordinary
// setup or from statements a test supplies, so that missing and late columns can be tried. One
// location can be opened several times, which the test with two importers depends on. The tests at
// the end take no parameter; they start a server of their own and check lock waits and session
// limits.
enum class Engine { Sqlite, Postgres };

// GoogleTest builds a new fixture object for each test and engine, so each starts with its own
// folder or server and run ids begin at 1 again.
class ResultsDatabaseTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    if (GetParam() == Engine::Postgres) {
      cluster_ = std::make_unique<PostgresCluster>();
      // A constructor cannot return a failure, so the start is checked here; a fatal failure in
      // SetUp also keeps the test body from running against a server that is not there.
      ASSERT_TRUE(cluster_->started()) << cluster_->error();
      where_.conninfo = cluster_->Conninfo();
      where_.password = PostgresCluster::Password();
    } else {
      // Only the path is set. The file does not exist until OpenResultsDatabase or CreateSqlite
      // makes it.
      where_.sqlite_file = dir_.File("corvantile.db");
    }
  }

  // The database as `db init` leaves it: with both tables.
  std::unique_ptr<ResultsDatabase> Open() {
    std::string error;
    auto db = OpenResultsDatabase(where_, &error);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed open is recorded
    // here and the caller must check the pointer again before using it.
    EXPECT_TRUE(db) << error;
    // Opening a SQLite location already makes the tables, while on the server they have to be
    // asked for. Tests call Open a second time on a filled database, so CreateTables must accept
    // tables that exist and keep their rows.
    if (db && GetParam() == Engine::Postgres) {
      EXPECT_TRUE(db->CreateTables()) << db->error();
    }
    return db;
  }

  // A database whose tables `ddl` makes instead.
  std::unique_ptr<ResultsDatabase> OpenWith(const std::vector<std::string>& ddl) {
    // Stops at the first statement that fails, so the error left in the engine belongs to that
    // statement.
    const auto make = [&ddl](SqlEngine& e) {
      for (const std::string& sql : ddl)
        if (!e.Execute(sql)) return false;
      return true;
    };
    std::string error;
    // The order differs by engine. Opening a missing SQLite file would make it with the standard
    // tables, so the file is created with `ddl` first; opening a server makes no tables, so there
    // the statements run over the open connection.
    if (GetParam() == Engine::Sqlite) {
      EXPECT_TRUE(CreateSqlite(where_.sqlite_file, make, &error)) << error;
      auto db = OpenResultsDatabase(where_, &error);
      EXPECT_TRUE(db) << error;
      return db;
    }
    auto db = OpenResultsDatabase(where_, &error);
    EXPECT_TRUE(db) << error;
    if (db) {
      EXPECT_TRUE(make(db->engine())) << db->engine().error();
    }
    return db;
  }

  std::string Results(const std::string& name, const FixtureRun& run = {}) {
    const std::string path = dir_.File(name);
    EXPECT_TRUE(WriteFixtureResults(path, run));
    return path;
  }

  static std::vector<SqlRow> Query(ResultsDatabase& db, const std::string& sql) {
    std::vector<SqlRow> rows;
    // A failed statement is a non-fatal failure, so callers still get a vector, possibly empty,
    // and must check its size before they index it.
    EXPECT_TRUE(db.engine().Execute(sql, {}, &rows)) << sql << ": " << db.engine().error();
    return rows;
  }

  static int64_t Count(ResultsDatabase& db, const std::string& sql) {
    const auto rows = Query(db, sql);
    // Gives -1 when there is no row or the value is NULL, as MAX over an empty table is. COUNT
    // cannot yield -1, so a failed query is not mistaken for a count of 0.
    return rows.empty() || !rows[0][0] ? -1 : std::stoll(*rows[0][0]);
  }

  // The CREATE TABLE statements of a run table with every column and a
  // peak table with `names` after "Chromatogram ID" (types both engines read).
  static std::vector<std::string> TablesWithPeakColumns(const std::vector<std::string>& names) {
    const auto type = [](SqlKind kind) {
      return kind == SqlKind::Text   ? " varchar(255)"
             : kind == SqlKind::Real ? " double precision"
                                     : " integer";
    };
    // The table names are left unquoted, and PostgreSQL folds such names to lower case. Tests that
    // use these tables therefore query them unquoted too, and the importer has to find them
    // whatever the case of the name.
    std::string run = "CREATE TABLE Chromatogram (ID integer, \"Collection Folder\" varchar(255)";
    for (const ResultsColumn& c : kHeaderColumns)
      run += ", " + QuoteIdentifier(c.name) + type(c.kind);
    std::string peak = "CREATE TABLE Peak (\"Chromatogram ID\" integer";
    for (const std::string& name : names) {
      // A name that is not among kPeakColumns keeps the kind Real; the others take the kind of
      // their column, compared without regard to case.
      SqlKind kind = SqlKind::Real;
      for (const ResultsColumn& c : kPeakColumns)
        if (EqualsNoCase(c.name, name)) kind = c.kind;
      peak += ", " + QuoteIdentifier(name) + type(kind);
    }
    return {run + ")", peak + ")"};
  }

  // The list includes "Chromatogram ID", so a table made from 25 names reports 26 columns.
  std::vector<std::string> PeakColumnsOf(ResultsDatabase& db) {
    std::vector<std::string> names;
    const auto table = db.engine().FindTable("Peak");
    EXPECT_TRUE(table && db.engine().Columns(*table, names));
    return names;
  }

  // Adds a run with nothing but its id, to stand for runs already present when the id rule is
  // tried. The placeholder's spelling is left to the engine.
  void Insert(ResultsDatabase& db, int64_t id) {
    const std::string sql =
        "INSERT INTO \"Chromatogram\" (\"ID\") VALUES (" + db.engine().Placeholder(1) + ")";
    const SqlValue params[] = {id};
    EXPECT_TRUE(db.engine().Execute(sql, params)) << db.engine().error();
  }

  // Members are destroyed in reverse order, the cluster before the folder. The databases are
  // locals of the tests and are gone before either.
  TempDir dir_;
  std::unique_ptr<PostgresCluster> cluster_;
  DatabaseLocation where_;
};

// An import does not look for an earlier run of the same file: the second one gets the next id and
// its own three peaks. The source is stored as given, so "GC1" and "/GC1" stay different.
TEST_P(ResultsDatabaseTest, RunsNumberFromOneAndTheSameFileImportsTwice) {
  auto db = Open();
  ASSERT_TRUE(db);
  const std::string path = Results("RUN1.RES");
  int64_t id = 0;
  ASSERT_EQ(db->ImportResultsFile(path, "GC1", &id), ImportStatus::Imported) << db->error();
  EXPECT_EQ(id, 1);
  ASSERT_EQ(db->ImportResultsFile(path, "/GC1", &id), ImportStatus::Imported) << db->error();
  EXPECT_EQ(id, 2);

  std::vector<RunSummary> runs;
  ASSERT_TRUE(db->Runs(runs)) << db->error();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].source, "GC1");
  EXPECT_EQ(runs[1].source, "/GC1");
  for (const RunSummary& run : runs) {
    EXPECT_EQ(run.peaks, 3);
    // The fixture names C:\RUNS\RUN1.CHR as its data file; the import keeps the name part and puts
    // the folder of the results file before it.
    EXPECT_EQ(run.data_file, dir_.File("RUN1.CHR"));
    EXPECT_EQ(run.sample, "Sample A");
  }
  // Quoted names are stored without their quotes; numbers as numbers.
  const auto peaks = Query(*db,
                           "SELECT \"Component\", \"Number\", \"Area\", \"Units\", \"Calc 8\" "
                           "FROM \"Peak\" WHERE \"Chromatogram ID\" = 1 ORDER BY \"Number\"");
  ASSERT_EQ(peaks.size(), 3u);
  EXPECT_EQ(peaks[0][0], "Comp 1");
  EXPECT_EQ(peaks[2][1], "3");
  // Reals are compared as numbers because the engines need not write the same text for one value,
  // such as 30 and 30.0. The third peak's area is 10.0 * 3.
  EXPECT_EQ(std::stod(*peaks[2][2]), 30.0);
  EXPECT_EQ(peaks[2][3], "ppm");
  EXPECT_EQ(std::stod(*peaks[2][4]), 0.0);
  const auto header = Query(*db,
                            "SELECT \"Lab Name\", \"Operator\", \"Comments\", \"QC Batch\" "
                            "FROM \"Chromatogram\" WHERE \"ID\" = 2");
  ASSERT_EQ(header.size(), 1u);
  // The empty comment must be stored as an empty text: a NULL cell has no value and would not
  // compare equal to "".
  EXPECT_EQ(header[0], (SqlRow{"North Lab", "Ann", "", "QC-7"}));
}

TEST_P(ResultsDatabaseTest, RealsKeepTheirPointUnderADecimalCommaLocale) {
  auto db = Open();
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->engine().Execute("CREATE TABLE reals (x double precision)", {}))
      << db->engine().error();
  // The desktop program runs in the user's locale; de_DE writes 0,25.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 is not installed";
  const SqlValue params[] = {120.4386};
  const bool inserted = db->engine().Execute(
      "INSERT INTO reals (x) VALUES (" + db->engine().Placeholder(1) + ")", params);
  // The locale goes back before any check can leave the test, so a failure does not carry the
  // decimal comma into later tests. The std::stod below follows the locale as well and would stop
  // at the point, reading 120.
  std::setlocale(LC_NUMERIC, before.c_str());
  ASSERT_TRUE(inserted) << db->engine().error();
  const auto rows = Query(*db, "SELECT x FROM reals");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::stod(*rows[0][0]), 120.4386);
}

TEST_P(ResultsDatabaseTest, FileWithoutPeaksMarkerGivesARunWithoutPeaks) {
  auto db = Open();
  ASSERT_TRUE(db);
  FixtureRun attended;
  // The fixture still writes its three peaks, but this form has no marker line, and without it the
  // importer takes no line as a peak.
  attended.form = ResultsForm::AsHost;
  ASSERT_EQ(db->ImportResultsFile(Results("ATT.RES", attended), "GC1"), ImportStatus::Imported)
      << db->error();
  EXPECT_EQ(Count(*db, "SELECT COUNT(*) FROM \"Chromatogram\""), 1);
  EXPECT_EQ(Count(*db, "SELECT COUNT(*) FROM \"Peak\""), 0);
}

TEST_P(ResultsDatabaseTest, OptionalColumnsAreBoundOnlyWhenTheTableHasThem) {
  std::vector<std::string> names;
  // The first 25 peak columns are the ones an import cannot do without; the columns after them may
  // be missing from the table.
  for (size_t k = 0; k < 25; ++k) names.emplace_back(kPeakColumns[k].name);
  auto db = OpenWith(TablesWithPeakColumns(names));
  ASSERT_TRUE(db);
  const std::string path = Results("RUN1.RES");
  ASSERT_EQ(db->ImportResultsFile(path, "GC1"), ImportStatus::Imported) << db->error();
  EXPECT_EQ(Count(*db, "SELECT COUNT(*) FROM Peak WHERE \"Chromatogram ID\" = 1"), 3);
  // The existing table is used as it is: no column was added.
  EXPECT_EQ(PeakColumnsOf(*db).size(), 26u);

  // Columns are checked at every import, in any case: one added since
  // the last import is filled at the next.
  ASSERT_TRUE(db->engine().Execute("ALTER TABLE Peak ADD COLUMN \"trailing 5\" double precision"));
  ASSERT_EQ(db->ImportResultsFile(path, "GC1"), ImportStatus::Imported) << db->error();
  const auto rows = Query(*db,
                          "SELECT \"Chromatogram ID\", \"trailing 5\" FROM Peak "
                          "ORDER BY \"Chromatogram ID\"");
  // Three peaks from each of two imports, ordered by run id: rows 0 to 2 belong to run 1 and rows
  // 3 to 5 to run 2.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_FALSE(rows[0][1]);  // NULL: not bound in the first import
  ASSERT_TRUE(rows[5][1]);
  EXPECT_EQ(std::stod(*rows[5][1]), 0.0);
}

TEST_P(ResultsDatabaseTest, IdRuleStartsAgainAtTheLowestFreeId) {
  auto db = Open();
  ASSERT_TRUE(db);
  const std::string path = Results("RUN1.RES");
  struct Case {
    std::vector<int64_t> present;
    int64_t expected;
  };
  // The new id is the highest present plus one as long as that lies between 0 and kMaxRunId;
  // otherwise it is the lowest free id from 1 up. With 1, 2 and kMaxRunId present the sum is too
  // large, 1 and 2 are taken, and the run gets 3.
  const Case cases[] = {
      {{41}, 42},
      {{kMaxRunId - 1}, kMaxRunId},
      {{kMaxRunId}, 1},        // above the highest: 1
      {{1, 2, kMaxRunId}, 3},  // 1 is taken: the lowest free one
      {{-5}, 1},               // below 0: 1
      {{-1}, 0},               // MAX + 1 is 0, which the rule keeps
  };
  for (const Case& c : cases) {
    // Emptying both tables is enough to reset the numbering, because the id is worked out from the
    // rows present and not from a counter that outlives them.
    ASSERT_TRUE(db->engine().Execute("DELETE FROM \"Peak\""));
    ASSERT_TRUE(db->engine().Execute("DELETE FROM \"Chromatogram\""));
    for (int64_t id : c.present) Insert(*db, id);
    // No case expects -100, so an import that leaves the id unset is noticed.
    int64_t id = -100;
    ASSERT_EQ(db->ImportResultsFile(path, "GC1", &id), ImportStatus::Imported) << db->error();
    EXPECT_EQ(id, c.expected) << c.present.back();
    EXPECT_EQ(Count(*db, "SELECT COUNT(*) FROM \"Peak\" WHERE \"Chromatogram ID\" = " +
                             std::to_string(c.expected)),
              3);
  }
}

TEST_P(ResultsDatabaseTest, FailedImportLeavesNothingBehind) {
  // A peak table without "Alarm": the run row is written first, then the
  // peaks fail, and the run must go with them.
  std::vector<std::string> names;
  for (size_t k = 0; k < 25; ++k)
    if (kPeakColumns[k].name != "Alarm") names.emplace_back(kPeakColumns[k].name);
  auto db = OpenWith(TablesWithPeakColumns(names));
  ASSERT_TRUE(db);
  EXPECT_EQ(db->ImportResultsFile(Results("RUN1.RES"), "GC1"), ImportStatus::Failed);
  // The message has to name both the column and the table, so that the user can tell what the
  // table lacks.
  EXPECT_NE(db->error().find("Column Alarm not found in table Peak"), std::string::npos)
      << db->error();
  EXPECT_EQ(Count(*db, "SELECT COUNT(*) FROM Chromatogram"), 0);
  // A file that is not there writes nothing either.
  EXPECT_EQ(db->ImportResultsFile(dir_.File("MISSING.RES"), "GC1"), ImportStatus::FileNotOpened);
  EXPECT_EQ(Count(*db, "SELECT COUNT(*) FROM Chromatogram"), 0);
  // The connection is still good for the next import.
  ASSERT_TRUE(db->engine().Execute("ALTER TABLE Peak ADD COLUMN \"Alarm\" varchar(255)"));
  EXPECT_EQ(db->ImportResultsFile(Results("RUN1.RES"), "GC1"), ImportStatus::Imported)
      << db->error();
}

TEST_P(ResultsDatabaseTest, TwoImportersAtOnceNeverShareAnId) {
  auto db = Open();  // the tables, made once
  ASSERT_TRUE(db);
  // The tables must exist before the threads start. Closing this connection leaves the two
  // importers' own connections as the ones that compete.
  CloseResultsDatabase(db);
  constexpr int kFiles = 50;
  // File k of importer t holds (k % 4) + 1 peaks and names its importer
  // and number in its sample, so each run's peaks can be counted back.
  std::vector<std::string> paths[2];
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < kFiles; ++k) {
      FixtureRun run;
      run.sample = std::to_string(t) + "-" + std::to_string(k);
      run.peaks = k % 4 + 1;
      paths[t].push_back(Results("R" + run.sample + ".RES", run));
    }
  std::string failures[2];
  // Each thread opens its own connection and touches only its own slot of `paths` and `failures`,
  // and `where_` is only read, so no lock is needed. Failures are collected as text and checked
  // after the joins.
  const auto importer = [&](int t) {
    std::string error;
    auto own = OpenResultsDatabase(where_, &error);
    if (!own) {
      failures[t] = error;
      return;
    }
    // A failed import does not end the loop, so one run of the test shows each file that went
    // wrong.
    for (const std::string& path : paths[t])
      if (own->ImportResultsFile(path, "T" + std::to_string(t)) != ImportStatus::Imported)
        failures[t] += own->error() + "\n";
  };
  std::thread first(importer, 0);
  std::thread second(importer, 1);
  first.join();
  second.join();
  EXPECT_EQ(failures[0], "");
  EXPECT_EQ(failures[1], "");

  db = Open();
  ASSERT_TRUE(db);
  std::vector<RunSummary> runs;
  ASSERT_TRUE(db->Runs(runs)) << db->error();
  ASSERT_EQ(runs.size(), 2u * kFiles);
  std::set<int64_t> ids;
  std::set<std::string> samples;
  for (const RunSummary& run : runs) {
    ids.insert(run.id);
    samples.insert(run.sample);
    // The importer's number is one digit, so the file number starts at the third character: "1-17"
    // gives 17, and 17 % 4 + 1 means 2 peaks.
    const int k = std::stoi(run.sample.substr(2));
    EXPECT_EQ(run.peaks, k % 4 + 1) << run.sample;
  }
  // 100 different ids with 1 as the lowest and 100 as the highest leave no room for a gap or a
  // shared id; 100 different samples show that each file arrived once.
  EXPECT_EQ(ids.size(), 2u * kFiles);
  EXPECT_EQ(*ids.begin(), 1);
  EXPECT_EQ(*ids.rbegin(), 2 * kFiles);
  EXPECT_EQ(samples.size(), 2u * kFiles);
  // No peak without its run.
  EXPECT_EQ(Count(*db,
                  "SELECT COUNT(*) FROM \"Peak\" p WHERE NOT EXISTS (SELECT 1 FROM "
                  "\"Chromatogram\" c WHERE c.\"ID\" = p.\"Chromatogram ID\")"),
            0);
}

TEST_P(ResultsDatabaseTest, ReceiverCallOpensImportsAndCloses) {
  if (GetParam() == Engine::Postgres) {
    // The receiver's call does not make tables on a server, so they are made beforehand and this
    // connection closes at the end of the block.
    auto db = Open();  // `db init` on the server
    ASSERT_TRUE(db);
  }
  WriteFileBytes(dir_.File("MELDRIX.INI"),
                 GetParam() == Engine::Sqlite ? "[Database]\nFile=" + where_.sqlite_file + "\n"
                                              : "[Database]\nConnection=" + where_.conninfo + "\n");
  SettingsFile settings(dir_.File("MELDRIX.INI"));
  MemoryCredentialStore store;
  const std::string path = Results("RUN1.RES");
  std::string error;
  if (GetParam() == Engine::Postgres) {
    // The server's password is filed under its host.
    EXPECT_FALSE(ImportIntoResultsDatabase(settings, path, "GC1", &error, &store));
    EXPECT_NE(error.find("Results database 127.0.0.1/postgres could not be opened"),
              std::string::npos)
        << error;
    // The message names host and database but must not carry the password, since it may be shown
    // to the user.
    EXPECT_EQ(error.find(PostgresCluster::Password()), std::string::npos);
    ASSERT_TRUE(store.Store(
        {{std::string(kDatabasePasswordSetting), "127.0.0.1", PostgresCluster::Password()}}));
  }
  // The SQLite file is made on first use.
  EXPECT_TRUE(ImportIntoResultsDatabase(settings, path, "GC1", &error, &store)) << error;
  EXPECT_TRUE(ImportIntoResultsDatabase(settings, path, "GC1", &error, &store)) << error;
  // A missing results file makes the call fail with a message that names the file, although the
  // database itself can be opened.
  EXPECT_FALSE(ImportIntoResultsDatabase(settings, dir_.File("NONE.RES"), "GC1", &error, &store));
  EXPECT_NE(error.find("NONE.RES could not be opened"), std::string::npos) << error;
  auto db = Open();
  ASSERT_TRUE(db);
  // Each call opens the database anew, yet the ids run on from 1 to 2. The calls that failed used
  // up no id.
  EXPECT_EQ(Count(*db, "SELECT MAX(\"ID\") FROM \"Chromatogram\""), 2);
}

// The lambda gives each instance a readable suffix, which GoogleTest allows to hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, ResultsDatabaseTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres), [](const auto& info) {
                           return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
                         });

// Another session of the server that sits in a transaction holding a lock
// on the run table, as a client left idle in its transaction does. It lets
// go when told, or on its own after a while, so an importer that waits
// without limit shows up as an import that went through late instead of a
// test that never ends.
class IdleLockHolder {
 public:
  IdleLockHolder(const std::string& conninfo, const std::string& password) {
    std::string error;
    // Zero turns a PostgreSQL timeout off, so the server does not cut this session short while it
    // holds its lock.
    engine_ = ConnectPostgres(conninfo, password, &error, PostgresLimits{0, 0});
    EXPECT_TRUE(engine_) << error;
    // LOCK TABLE needs an open transaction and holds until that ends, hence BEGIN first. ACCESS
    // EXCLUSIVE conflicts with every other lock mode, so even a plain SELECT on the table has to
    // wait.
    EXPECT_TRUE(engine_ && engine_->Execute("BEGIN") &&
                engine_->Execute("LOCK TABLE \"Chromatogram\" IN ACCESS EXCLUSIVE MODE"))
        << (engine_ ? engine_->error() : "");
    // Started last, when the connection already holds the lock. From here on only this thread uses
    // the engine.
    watchdog_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      // The predicate is tested before waiting, so a Release that comes before the thread gets
      // here is not missed, and a spurious wake-up does not end the wait.
      done_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
      if (engine_) engine_->Execute("ROLLBACK");
    });
  }
  // A std::thread that is still joinable when destroyed ends the program, so the destructor
  // releases too, even when a test leaves early.
  ~IdleLockHolder() { Release(); }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    done_.notify_all();
    // The join makes sure that ROLLBACK has been carried out when Release returns. A second call
    // finds nothing to join and does no harm.
    if (watchdog_.joinable()) watchdog_.join();
  }

 private:
  std::unique_ptr<SqlEngine> engine_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool released_ = false;
  std::thread watchdog_;
};

TEST(ResultsDatabaseLimitsTest, ServerImportGivesUpOnALockHeldByAnIdleSession) {
  PostgresCluster cluster;
  ASSERT_TRUE(cluster.started()) << cluster.error();
  TempDir dir;
  DatabaseLocation where;
  where.conninfo = cluster.Conninfo();
  where.password = PostgresCluster::Password();
  std::string error;
  {
    auto db = OpenResultsDatabase(where, &error);
    ASSERT_TRUE(db) << error;
    ASSERT_TRUE(db->CreateTables()) << db->error();
  }
  const std::string path = dir.File("RUN1.RES");
  ASSERT_TRUE(WriteFixtureResults(path));

  where.limits.lock_timeout_ms = 300;
  // Opened before the holder takes its lock, so it is the import and not the opening that runs
  // into it.
  auto db = OpenResultsDatabase(where, &error);
  ASSERT_TRUE(db) << error;
  IdleLockHolder holder(where.conninfo, where.password);
  // The import must give up after about 300 ms. If it waited without limit, the holder would let
  // go after 20 seconds and the status would be Imported.
  EXPECT_EQ(db->ImportResultsFile(path, "GC1"), ImportStatus::Failed);
  EXPECT_NE(db->error().find("RUN1.RES was not imported"), std::string::npos) << db->error();
  EXPECT_NE(db->error().find("lock timeout"), std::string::npos) << db->error();
  holder.Release();
  // Once the other session has gone, the same connection imports.
  EXPECT_EQ(db->ImportResultsFile(path, "GC1"), ImportStatus::Imported) << db->error();
}

TEST(ResultsDatabaseLimitsTest, SessionLimitsComeFromTheSettingsFile) {
  PostgresCluster cluster;
  ASSERT_TRUE(cluster.started()) << cluster.error();
  TempDir dir;
  struct Case {
    std::string keys;
    std::string lock, statement;  // as the server shows them
  };
  // The settings are in seconds, and the server answers in its largest whole unit: a default of 60
  // seconds shows as 1min. A negative value is treated like 0, which switches the limit off.
  const Case cases[] = {
      {"", "10s", "1min"},
      {"LockTimeout=2\nStatementTimeout=30\n", "2s", "30s"},
      {"LockTimeout=0\nStatementTimeout=-5\n", "0", "0"},
  };
  for (const Case& c : cases) {
    // The file is written anew for each case, before the SettingsFile that reads it is made. The
    // keys follow the connection line and so fall into the same section.
    WriteFileBytes(dir.File("MELDRIX.INI"),
                   "[Database]\nConnection=" + cluster.Conninfo() + "\n" + c.keys);
    SettingsFile settings(dir.File("MELDRIX.INI"));
    MemoryCredentialStore store;
    ASSERT_TRUE(store.Store(
        {{std::string(kDatabasePasswordSetting), "127.0.0.1", PostgresCluster::Password()}}));
    std::string error;
    auto db = OpenResultsDatabase(ResultsDatabaseLocation(settings, &store), &error);
    ASSERT_TRUE(db) << error;
    std::vector<SqlRow> rows;
    // Asks the session itself, which shows that the limits reached the server and were not merely
    // read from the file.
    ASSERT_TRUE(
        db->engine().Execute("SELECT current_setting('lock_timeout'), "
                             "current_setting('statement_timeout')",
                             {}, &rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].value_or(""), c.lock) << c.keys;
    EXPECT_EQ(rows[0][1].value_or(""), c.statement) << c.keys;
  }
}

}  // namespace
}  // namespace corv::test
