#pragma once
// User logins: who is working, and which dialogs are closed to them. When
// the installation has a permissions file (PermissionsFile.h) the program
// logs a user in at start-up and ends when that fails; without the file
// there is no login and every dialog is open.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "delivery/PermissionsFile.h"

namespace corv {

class Host;
class SettingsFile;

// What the login dialog gave: both texts empty when it was cancelled.
struct LoginEntry {
  std::string user_name;
  std::string password;
};

struct LoginInputs {
  // The settings file; the permissions file lives beside it and its
  // [Authorization] UseWindows says whether the process's user logs in.
  const SettingsFile* settings = nullptr;
  std::string settings_path;
  // The login name of the process (ProcessLoginName unless a test sets it).
  std::string process_user;
  // Asks for the user name and password (each at most 99 characters).
  // Unset: the dialog cannot be shown, as when it is cancelled.
  std::function<LoginEntry()> ask;
  // The process's user logs in whatever UseWindows says (the command-line
  // tool, which has no dialog to ask with).
  bool always_process_user = false;
};

class UserLogins {
 public:
  // Reads the permissions file and logs a user in. False ends the program:
  // an unknown user or a wrong password ("Unrecognized user", "Incorrect
  // password"; which of the two was wrong is never told otherwise), or a
  // permissions file that cannot be trusted or read.
  bool Login(const LoginInputs& inputs, Host& host);

  bool logins_in_force() const { return in_force_; }
  // The current user's name, or "" when nobody is logged in.
  std::string current_user_name() const;
  // True when logins are not in force or the current user's denied list
  // does not hold `key`. Without a current user, nothing is allowed.
  bool dialog_allowed(std::string_view key) const;
  // Empties the list and forgets the current user (nothing is then allowed
  // while logins are in force).
  void free_users();

  const std::vector<PermittedUser>& users() const { return users_; }

 private:
  bool in_force_ = false;
  std::vector<PermittedUser> users_;
  std::optional<size_t> current_;
};

// The login name of the process's effective user from the user database
// (the environment is not asked: anyone can set it), cut to 99 characters;
// "" when the database does not know the user.
std::string ProcessLoginName();

}  // namespace corv
