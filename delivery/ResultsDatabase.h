#pragma once
// The results database: one row per run in the table Chromatogram and one
// row per peak in the table Peak, loaded from results files. Two engines
// stand behind it: a SQLite file (the default, made with its tables when it
// is missing) and a PostgreSQL server that every station of a laboratory
// can share.
//
// Every value reaches the engine as a bound parameter. An import takes the
// run's ID and writes the run with its peaks in one transaction that holds
// the Chromatogram table, so two importers at once never give two runs one
// ID, and an import lands whole or not at all.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "delivery/SqlEngine.h"
#include "method/CredentialStore.h"
#include "method/SettingsKeys.h"

namespace corv {

class CredentialStore;
class SettingsFile;

namespace settings {
// The SQLite file, relative to the current folder unless absolute.
inline constexpr TextSetting kDatabaseFile{"Database", "File", "corvantile.db", 1023};
// A libpq connection text ("host=... dbname=... user=..."); when set, the
// results go to that PostgreSQL server instead of the file.
inline constexpr TextSetting kDatabaseConnection{"Database", "Connection", "", 1023};
// How long a server import waits for a table lock, and how long one
// statement may run, in seconds (0: no limit).
inline constexpr IntSetting kDatabaseLockTimeout{"Database", "LockTimeout", 10};
inline constexpr IntSetting kDatabaseStatementTimeout{"Database", "StatementTimeout", 60};
}  // namespace settings

namespace msg {
inline constexpr int kDatabaseNotOpened = 9600;   // "Results database %s could not be opened: %s"
inline constexpr int kResultsNotOpened = 9601;    // "Results file %s could not be opened: %s"
inline constexpr int kResultsNotImported = 9602;  // "Results file %s was not imported: %s"
inline constexpr int kTableMissing = 9603;        // "Table %s not found"
inline constexpr int kColumnMissing = 9604;       // "Column %s not found in table %s"
inline constexpr int kNoFreeRunId = 9605;         // "No free run ID"
inline constexpr int kImportedAsRun = 9606;       // "%s imported as run %d"
inline constexpr int kTablesReady = 9607;         // "Tables Chromatogram and Peak are ready in %s"
inline constexpr int kPasswordFiled = 9608;       // "Password for %s filed"
inline constexpr int kPasswordRemoved = 9609;     // "Password for %s removed"
inline constexpr int kPasswordNotFiled = 9610;    // "Password could not be filed in %s: %s"
inline constexpr int kResultsRefused =
    9611;  // "Results file %s is not a whole results file (line %d): %s"
// "Results file %s was not loaded into the database; it waits in %s for the next pass"
inline constexpr int kImportPending = 9612;
// "Results file %s was not loaded into the database, and %s could not keep it"
inline constexpr int kImportNotKept = 9613;
// "Results file %s is not a whole results file and was not loaded into the database"
inline constexpr int kReceivedNotResults = 9614;
// "%d received results files still wait for the database in %s"
inline constexpr int kImportsStillPending = 9615;
// "The list of results files waiting for the database, %s, cannot be read"
inline constexpr int kPendingListUnreadable = 9616;
}  // namespace msg
void RegisterResultsDatabaseTexts();

// Where the password of a database account is filed in the credential
// store, with the account (DatabaseCredentialKey) beside it.
inline constexpr std::string_view kDatabasePasswordSetting = "DATABASE PASSWORD";

// The highest run ID the ID rule gives; a higher one starts again at 1.
inline constexpr int64_t kMaxRunId = 10000000;

// Which database to open.
struct DatabaseLocation {
  std::string sqlite_file;  // used when `conninfo` is empty
  std::string conninfo;     // a PostgreSQL server
  std::string password;     // the server's password from the credential store
  PostgresLimits limits;    // the server session's time limits
  // What messages call the database: the file, or the server's host and
  // database name (never the password).
  std::string Name() const;
};

// The database the settings file names. The password of a server comes
// from `store` (the user's credential store when null).
DatabaseLocation ResultsDatabaseLocation(const SettingsFile& settings,
                                         CredentialStore* store = nullptr);

// The account that a connection text names (host, port, user, database),
// as its password is filed, and the host alone as older stores filed it
// ("" for the default, a local socket).
CredentialKey DatabaseCredentialKey(const std::string& conninfo);

// One run as `db runs` lists it.
struct RunSummary {
  int64_t id = 0;
  std::string source;
  std::string data_file;
  std::string sample;
  std::string analysis_date;
  int64_t peaks = 0;
};

// Refused: the file is not a whole results file (cut, or no results file at
// all); importing it again would give the same answer.
enum class ImportStatus { Imported, FileNotOpened, Refused, Failed };

class ResultsDatabase {
 public:
  explicit ResultsDatabase(std::unique_ptr<SqlEngine> engine) : engine_(std::move(engine)) {}

  // Creates Chromatogram and Peak (with every optional column) where they
  // are missing; existing tables stay as they are.
  bool CreateTables();

  // Imports the results file at `path` as a new run with `source` for its
  // "Collection Folder"; `id` gets the run's ID. FileNotOpened (nothing
  // written) when the file cannot be read, Refused (nothing written) when it
  // is not a whole results file, Failed when the engine refused:
  // error() says why and the database is as it was.
  ImportStatus ImportResultsFile(const std::string& path, const std::string& source,
                                 int64_t* id = nullptr);
  // The same for rows already read.
  bool ImportRows(const ResultsRows& rows, const std::string& source, int64_t* id = nullptr);

  // Every run, by ID, with its number of peaks.
  bool Runs(std::vector<RunSummary>& runs);

  const std::string& error() const { return error_; }
  SqlEngine& engine() { return *engine_; }

 private:
  struct Table {
    std::string sql;                   // the table's name in statements
    std::vector<std::string> columns;  // as the table spells them
  };
  bool OpenTable(std::string_view name, Table& table);
  // The name of `column` as the table spells it; "" when it has none.
  static std::string ColumnOf(const Table& table, std::string_view column);
  bool Require(const Table& table, std::string_view table_name, std::string_view column,
               std::string& sql);
  bool NewRunId(const Table& chromatogram, int64_t& id);
  bool InsertRun(const Table& chromatogram, const ResultsRows& rows, const std::string& source,
                 int64_t id);
  bool InsertPeaks(const Table& peak, const ResultsRows& rows, int64_t id);
  bool Fail(std::string why);

  std::unique_ptr<SqlEngine> engine_;
  std::string error_;
};

// Creates the two tables on `db` where they are missing, in one
// transaction; `error` gets the engine's reason when it fails.
bool CreateResultsTables(SqlEngine& db, std::string* error);

// Opens the database at `where`. A SQLite file that does not exist is made
// with both tables; an existing one is used as it is. Null when it cannot be
// opened (`error` says why).
std::unique_ptr<ResultsDatabase> OpenResultsDatabase(const DatabaseLocation& where,
                                                     std::string* error);
void CloseResultsDatabase(std::unique_ptr<ResultsDatabase>& db);

// What each receiver of results files does with one file: opens the
// settings file's database, imports the file with its source, closes it.
// False with the reason in `error` when the database could not be opened,
// the file could not be read or the import failed.
bool ImportIntoResultsDatabase(const SettingsFile& settings, const std::string& results_path,
                               const std::string& source, std::string* error,
                               CredentialStore* store = nullptr);

}  // namespace corv
