// The embedded engine: a SQLite file.

#include <sqlite3.h>
#include <unistd.h>

#include <sys/stat.h>
#include <cerrno>

#include <cstdlib>
#include <cstring>

#include "core/FileIO.h"
#include "core/Paths.h"
#include "delivery/SqlEngine.h"

namespace corv {

namespace {

// Owns the connection it is given and closes it at the end of its life. FindTable, Columns and
// BeginHolding go through Execute, which clears error_ and then calls Run; an error text is set by
// Failed.
class SqliteEngine : public SqlEngine {
 public:
  explicit SqliteEngine(sqlite3* db) : db_(db) {}
  ~SqliteEngine() override { sqlite3_close_v2(db_); }

  bool Run(std::string_view sql, std::span<const SqlValue> params,
           std::vector<SqlRow>* rows) override {
    // The length goes along because a string_view need not end in a zero byte. With no tail
    // pointer given, only the first statement of the text runs.
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK)
      return Failed();
    // A failed Bind skips Step, and the statement is finalized either way. Failed has copied the
    // error text by then, so finalizing cannot change it.
    const bool ok = Bind(stmt, params) && Step(stmt, rows);
    sqlite3_finalize(stmt);
    return ok;
  }

  // The number is the position Bind uses, i + 1, so params[0] goes to ?1 and a statement may name
  // the same value twice.
  std::string Placeholder(int n) const override { return "?" + std::to_string(n); }

  std::string_view TypeName(SqlKind kind) const override {
    switch (kind) {
      case SqlKind::Integer:
        return "INTEGER";
      case SqlKind::Real:
        return "REAL";
      case SqlKind::Text:
        break;
    }
    return "TEXT";
  }

  // Views count as tables here. NOCASE folds ASCII letters only, and the answer is the name as
  // stored, quoted, not as asked for.
  std::optional<std::string> FindTable(std::string_view name) override {
    std::vector<SqlRow> rows;
    const SqlValue params[] = {std::string(name)};
    if (!Execute("SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') AND "
                 "name = ?1 COLLATE NOCASE",
                 params, &rows) ||
        rows.empty() || !rows[0][0])
      return std::nullopt;
    return QuoteIdentifier(*rows[0][0]);
  }

  bool Columns(const std::string& table_sql, std::vector<std::string>& names) override {
    std::vector<SqlRow> rows;
    if (!Execute("PRAGMA table_info(" + table_sql + ")", {}, &rows)) return false;
    names.clear();
    for (const SqlRow& row : rows)
      if (row.size() > 1 && row[1]) names.push_back(*row[1]);
    return true;
  }

  // IMMEDIATE takes the write lock now and not at the first write, so the wait for another writer,
  // up to the busy timeout, happens here.
  bool BeginHolding(const std::string&) override {
    // The write lock covers the whole file, so the table is held with it.
    return Execute("BEGIN IMMEDIATE", {});
  }

 private:
  bool Failed() {
    error_ = sqlite3_errmsg(db_);
    return false;
  }

  // Positions count from 1. A monostate falls through to NULL, as does a placeholder without a
  // value; a value too many is an error. SQLITE_TRANSIENT makes SQLite copy the text, so params
  // need not outlive the call.
  bool Bind(sqlite3_stmt* stmt, std::span<const SqlValue> params) {
    for (size_t i = 0; i < params.size(); ++i) {
      const int at = static_cast<int>(i + 1);
      const SqlValue& v = params[i];
      int rc = SQLITE_OK;
      if (const auto* n = std::get_if<int64_t>(&v))
        rc = sqlite3_bind_int64(stmt, at, *n);
      else if (const auto* d = std::get_if<double>(&v))
        rc = sqlite3_bind_double(stmt, at, *d);
      else if (const auto* s = std::get_if<std::string>(&v))
        rc = sqlite3_bind_text(stmt, at, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
      else
        rc = sqlite3_bind_null(stmt, at);
      if (rc != SQLITE_OK) return Failed();
    }
    return true;
  }

  // Runs the statement to its end even when nobody wants the rows. Rows are appended to what the
  // vector already holds, and those read before an error stay in it.
  bool Step(sqlite3_stmt* stmt, std::vector<SqlRow>* rows) {
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) return true;
      if (rc != SQLITE_ROW) return Failed();
      if (!rows) continue;
      SqlRow& row = rows->emplace_back();
      const int n = sqlite3_column_count(stmt);
      for (int c = 0; c < n; ++c) {
        // Text comes before its byte count, because asking for the text may convert the value and
        // change its length. A null pointer stands for NULL.
        const unsigned char* text = sqlite3_column_text(stmt, c);
        if (text)
          row.emplace_back(std::string(reinterpret_cast<const char*>(text),
                                       static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
        else
          row.emplace_back(std::nullopt);
      }
    }
  }

  sqlite3* db_;
};

std::unique_ptr<SqlEngine> Open(const std::string& path, int flags, int busy_ms,
                                std::string* error) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still gives a handle, which holds the message and must be closed; it
    // is null only when memory ran out, and closing null does nothing.
    if (error) *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, busy_ms);
  sqlite3_extended_result_codes(db, 1);
  return std::make_unique<SqliteEngine>(db);
}

// Read without umask(), which would change it for every thread meanwhile.
mode_t ProcessUmask() {
  // The value is octal, hence base 8: "Umask: 0027" gives 027. When the file or the line cannot be
  // read, the usual 022 is taken.
  InputFile status;
  std::string line;
  if (status.Open("/proc/self/status", true))
    while (status.ReadLine(line, 256))
      if (line.rfind("Umask:", 0) == 0)
        return static_cast<mode_t>(std::strtol(line.c_str() + 6, nullptr, 8));
  return 022;
}

}  // namespace

std::unique_ptr<SqlEngine> OpenSqlite(const std::string& path, int busy_ms, std::string* error) {
  // Only an existing file: a misspelt name must not leave an empty database.
  if (!FileExists(path)) {
    if (error) *error = FileErrorText(ENOENT);
    return nullptr;
  }
  // Without the CREATE flag SQLite makes no file either, should it vanish after the check above.
  return Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, busy_ms, error);
}

bool CreateSqlite(const std::string& path, const std::function<bool(SqlEngine&)>& create,
                  std::string* error) {
  if (FileExists(path)) return true;
  // The temporary file sits in the target's own folder because link() cannot cross file systems.
  // mkstemp writes the final name into temp.
  std::string temp = JoinPath(FolderPart(path), ".corvantile-db-XXXXXX");
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    if (error) *error = FileErrorText(errno);
    return false;
  }
  // A new file gets the permissions any other new file would, not mkstemp's.
  ::fchmod(fd, 0666 & ~ProcessUmask());
  ::close(fd);
  bool ok = false;
  {
    // The empty file counts as an empty database, so no CREATE flag is needed. The inner scope
    // closes the connection before the file is linked under its real name.
    std::unique_ptr<SqlEngine> db =
        Open(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, 0, error);
    ok = db && create(*db);
  }
  // link() never replaces: a database another process made first stays.
  if (ok && ::link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) {
    if (error) *error = FileErrorText(errno);
    ok = false;
  }
  ::unlink(temp.c_str());
  return ok;
}

}  // namespace corv
