// permissions: the administrator's side of user logins. "hash" turns a
// password read from standard input into the password field of a user line
// (typed without echo at a terminal); "check" reads an installation's
// permissions file as the program would and lists its users with their
// denied lists (never their passwords).

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/cli/CliCommand.h"
#include "app/cli/RecordJson.h"
#include "core/Text.h"
#include "delivery/PasswordHash.h"
#include "delivery/PermissionsFile.h"
#include "method/SettingsFile.h"
#include "method/SettingsKeys.h"
#include "method/SettingsLocation.h"
#include "platform/HeadlessHost.h"

namespace corv::cli {

namespace {

// Turns the terminal's echo off for as long as it lives.
class NoEcho {
 public:
  NoEcho() {
    if (::isatty(STDIN_FILENO) == 0 || ::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
  }
  ~NoEcho() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }
  NoEcho(const NoEcho&) = delete;
  NoEcho& operator=(const NoEcho&) = delete;
  bool active() const { return active_; }

 private:
  termios saved_{};
  bool active_ = false;
};

int Hash(std::ostream& out, std::ostream& err) {
  std::string password;
  {
    NoEcho quiet;
    if (quiet.active()) err << "Password: " << std::flush;
    std::getline(std::cin, password);
    if (quiet.active()) err << "\n";
  }
  password = std::string(TrimLineEnd(password));
  if (password.empty()) throw UsageError{"no password on standard input"};
  // The login dialog takes no more than this: a longer one could never be typed.
  if (Utf16Length(password) > kUserNameMax)
    throw UsageError{"a password has at most " + std::to_string(kUserNameMax) + " characters"};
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

int Check(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (const auto dir = args.Option("dir"); dir && ::chdir(dir->c_str()) != 0)
    throw UsageError{"cannot enter installation directory " + *dir};
  std::string settings_path = args.settings_file;
  if (settings_path.empty())
    settings_path = args.Option("dir") ? std::string(settings::kFileName)
                                       : ResolveSettingsPath({}, ExecutableDirectory());
  const SettingsFile settings(settings_path);
  HeadlessHost host(&err);
  host.set_unattended(true);
  const std::string path = PermissionsFilePath(settings_path);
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

}  // namespace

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
