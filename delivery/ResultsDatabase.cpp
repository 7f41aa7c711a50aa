/*
 * Loads results files into the Chromatogram and Peak tables of a SQLite file or a PostgreSQL
 * server, and lists the runs held there. The settings give a DatabaseLocation, opening it gives a
 * ResultsDatabase around an SqlEngine, and an import reads the whole file before it touches the
 * database. One run is one Chromatogram row with its Peak rows, tied by the run ID and written in
 * a single transaction, so a run is there complete or not at all. Steps that fail leave their
 * reason in error_ and answer false, which ends the chain they stand in.
 */
#include "delivery/ResultsDatabase.h"

#include <algorithm>

#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/Text.h"
#include "method/CredentialStore.h"
#include "method/SettingsFile.h"

namespace corv {

namespace {

constexpr std::string_view kChromatogramTable = "Chromatogram";
constexpr std::string_view kPeakTable = "Peak";
constexpr std::string_view kIdColumn = "ID";
constexpr std::string_view kSourceColumn = "Collection Folder";
constexpr std::string_view kRunIdColumn = "Chromatogram ID";
// How long an import waits for another one to finish with a SQLite file.
constexpr int kSqliteBusyMs = 30000;

// False for a NULL as well as for text that is no number, so callers can treat "no value" and "no
// ID" alike.
bool ParseId(const std::optional<std::string>& text, int64_t& id) {
  return text && ParseLeadingInt(*text, id);
}

}  // namespace

void RegisterResultsDatabaseTexts() {
  // Runs once for the whole process. Opening a database and importing a file both call this before
  // they build a message.
  static const bool registered = [] {
    RegisterTexts({
        {msg::kDatabaseNotOpened, "Results database %s could not be opened: %s",
         "无法打开结果数据库 %s: %s"},
        {msg::kResultsNotOpened, "Results file %s could not be opened: %s",
         "无法打开结果文件 %s: %s"},
        {msg::kResultsNotImported, "Results file %s was not imported: %s",
         "结果文件 %s 未导入: %s"},
        {msg::kTableMissing, "Table %s not found", "找不到表 %s"},
        {msg::kColumnMissing, "Column %s not found in table %s", "列 %s 不在表 %s 中"},
        {msg::kNoFreeRunId, "No free run ID", "没有可用的运行 ID"},
        {msg::kImportedAsRun, "%s imported as run %d", "%s 已导入为运行 %d"},
        {msg::kTablesReady, "Tables Chromatogram and Peak are ready in %s",
         "表 Chromatogram 和 Peak 已在 %s 中就绪"},
        {msg::kPasswordFiled, "Password for %s filed", "已保存 %s 的密码"},
        {msg::kPasswordRemoved, "Password for %s removed", "已删除 %s 的密码"},
        {msg::kPasswordNotFiled, "Password could not be filed in %s: %s",
         "无法将密码保存到 %s: %s"},
        {msg::kResultsRefused, "Results file %s is not a whole results file (line %d): %s",
         "结果文件 %s 不是完整的结果文件 (第 %d 行): %s"},
        {msg::kImportPending,
         "Results file %s was not loaded into the database; it waits in %s for the next pass",
         "结果文件 %s 未载入数据库; 它在 %s 中等待下一次接收"},
        {msg::kImportNotKept,
         "Results file %s was not loaded into the database, and %s could not keep it",
         "结果文件 %s 未载入数据库, 且无法记入 %s"},
        {msg::kReceivedNotResults,
         "Results file %s is not a whole results file and was not loaded into the database",
         "结果文件 %s 不是完整的结果文件, 未载入数据库"},
        {msg::kImportsStillPending, "%d received results files still wait for the database in %s",
         "%d 个已接收的结果文件仍在 %s 中等待数据库"},
        {msg::kPendingListUnreadable,
         "The list of results files waiting for the database, %s, cannot be read",
         "无法读取等待数据库的结果文件列表 %s"},
    });
    return true;
  }();
  (void)registered;
}

// The name shown in messages. Only the host and the database name are taken from the connection
// text, so a password written in it does not show here. With no host and the database "lab" the
// name is "localhost/lab".
std::string DatabaseLocation::Name() const {
  if (conninfo.empty()) return sqlite_file;
  const PostgresTarget target = ParsePostgresTarget(conninfo);
  const std::string host = target.host.empty() ? "localhost" : target.host;
  return target.dbname.empty() ? host : host + "/" + target.dbname;
}

// The key a server password is looked up by. It depends on host, port, user and database name, so
// changing one of these in the connection text means another password entry.
CredentialKey DatabaseCredentialKey(const std::string& conninfo) {
  const PostgresTarget target = ParsePostgresTarget(conninfo);
  // PostgreSQL's standard port stands in when the text names none or one out of range: "70000"
  // gives 5432 too, and a text without a port shares its key with one that says 5432.
  int port = 5432;
  if (!target.port.empty()) {
    int64_t value = 0;
    if (ParseLeadingInt(target.port, value) && value > 0 && value < 65536)
      port = static_cast<int>(value);
  }
  return {CredentialAccount("postgresql", target.host, port, target.user, target.dbname),
          target.host};
}

DatabaseLocation ResultsDatabaseLocation(const SettingsFile& settings, CredentialStore* store) {
  DatabaseLocation where;
  where.sqlite_file = settings.Read(settings::kDatabaseFile);
  where.conninfo = settings.Read(settings::kDatabaseConnection);
  // Seconds in the settings file; a day at most, so the milliseconds fit.
  const auto ms = [&settings](const IntSetting& key) {
    // A negative setting becomes 0, which the PostgreSQL server takes as no limit; 90000 seconds
    // become 86400, so 86400000 ms.
    return std::clamp(settings.Read(key), 0, 86400) * 1000;
  };
  where.limits.lock_timeout_ms = ms(settings::kDatabaseLockTimeout);
  where.limits.statement_timeout_ms = ms(settings::kDatabaseStatementTimeout);
  // A SQLite file takes no password, so the credential store is not opened for one.
  if (where.conninfo.empty()) return where;
  // Keeps the default store alive until the lookup below is done; a store handed in stays the
  // caller's.
  std::unique_ptr<CredentialStore> own;
  if (!store) {
    own = std::make_unique<FileCredentialStore>(FileCredentialStore::DefaultPath());
    store = own.get();
  }
  // No password found is no error: it stays empty, ConnectPostgres then passes none, and one in
  // the connection text still applies.
  if (auto password =
          store->FindAccount(kDatabasePasswordSetting, DatabaseCredentialKey(where.conninfo)))
    where.password = *password;
  return where;
}

// Answers false in every case, so a step can be written as `step || Fail(why)` and its result
// returned directly.
bool ResultsDatabase::Fail(std::string why) {
  error_ = std::move(why);
  return false;
}

// Makes whichever of the two tables is not there, in one transaction, and leaves an existing one
// as it is. The column lists come from the same kHeaderColumns and kPeakColumns that the inserts
// walk through, so a column added there is asked for in older tables as well.
bool CreateResultsTables(SqlEngine& db, std::string* error) {
  const auto columns = [&db](auto begin, auto end) {
    std::string sql;
    // Each piece starts with a comma because the lists always follow at least one fixed column.
    for (auto c = begin; c != end; ++c)
      sql += ", " + QuoteIdentifier(c->name) + " " + std::string(db.TypeName(c->kind));
    return sql;
  };
  const std::string text(db.TypeName(SqlKind::Text));
  const std::string integer(db.TypeName(SqlKind::Integer));
  const std::string chromatogram = "CREATE TABLE IF NOT EXISTS " +
                                   QuoteIdentifier(kChromatogramTable) + " (" +
                                   QuoteIdentifier(kIdColumn) + " " + integer + " PRIMARY KEY, " +
                                   QuoteIdentifier(kSourceColumn) + " " + text +
                                   columns(kHeaderColumns.begin(), kHeaderColumns.end()) + ")";
  const std::string peak = "CREATE TABLE IF NOT EXISTS " + QuoteIdentifier(kPeakTable) + " (" +
                           QuoteIdentifier(kRunIdColumn) + " " + integer + " NOT NULL" +
                           columns(kPeakColumns.begin(), kPeakColumns.end()) + ")";
  const std::string index =
      "CREATE INDEX IF NOT EXISTS " + QuoteIdentifier("Peak Chromatogram ID") + " ON " +
      QuoteIdentifier(kPeakTable) + " (" + QuoteIdentifier(kRunIdColumn) + ")";
  // Tables are looked for in any case, as imports find them; IF NOT EXISTS
  // covers a second `db init` that makes them at the same moment.
  bool ok = db.BeginHolding("");
  if (ok && !db.FindTable(kChromatogramTable)) ok = db.Execute(chromatogram, {});
  // The index belongs to making the Peak table; a table found already there gets none. It serves
  // the lookup of peaks by run ID, as in the count that Runs makes.
  if (ok && !db.FindTable(kPeakTable)) ok = db.Execute(peak, {}) && db.Execute(index, {});
  if (ok) ok = db.Execute("COMMIT", {});
  if (ok) return true;
  // Copied before the ROLLBACK, which could put its own failure in place of the reason.
  if (error) *error = db.error();
  db.Execute("ROLLBACK", {});
  return false;
}

bool ResultsDatabase::CreateTables() {
  return CreateResultsTables(*engine_, &error_);
}

// Fills `table` with the name as the engine writes it in SQL and with its present columns; Require
// and ColumnOf work from these, so a table must be opened before either is used.
bool ResultsDatabase::OpenTable(std::string_view name, Table& table) {
  const auto sql = engine_->FindTable(name);
  if (!sql) {
    // FindTable answers nullopt both for a table that is not there and for a query that failed, so
    // an engine error goes ahead of "not found".
    const std::string why = engine_->error();
    return Fail(why.empty() ? Message(msg::kTableMissing, {name}) : why);
  }
  table.sql = *sql;
  return engine_->Columns(table.sql, table.columns) || Fail(engine_->error());
}

// Gives the column's name as the table spells it, or an empty string when there is none. The
// spelling matters because quoted names are matched with regard to case by PostgreSQL: "id" found
// for "ID" must be quoted as "id".
std::string ResultsDatabase::ColumnOf(const Table& table, std::string_view column) {
  for (const std::string& c : table.columns)
    if (EqualsNoCase(c, column)) return c;
  return {};
}

// Puts the quoted column name in `sql`, or fails with a message that names the column and table
// asked for.
bool ResultsDatabase::Require(const Table& table, std::string_view table_name,
                              std::string_view column, std::string& sql) {
  const std::string name = ColumnOf(table, column);
  if (name.empty()) return Fail(Message(msg::kColumnMissing, {column, table_name}));
  sql = QuoteIdentifier(name);
  return true;
}

// MAX(ID) + 1, 1 for an empty table, and 1 again past the highest ID the
// rule allows. Starting again at 1 must not give a run the ID of one that is
// still there, so then the lowest free ID is taken.
bool ResultsDatabase::NewRunId(const Table& chromatogram, int64_t& id) {
  std::string id_sql;
  if (!Require(chromatogram, kChromatogramTable, kIdColumn, id_sql)) return false;
  std::vector<SqlRow> rows;
  if (!engine_->Execute("SELECT MAX(" + id_sql + ") FROM " + chromatogram.sql, {}, &rows))
    return Fail(engine_->error());
  int64_t max = 0;
  // MAX over an empty table is one row holding NULL, which ParseId refuses, so the first run gets
  // 1. With a highest ID of 41 the next is 42, even when lower ones are free.
  id = !rows.empty() && ParseId(rows[0][0], max) ? max + 1 : 1;
  if (id >= 0 && id <= kMaxRunId) return true;
  id = 1;
  rows.clear();
  // Takes 1 when it is free, else one more than the lowest ID whose successor is not in use. With
  // 1, 2, 4 and kMaxRunId taken, 2 is the lowest such ID, so the answer is 3. Looking only below
  // kMaxRunId keeps the answer within the limit.
  const std::string free_sql = "SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM " + chromatogram.sql +
                               " WHERE " + id_sql + " = 1) THEN 1 ELSE (SELECT MIN(a." + id_sql +
                               ") + 1 FROM " + chromatogram.sql + " a WHERE a." + id_sql +
                               " >= 1 AND a." + id_sql + " < " + std::to_string(kMaxRunId) +
                               " AND NOT EXISTS (SELECT 1 FROM " + chromatogram.sql +
                               " b WHERE b." + id_sql + " = a." + id_sql + " + 1)) END";
  if (!engine_->Execute(free_sql, {}, &rows)) return Fail(engine_->error());
  // With no gap left MIN is NULL, ParseId fails, and the import ends with "No free run ID".
  if (rows.empty() || !ParseId(rows[0][0], id) || id < 1 || id > kMaxRunId)
    return Fail(Message(msg::kNoFreeRunId));
  return true;
}

// Writes the Chromatogram row. Every header column must be in the table: a missing one fails the
// import instead of dropping its value.
bool ResultsDatabase::InsertRun(const Table& chromatogram, const ResultsRows& rows,
                                const std::string& source, int64_t id) {
  std::string names;
  std::string marks;
  std::vector<SqlValue> values;
  // Names, marks and values grow together, so the mark's number is the position of its value: the
  // third column added gets the third placeholder.
  const auto add = [&](std::string_view column, SqlValue value) {
    std::string sql;
    if (!Require(chromatogram, kChromatogramTable, column, sql)) return false;
    names += (names.empty() ? "" : ", ") + sql;
    values.push_back(std::move(value));
    marks += (marks.empty() ? "" : ", ") + engine_->Placeholder(static_cast<int>(values.size()));
    return true;
  };
  if (!add(kIdColumn, id)) return false;
  // Invalid UTF-8 is repaired before the cut, since the limit is counted in UTF-16 units and needs
  // well-formed text.
  if (!add(kSourceColumn, std::string(CutToUtf16Units(SanitizeUtf8(source), kResultsTextLimit))))
    return false;
  for (size_t i = 0; i < kHeaderColumnCount; ++i)
    if (!add(kHeaderColumns[i].name, rows.header[i])) return false;
  return engine_->Execute(
             "INSERT INTO " + chromatogram.sql + " (" + names + ") VALUES (" + marks + ")",
             values) ||
         Fail(engine_->error());
}

// Builds one INSERT for the columns this table has and runs it once per peak. A run without peaks
// adds no rows and still succeeds, but the required columns are checked all the same.
bool ResultsDatabase::InsertPeaks(const Table& peak, const ResultsRows& rows, int64_t id) {
  // The columns this table has, checked every time it is opened: the
  // optional ones only when they are there.
  std::string names;
  std::string marks;
  // The indices of the peak columns that are in the statement, in its order; the values of a line
  // are picked by them, so a skipped column shifts nothing.
  std::vector<size_t> bound;
  std::string sql;
  if (!Require(peak, kPeakTable, kRunIdColumn, sql)) return false;
  names = sql;
  marks = engine_->Placeholder(1);
  for (size_t k = 0; k < kPeakColumnCount; ++k) {
    const ResultsColumn& column = kPeakColumns[k];
    if (column.optional && ColumnOf(peak, column.name).empty()) continue;
    if (!Require(peak, kPeakTable, column.name, sql)) return false;
    names += ", " + sql;
    bound.push_back(k);
    // One more than the count, because placeholder 1 is the run ID: the first peak column gets 2.
    marks += ", " + engine_->Placeholder(static_cast<int>(bound.size() + 1));
  }
  const std::string insert = "INSERT INTO " + peak.sql + " (" + names + ") VALUES (" + marks + ")";
  std::vector<SqlValue> values;
  for (const auto& line : rows.peaks) {
    // Drops the last peak's values and starts again with the run ID for placeholder 1.
    values.assign(1, id);
    for (size_t k : bound) values.push_back(line[k]);
    if (!engine_->Execute(insert, values)) return Fail(engine_->error());
  }
  return true;
}

// Writes one run in a transaction. `id_out` is set only after the COMMIT, so a failed import does
// not hand out an ID.
bool ResultsDatabase::ImportRows(const ResultsRows& rows, const std::string& source,
                                 int64_t* id_out) {
  Table chromatogram;
  Table peak;
  if (!OpenTable(kChromatogramTable, chromatogram) || !OpenTable(kPeakTable, peak)) return false;
  // Must come before NewRunId: on PostgreSQL the lock keeps a second import out until the COMMIT,
  // so two cannot read the same MAX and take the same ID.
  if (!engine_->BeginHolding(chromatogram.sql)) return Fail(engine_->error());
  int64_t id = 0;
  const bool ok = NewRunId(chromatogram, id) && InsertRun(chromatogram, rows, source, id) &&
                  InsertPeaks(peak, rows, id) &&
                  (engine_->Execute("COMMIT", {}) || Fail(engine_->error()));
  if (!ok) {
    // The reason is already in error_, out of reach of what the engine reports for the ROLLBACK.
    engine_->Execute("ROLLBACK", {});
    return false;
  }
  if (id_out) *id_out = id;
  return true;
}

// The status tells whose fault it was: Refused and FileNotOpened concern the file and come before
// the database is touched, Failed means the file was read in full but the database did not take
// it.
ImportStatus ResultsDatabase::ImportResultsFile(const std::string& path, const std::string& source,
                                                int64_t* id) {
  RegisterResultsDatabaseTexts();
  ResultsRows rows;
  int error = 0;
  ResultsProblem problem;
  switch (ReadResultsRows(path, rows, &error, &problem)) {
    case ResultsReadStatus::Read:
      break;
    case ResultsReadStatus::NotResults:
      Fail(Message(msg::kResultsRefused,
                   {path, static_cast<int64_t>(problem.line), SanitizeUtf8(problem.what)}));
      return ImportStatus::Refused;
    case ResultsReadStatus::NotOpened:
      Fail(Message(msg::kResultsNotOpened, {path, FileErrorText(error)}));
      return ImportStatus::FileNotOpened;
    case ResultsReadStatus::TooLarge:
      Fail(Message(msg::kFileTooLarge, {path}));
      return ImportStatus::Refused;
  }
  if (ImportRows(rows, source, id)) return ImportStatus::Imported;
  // Wraps the reason ImportRows left, so the user sees the file's name and the cause together.
  error_ = Message(msg::kResultsNotImported, {path, error_});
  return ImportStatus::Failed;
}

// Lists the runs by ascending ID. `runs` is emptied only once the query has succeeded, so a
// failure leaves the caller's list as it was.
bool ResultsDatabase::Runs(std::vector<RunSummary>& runs) {
  Table chromatogram;
  Table peak;
  if (!OpenTable(kChromatogramTable, chromatogram) || !OpenTable(kPeakTable, peak)) return false;
  std::string id, source, data_file, sample, date, run_id;
  if (!Require(chromatogram, kChromatogramTable, kIdColumn, id) ||
      !Require(chromatogram, kChromatogramTable, kSourceColumn, source) ||
      !Require(chromatogram, kChromatogramTable, "Data File", data_file) ||
      !Require(chromatogram, kChromatogramTable, "Sample", sample) ||
      !Require(chromatogram, kChromatogramTable, "Analysis Date", date) ||
      !Require(peak, kPeakTable, kRunIdColumn, run_id))
    return false;
  std::vector<SqlRow> rows;
  // Counting the peaks in a subquery keeps runs that have none, with a count of 0; a plain join
  // would drop them. The loop below reads the columns by position, so both must change together.
  const std::string sql = "SELECT c." + id + ", c." + source + ", c." + data_file + ", c." +
                          sample + ", c." + date + ", (SELECT COUNT(*) FROM " + peak.sql +
                          " p WHERE p." + run_id + " = c." + id + ") FROM " + chromatogram.sql +
                          " c ORDER BY c." + id;
  if (!engine_->Execute(sql, {}, &rows)) return Fail(engine_->error());
  runs.clear();
  for (const SqlRow& row : rows) {
    RunSummary& run = runs.emplace_back();
    ParseId(row[0], run.id);
    run.source = row[1].value_or("");
    run.data_file = row[2].value_or("");
    run.sample = row[3].value_or("");
    run.analysis_date = row[4].value_or("");
    ParseId(row[5], run.peaks);
  }
  return true;
}

// A connection text wins over the SQLite file. Only the SQLite branch passes on a way to make the
// tables; on a server without them the connection opens, and the first import fails with "Table
// Chromatogram not found".
std::unique_ptr<ResultsDatabase> OpenResultsDatabase(const DatabaseLocation& where,
                                                     std::string* error) {
  RegisterResultsDatabaseTexts();
  std::string why;
  std::unique_ptr<SqlEngine> engine;
  if (!where.conninfo.empty()) {
    engine = ConnectPostgres(where.conninfo, where.password, &why, where.limits);
  } else {
    const auto create = [&why](SqlEngine& db) { return CreateResultsTables(db, &why); };
    if (CreateSqlite(where.sqlite_file, create, &why))
      engine = OpenSqlite(where.sqlite_file, kSqliteBusyMs, &why);
  }
  if (!engine) {
    if (error) *error = Message(msg::kDatabaseNotOpened, {where.Name(), why});
    return nullptr;
  }
  return std::make_unique<ResultsDatabase>(std::move(engine));
}

void CloseResultsDatabase(std::unique_ptr<ResultsDatabase>& db) {
  db.reset();
}

// Opens, imports one file and closes again, so a connection lasts for a single file. False covers
// a database that could not be opened as well as a file that was not imported, with the reason in
// `error` when it is given.
bool ImportIntoResultsDatabase(const SettingsFile& settings, const std::string& results_path,
                               const std::string& source, std::string* error,
                               CredentialStore* store) {
  std::unique_ptr<ResultsDatabase> db =
      OpenResultsDatabase(ResultsDatabaseLocation(settings, store), error);
  if (!db) return false;
  const bool ok = db->ImportResultsFile(results_path, source) == ImportStatus::Imported;
  // Taken before the close, since the text belongs to the database object.
  if (!ok && error) *error = db->error();
  CloseResultsDatabase(db);
  return ok;
}

}  // namespace corv
