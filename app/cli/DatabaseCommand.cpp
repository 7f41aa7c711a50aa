// db: the results database from scripts. init makes the tables, import
// loads results files, runs lists what is there, password files the
// server's password in the user's credential store. The database is the
// installation's ([Database] in the settings file), or the PostgreSQL
// server that --postgres names.

#include <iostream>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/CliCommand.h"
#include "app/cli/CliLogin.h"
#include "app/cli/RecordJson.h"
#include "core/FileIO.h"
#include "core/Messages.h"
#include "delivery/DeliveryFolder.h"
#include "delivery/PendingImports.h"
#include "delivery/ResultsDatabase.h"
#include "delivery/UserLogins.h"
#include "method/CredentialStore.h"
#include "method/SettingsFile.h"
#include "method/SettingsKeys.h"
#include "platform/HeadlessHost.h"

namespace corv::cli {

namespace {

// Runs the db actions on one results database: making its tables, importing files, listing runs
// and filing the server's password. RunDatabase picks the action, which checks its arguments and
// then calls Location to enter the installation, log the user in and work out which database is
// meant. Except for the password action, Open then connects, and a null result ends the action
// with status 1. Import also keeps the installation's list of pending files in step with what it
// has loaded.
DatabaseLocation Location(const CliArgs& args, std::ostream& err,
                          std::string* settings_path = nullptr) {
  // Comes first because the settings file, the permissions file and the database location all
  // follow from this path.
  const std::string path = EnterInstallation(args);
  if (settings_path) *settings_path = path;
  const SettingsFile settings(path);
  // The database takes every run's results: it is the installation's, and
  // its permissions file says who may touch it.
  HeadlessHost host(&err);
  host.set_unattended(true);
  UserLogins logins;
  // Throws LoginRefused when the user is kept out, so no action gets as far as opening the
  // database. The login serves only as this gate; the object ends with the function.
  LogInProcessUser(logins, settings, host);
  DatabaseLocation where = ResultsDatabaseLocation(settings);
  // --postgres replaces the connection and its password together, so a password belonging to the
  // settings file's server is not used for another one. The lookup key is derived from the
  // connection text, as it is in Password, and an unfiled password becomes an empty string.
  if (const auto conninfo = args.Option("postgres")) {
    FileCredentialStore store(FileCredentialStore::DefaultPath());
    where.conninfo = *conninfo;
    where.password =
        store.FindAccount(kDatabasePasswordSetting, DatabaseCredentialKey(*conninfo)).value_or("");
  }
  return where;
}

// Returns null after printing the reason, so callers only test the pointer. The caller owns the
// connection.
std::unique_ptr<ResultsDatabase> Open(const DatabaseLocation& where, std::ostream& err) {
  std::string error;
  auto db = OpenResultsDatabase(where, &error);
  if (!db) err << "corvantile-cli db: " << error << "\n";
  return db;
}

int Init(const CliArgs& args, std::ostream& out, std::ostream& err) {
  // The action's own name is positional 0, so a size of 1 means nothing followed it.
  if (args.positional.size() != 1) throw UsageError{"init takes no files"};
  const DatabaseLocation where = Location(args, err);
  auto db = Open(where, err);
  if (!db) return 1;
  if (!db->CreateTables()) {
    err << "corvantile-cli db: " << db->error() << "\n";
    return 1;
  }
  if (args.json)
    out << JsonText(nlohmann::ordered_json{{"database", where.Name()}, {"ready", true}}) << "\n";
  else
    out << Message(msg::kTablesReady, {where.Name()}) << "\n";
  return 0;
}

// One file's line: its run, or why it was not imported.
bool ImportOne(ResultsDatabase& db, const std::string& path, const std::string& source, bool json,
               nlohmann::ordered_json& doc, std::ostream& out, std::ostream& err) {
  // Filled in by the import and used only when the status is Imported; any other status counts as
  // a failure.
  int64_t id = 0;
  if (db.ImportResultsFile(path, source, &id) == ImportStatus::Imported) {
    if (json)
      doc.push_back({{"file", path}, {"id", id}});
    else
      out << Message(msg::kImportedAsRun, {std::string_view(path), id}) << "\n";
    return true;
  }
  // In JSON mode the error goes both to standard error and into the document, so every file tried
  // has an entry there.
  err << "corvantile-cli db: " << db.error() << "\n";
  if (json) doc.push_back({{"file", path}, {"error", db.error()}});
  return false;
}

// Loads either the files named or, with --pending, those on the installation's list. The argument
// checks come before Location, so a wrong command line causes no login and no connection. One
// failed file does not stop the others, but it makes the status 1.
int Import(const CliArgs& args, std::ostream& out, std::ostream& err) {
  // --pending: the received files that a receive pass could not load.
  const bool pending = args.HasFlag("pending");
  const auto source = args.Option("source");
  if (pending && (args.positional.size() > 1 || source))
    throw UsageError{"import --pending takes no files and no --source"};
  if (!pending && args.positional.size() < 2) throw UsageError{"expected results files"};
  if (!pending && !source) throw UsageError{"import needs --source"};
  std::string settings_path;
  const DatabaseLocation where = Location(args, err, &settings_path);
  // Built from the settings path that Location resolved, so the list is the installation's even
  // when --postgres names another server.
  const std::string list = DeliveryFile(settings_path, std::string(kPendingImportsFileName));
  auto db = Open(where, err);
  if (!db) return 1;
  // Both branches collect into this one array, which is printed once at the end, also after
  // failures, so the output stays a single JSON document.
  nlohmann::ordered_json doc = nlohmann::ordered_json::array();
  bool all = true;
  if (pending) {
    // Called by RetryPendingImports with a file and its source. The result is returned to it and
    // also folded into all, after the import has run, so an earlier failure never skips a later
    // file.
    const auto import = [&](const std::string& path, const std::string& from) {
      const bool imported = ImportOne(*db, path, from, args.json, doc, out, err);
      all = all && imported;
      return imported;
    };
    std::string notice;
    // A count above zero or a notice makes the command fail even if every call of import
    // succeeded.
    if (RetryPendingImports(list, import, &notice) > 0 || !notice.empty()) {
      all = false;
      err << "corvantile-cli db: " << notice << "\n";
    }
  } else {
    // Starts at 1 to pass over the word "import". With a.RES failing and b.RES loading, b.RES is
    // still imported and taken off the pending list, and the status is 1.
    for (size_t i = 1; i < args.positional.size(); ++i) {
      const std::string& path = args.positional[i];
      if (!ImportOne(*db, path, *source, args.json, doc, out, err))
        all = false;
      else  // loaded now, so no later pass loads it again
        RemovePendingImport(list, path);
    }
  }
  if (args.json) out << JsonText(doc) << "\n";
  return all ? 0 : 1;
}

// An empty database is no error: it gives an empty JSON array, or the heading line alone, with
// status 0.
int Runs(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 1) throw UsageError{"runs takes no files"};
  auto db = Open(Location(args, err), err);
  if (!db) return 1;
  std::vector<RunSummary> runs;
  if (!db->Runs(runs)) {
    err << "corvantile-cli db: " << db->error() << "\n";
    return 1;
  }
  if (args.json) {
    nlohmann::ordered_json doc = nlohmann::ordered_json::array();
    for (const RunSummary& r : runs)
      doc.push_back({{"id", r.id},
                     {"source", r.source},
                     {"data_file", r.data_file},
                     {"sample", r.sample},
                     {"analysis_date", r.analysis_date},
                     {"peaks", r.peaks}});
    out << JsonText(doc) << "\n";
    return 0;
  }
  out << "ID\tSource\tData file\tSample\tAnalysis date\tPeaks\n";
  for (const RunSummary& r : runs)
    out << r.id << '\t' << r.source << '\t' << r.data_file << '\t' << r.sample << '\t'
        << r.analysis_date << '\t' << r.peaks << "\n";
  return 0;
}

// Files the password without connecting to the server, so a mistyped one is not noticed here.
int Password(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 1) throw UsageError{"password takes no files"};
  const DatabaseLocation where = Location(args, err);
  // A location without a connection text has no server password to file. Testing this before
  // ReadSecretLine avoids asking for a password that could not be kept.
  if (where.conninfo.empty())
    throw UsageError{"password needs --postgres or [Database] Connection"};
  const std::string secret = ReadSecretLine(err);
  FileCredentialStore store(FileCredentialStore::DefaultPath());
  // The account must come from DatabaseCredentialKey, as in Location's lookup, or a later command
  // with the same connection would not find the password.
  if (!store.Store({{std::string(kDatabasePasswordSetting),
                     DatabaseCredentialKey(where.conninfo).account, secret}})) {
    err << "corvantile-cli db: "
        << Message(msg::kPasswordNotFiled, {store.location(), store.problem()}) << "\n";
    return 1;
  }
  // An empty line is stored like any other entry but reported as a removal.
  out << Message(secret.empty() ? msg::kPasswordRemoved : msg::kPasswordFiled, {where.Name()})
      << "\n";
  return 0;
}

}  // namespace

int RunDatabase(const CliArgs& args, std::ostream& out, std::ostream& err) {
  // Scripts of a Chinese session read Chinese messages, as the report does.
  SetLanguage(LanguageFromEnvironment());
  // Done before any action runs, because Init, ImportOne and Password print through Message.
  RegisterResultsDatabaseTexts();
  // Without an action the name stays empty, matches nothing below and ends in the UsageError,
  // which Main shows with the db usage.
  const std::string what = args.positional.empty() ? std::string() : args.positional[0];
  if (what == "init") return Init(args, out, err);
  if (what == "import") return Import(args, out, err);
  if (what == "runs") return Runs(args, out, err);
  if (what == "password") return Password(args, out, err);
  throw UsageError{"expected init, import, runs or password"};
}

}  // namespace corv::cli
