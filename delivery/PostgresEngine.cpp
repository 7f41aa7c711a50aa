// The server engine: PostgreSQL through libpq.

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "core/NumberText.h"
#include "core/Text.h"
#include "delivery/SqlEngine.h"

namespace corv {

namespace {

// libpq's messages end with a line break; ours do not. The server's text
// is shown with its control characters visible.
std::string MessageText(const char* text) {
  std::string out = text ? text : "";
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return VisibleControlChars(out);
}

// Values travel as text and the server converts them to the column's type.
std::optional<std::string> ParamText(const SqlValue& v) {
  if (const auto* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
  if (const auto* d = std::get_if<double>(&v)) {
    if (!std::isfinite(*d))
      return std::string(std::isnan(*d) ? "NaN" : *d > 0 ? "Infinity" : "-Infinity");
    // Not printf: the user's locale (the desktop program takes it) would
    // write a decimal comma, which the server refuses.
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, *d);
    return std::string(text, ec == std::errc() ? end : text);
  }
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return std::nullopt;
}

class PostgresEngine : public SqlEngine {
 public:
  explicit PostgresEngine(PGconn* conn) : conn_(conn) {}
  ~PostgresEngine() override { PQfinish(conn_); }

  bool Run(std::string_view sql, std::span<const SqlValue> params,
           std::vector<SqlRow>* rows) override {
    std::vector<std::optional<std::string>> texts;
    texts.reserve(params.size());
    for (const SqlValue& v : params) texts.push_back(ParamText(v));
    std::vector<const char*> values;
    for (const auto& t : texts) values.push_back(t ? t->c_str() : nullptr);
    const std::string statement(sql);
    PGresult* result = PQexecParams(conn_, statement.c_str(), static_cast<int>(values.size()),
                                    nullptr, values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok) error_ = MessageText(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
    if (ok && rows) Collect(result, *rows);
    PQclear(result);
    return ok;
  }

  std::string Placeholder(int n) const override { return "$" + std::to_string(n); }

  std::string_view TypeName(SqlKind kind) const override {
    switch (kind) {
      case SqlKind::Integer:
        return "integer";
      case SqlKind::Real:
        return "double precision";
      case SqlKind::Text:
        break;
    }
    return "varchar(255)";
  }

  std::optional<std::string> FindTable(std::string_view name) override {
    // A table made with a quoted name and one folded to lower case are both
    // found; the exact spelling wins when both are there.
    std::vector<SqlRow> rows;
    const SqlValue params[] = {std::string(name)};
    if (!Execute("SELECT c.oid::regclass::text FROM pg_class c "
                 "WHERE c.relkind IN ('r', 'p', 'v') AND lower(c.relname) = lower($1) "
                 "AND pg_table_is_visible(c.oid) ORDER BY (c.relname = $1) DESC LIMIT 1",
                 params, &rows) ||
        rows.empty() || !rows[0][0])
      return std::nullopt;
    return *rows[0][0];
  }

  bool Columns(const std::string& table_sql, std::vector<std::string>& names) override {
    std::vector<SqlRow> rows;
    const SqlValue params[] = {table_sql};
    if (!Execute("SELECT attname FROM pg_attribute WHERE attrelid = $1::regclass "
                 "AND attnum > 0 AND NOT attisdropped ORDER BY attnum",
                 params, &rows))
      return false;
    names.clear();
    for (const SqlRow& row : rows)
      if (row[0]) names.push_back(*row[0]);
    return true;
  }

  bool BeginHolding(const std::string& table_sql) override {
    if (!Execute("BEGIN", {})) return false;
    if (table_sql.empty()) return true;
    // Conflicts with itself and every write, not with readers.
    if (Execute("LOCK TABLE " + table_sql + " IN SHARE ROW EXCLUSIVE MODE", {})) return true;
    const std::string why = error_;
    Execute("ROLLBACK", {});
    error_ = why;
    return false;
  }

 private:
  static void Collect(PGresult* result, std::vector<SqlRow>& rows) {
    const int n = PQntuples(result);
    const int columns = PQnfields(result);
    for (int r = 0; r < n; ++r) {
      SqlRow& row = rows.emplace_back();
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(result, r, c))
          row.emplace_back(std::nullopt);
        else
          row.emplace_back(std::string(PQgetvalue(result, r, c),
                                       static_cast<size_t>(PQgetlength(result, r, c))));
      }
    }
  }

  PGconn* conn_;
};

}  // namespace

PostgresTarget ParsePostgresTarget(const std::string& conninfo) {
  PostgresTarget target;
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
  PQfreemem(error);
  if (!options) return target;
  for (const PQconninfoOption* o = options; o->keyword; ++o) {
    if (!o->val) continue;
    if (std::string_view(o->keyword) == "host") target.host = o->val;
    if (std::string_view(o->keyword) == "dbname") target.dbname = o->val;
    if (std::string_view(o->keyword) == "user") target.user = o->val;
    if (std::string_view(o->keyword) == "port") target.port = o->val;
  }
  PQconninfoFree(options);
  return target;
}

std::unique_ptr<SqlEngine> ConnectPostgres(const std::string& conninfo, const std::string& password,
                                           std::string* error, const PostgresLimits& limits) {
  // Later keywords win over what the connection text says: a time limit
  // when it names none, and always UTF-8 texts.
  std::vector<const char*> keys = {"connect_timeout", "dbname", "client_encoding"};
  std::vector<const char*> values = {"10", conninfo.c_str(), "UTF8"};
  if (!password.empty()) {
    keys.push_back("password");
    values.push_back(password.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 1);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    if (error) *error = conn ? MessageText(PQerrorMessage(conn)) : "out of memory";
    PQfinish(conn);
    return nullptr;
  }
  // "already exists, skipping" and the like are no news to a user.
  PQsetNoticeProcessor(
      conn, [](void*, const char*) {}, nullptr);
  auto engine = std::make_unique<PostgresEngine>(conn);
  // Set on the session, not in the connection text: a conninfo that brings
  // its own "options" keeps them.
  const auto limit = [](int ms) { return std::to_string(std::max(ms, 0)); };
  if (!engine->Execute("SET lock_timeout = " + limit(limits.lock_timeout_ms), {}) ||
      !engine->Execute("SET statement_timeout = " + limit(limits.statement_timeout_ms), {})) {
    if (error) *error = engine->error();
    return nullptr;
  }
  return engine;
}

}  // namespace corv
