// permissions: the administrator's side of user logins. "hash" turns a
// password read from standard input into the password field of a user line
// (typed without echo at a terminal); "check" reads an installation's
// permissions file as the program would and lists its users with their
// denied lists (never their passwords). passwd adds or changes one user's
// line with a hashed password.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/cli/CliCommand.h"
#include "app/cli/RecordJson.h"
#include "core/FileIO.h"
#include "core/Paths.h"
#include "core/TaggedFile.h"
#include "core/Text.h"
#include "delivery/PasswordHash.h"
#include "delivery/PermissionsFile.h"
#include "method/SettingsFile.h"
#include "method/SettingsKeys.h"
#include "method/SettingsLocation.h"
#include "platform/HeadlessHost.h"

namespace corv::cli {

namespace {

// One line of standard input, without echo at a terminal; at a terminal the
// password is asked twice so that a typing error cannot lock a user out.
std::string ReadPassword(std::ostream& err) {
  std::string password = ReadSecretLine(err);
  if (::isatty(STDIN_FILENO) != 0 && ReadSecretLine(err, "Again: ") != password)
    throw UsageError{"the two passwords differ"};
  if (password.empty()) throw UsageError{"no password on standard input"};
  // The login dialog takes no more than this: a longer one could never be typed.
  if (Utf16Length(password) > kUserNameMax)
    throw UsageError{"a password has at most " + std::to_string(kUserNameMax) + " characters"};
  return password;
}

int Hash(std::ostream& out, std::ostream& err) {
  const std::string password = ReadPassword(err);
  const std::optional<std::string> field = HashPassword(password);
  if (!field) {
    err << "corvantile-cli permissions: no random salt could be had\n";
    return 1;
  }
  out << *field << "\n";
  return 0;
}

const char* StatusName(PermissionsStatus status) {
  switch (status) {
    case PermissionsStatus::kMissing:
      return "missing";
    case PermissionsStatus::kUnreadable:
      return "unreadable";
    case PermissionsStatus::kUnsafe:
      return "unsafe";
    case PermissionsStatus::kWrongType:
      return "wrong type";
    case PermissionsStatus::kRead:
      break;
  }
  return "read";
}

void PrintText(const std::string& path, const PermissionsFile& file, bool use_windows,
               std::ostream& out) {
  out << "file: " << path << "\nstatus: " << StatusName(file.status) << "\n";
  if (!file.problem.empty()) out << "problem: " << file.problem << "\n";
  if (file.status != PermissionsStatus::kRead) return;
  out << "login: " << (use_windows ? "login name of the process" : "user name and password")
      << "\n";
  for (const PermittedUser& u : file.users)
    out << u.name << "\t" << (IsPasswordHash(u.password) ? "hashed" : "plain") << "\t" << u.denied
        << "\n";
}

nlohmann::ordered_json Json(const std::string& path, const PermissionsFile& file,
                            bool use_windows) {
  nlohmann::ordered_json users = nlohmann::ordered_json::array();
  for (const PermittedUser& u : file.users)
    users.push_back({{"name", u.name},
                     {"password", IsPasswordHash(u.password) ? "hashed" : "plain"},
                     {"denied", u.denied}});
  return {{"file", path},
          {"status", StatusName(file.status)},
          {"problem", file.problem},
          {"use_windows", use_windows},
          {"users", users}};
}

// The settings file of the installation the command names (--dir, --settings
// or the one beside the program); --dir also becomes the current folder.
std::string InstallationSettings(const CliArgs& args) {
  const std::string path = EnterInstallation(args);
  // Without either, the installation is the program's own.
  if (args.settings_file.empty() && !args.Option("dir"))
    return ResolveSettingsPath({}, ExecutableDirectory());
  return path;
}

int Check(const CliArgs& args, std::ostream& out, std::ostream& err) {
  const std::string settings_path = InstallationSettings(args);
  const SettingsFile settings(settings_path);
  HeadlessHost host(&err);
  host.set_unattended(true);
  const std::string path = PermissionsFilePath(settings_path, &settings);
  const PermissionsFile file = ReadPermissionsFile(path, host);
  const bool use_windows = settings.Read(settings::kAuthorizationUseWindows) == 1;
  if (args.json)
    out << JsonText(Json(path, file, use_windows)) << "\n";
  else
    PrintText(path, file, use_windows, out);
  const bool usable =
      file.status == PermissionsStatus::kRead || file.status == PermissionsStatus::kMissing;
  return usable ? 0 : 1;
}

// A user line holds the name up to its first comma and the denied list up
// to its first blank: texts that would end either early are refused.
void CheckUserFields(const std::string& name, const std::string& denied) {
  const auto has_control = [](const std::string& text) {
    return std::any_of(text.begin(), text.end(), IsControlChar);
  };
  if (name.empty() || name.find(',') != std::string::npos || has_control(name))
    throw UsageError{"a user name must not be empty or hold a comma or a control character"};
  if (Utf16Length(name) > kUserNameMax)
    throw UsageError{"a user name has at most " + std::to_string(kUserNameMax) + " characters"};
  if (denied.find_first_of(" \t") != std::string::npos || has_control(denied))
    throw UsageError{"the denied dialog keys must not hold blanks (separate them with ';')"};
  if (Utf16Length(denied) > kDeniedListMax)
    throw UsageError{"the denied list has at most " + std::to_string(kDeniedListMax) +
                     " characters"};
}

std::string UserLine(const PermittedUser& u) {
  return u.name + "," + u.password + "," + u.denied;
}

// Whether the file at `path` is its TYPE line and exactly these user lines
// (byte-order mark, CR and empty lines at the end aside).
bool HoldsOnlyItsUsers(const std::string& path, const std::vector<PermittedUser>& users) {
  InputFile in;
  if (!in.Open(path, false)) return false;
  std::string text(static_cast<size_t>(std::max<int64_t>(in.Size(), 0)), '\0');
  text.resize(in.Read(text.data(), text.size()));
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::erase(text, '\r');
  while (!text.empty() && text.back() == '\n') text.pop_back();
  std::vector<std::string> lines;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() != users.size() + 1 || lines[0] != "<TYPE>=" + std::string(kPermissionsFileType))
    return false;
  for (size_t i = 0; i < users.size(); ++i) {
    const PermittedUser& u = users[i];
    const std::string& line = lines[i + 1];
    if (line != UserLine(u) && !(u.denied.empty() && line == u.name + "," + u.password))
      return false;
  }
  return true;
}

int Passwd(const CliArgs& args, std::ostream& out, std::ostream& err) {
  const std::string name = args.positional[0];
  const std::optional<std::string> deny = args.Option("deny");
  CheckUserFields(name, deny.value_or(""));
  std::string path;
  if (const auto file = args.Option("file")) {
    if (args.Option("dir")) throw UsageError{"--file and --dir exclude each other"};
    path = *file;
  } else {
    const std::string settings_path = InstallationSettings(args);
    const SettingsFile settings(settings_path);
    path = PermissionsFilePath(settings_path, &settings);
  }
  HeadlessHost host(&err);
  host.set_unattended(true);
  PermissionsFile file = ReadPermissionsFile(path, host);
  if (file.status != PermissionsStatus::kRead && file.status != PermissionsStatus::kMissing) {
    err << "corvantile-cli passwd: " << path << ": "
        << (file.problem.empty() ? std::string("not a permissions file") : file.problem) << "\n";
    return 1;
  }
  // The file is written again from its user list: anything the list does
  // not hold (further tags, lines after its end, text after a blank) would
  // be lost without a word.
  if (file.status == PermissionsStatus::kRead && !HoldsOnlyItsUsers(path, file.users)) {
    err << "corvantile-cli passwd: " << path
        << " holds lines or text beyond its user list, which passwd would not keep; "
           "change it by hand\n";
    return 1;
  }
  const std::string password = ReadPassword(err);
  const std::optional<std::string> field = HashPassword(password);
  if (!field) {
    err << "corvantile-cli passwd: no random salt could be had\n";
    return 1;
  }
  // Names are matched as the login matches them, without regard to case.
  PermittedUser* user = nullptr;
  for (PermittedUser& u : file.users)
    if (EqualsNoCase(u.name, name)) {
      user = &u;
      break;
    }
  const bool added = user == nullptr;
  if (added) user = &file.users.emplace_back(PermittedUser{name, {}, {}});
  user->password = *field;
  if (deny) user->denied = *deny;
  // The reader refuses a longer line, and with it the whole file.
  if (Utf16Length(UserLine(*user)) > kUserLineMax) {
    err << "corvantile-cli passwd: the line of " << user->name << " would be longer than "
        << kUserLineMax << " characters, more than the file may hold\n";
    return 1;
  }
  OutputFile output;
  if (!output.Open(ToNativePath(path), "wt")) {
    ReportWriteError(host, output.error(), path);
    return 1;
  }
  TaggedWriter writer(output, path, false, host);
  bool ok = writer.WriteType(kPermissionsFileType);
  for (auto u = file.users.begin(); ok && u != file.users.end(); ++u)
    ok = writer.WriteBody(UserLine(*u) + "\n");
  if (!ok || !writer.Commit()) return 1;
  // A file others may write is refused at login, whatever the umask made it.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    ::chmod(path.c_str(), st.st_mode & 07755 & ~static_cast<mode_t>(S_IWGRP | S_IWOTH));
  out << (added ? "added " : "changed ") << user->name << " in " << path << "\n";
  return 0;
}

}  // namespace

int RunPasswd(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 1) throw UsageError{"expected USER"};
  return Passwd(args, out, err);
}

int RunPermissions(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 1) throw UsageError{"expected hash or check"};
  if (args.positional[0] == "hash") {
    if (args.Option("dir")) throw UsageError{"hash takes no --dir"};
    return Hash(out, err);
  }
  if (args.positional[0] == "check") return Check(args, out, err);
  throw UsageError{"expected hash or check, not " + args.positional[0]};
}

}  // namespace corv::cli
