#pragma once
// The little the results database needs from a relational engine: run a
// statement with bound values, find a table and its columns without regard
// to case, and start a transaction that holds a table against a concurrent
// writer. SQLite and PostgreSQL implement it; everything else about the
// tables is written once, in ResultsDatabase.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "delivery/ResultsRows.h"

namespace corv {

// One result row: NULL is nullopt, everything else its text.
using SqlRow = std::vector<std::optional<std::string>>;

class SqlEngine {
 public:
  virtual ~SqlEngine() = default;

  // Runs `sql` with `params` bound to its placeholders (see Placeholder);
  // the rows it returns go to `rows` when given. False on an engine error,
  // which error() then tells.
  bool Execute(std::string_view sql, std::span<const SqlValue> params = {},
               std::vector<SqlRow>* rows = nullptr) {
    error_.clear();
    return Run(sql, params, rows);
  }

  // The text of the n-th (1-based) placeholder in a statement.
  virtual std::string Placeholder(int n) const = 0;

  // The column type a created table uses for `kind`.
  virtual std::string_view TypeName(SqlKind kind) const = 0;

  // How a statement names the table called `name` in any case, or nothing
  // when there is none.
  virtual std::optional<std::string> FindTable(std::string_view name) = 0;

  // The column names of the table named `table_sql` (as FindTable gives it).
  virtual bool Columns(const std::string& table_sql, std::vector<std::string>& names) = 0;

  // Begins a transaction during which no other connection can write to
  // `table_sql` and this one will be able to; readers may go on. An empty
  // `table_sql` holds no table but still begins as a writer.
  virtual bool BeginHolding(const std::string& table_sql) = 0;

  const std::string& error() const { return error_; }

 protected:
  virtual bool Run(std::string_view sql, std::span<const SqlValue> params,
                   std::vector<SqlRow>* rows) = 0;

  std::string error_;
};

// `name` as an SQL identifier: in double quotes, inner quotes doubled.
std::string QuoteIdentifier(std::string_view name);

// Opens the SQLite database at `path`, which must exist; waits up to
// `busy_ms` for another writer. Nothing, with `error` set, when it fails.
std::unique_ptr<SqlEngine> OpenSqlite(const std::string& path, int busy_ms, std::string* error);

// Creates a new SQLite database at `path` whose tables `create` makes,
// unless a file is there already (then nothing changes and the answer is
// true). The file appears whole: it is made under a temporary name and
// linked into place, so no other process sees it without its tables.
bool CreateSqlite(const std::string& path, const std::function<bool(SqlEngine&)>& create,
                  std::string* error);

// How long one statement of a server session may wait for a lock and run
// at most, in milliseconds (0: no limit). Another session idle in its
// transaction must not hold an import for ever.
struct PostgresLimits {
  int lock_timeout_ms = 10000;
  int statement_timeout_ms = 60000;
};

// Connects to PostgreSQL with the libpq connection text `conninfo`; a
// non-empty `password` takes the place of any in it. The session gets
// `limits` before it is handed out.
std::unique_ptr<SqlEngine> ConnectPostgres(const std::string& conninfo, const std::string& password,
                                           std::string* error, const PostgresLimits& limits = {});

// The host and database name a connection text names (empty for the
// defaults), for messages and the credential store; nothing else of it.
struct PostgresTarget {
  std::string host;
  std::string dbname;
  std::string user;
  std::string port;
};
PostgresTarget ParsePostgresTarget(const std::string& conninfo);

}  // namespace corv
