#pragma once
// The command-line tool works under the permissions file as the program does
// with [Authorization] UseWindows: the process's login name is the user, no
// password is asked, and an unknown user (or a permissions file that cannot
// be trusted) ends the command.

#include <stdexcept>
#include <string>

namespace corv {
class Host;
class SettingsFile;
class Station;
class UserLogins;
}  // namespace corv

namespace corv::cli {

// Thrown when the permissions file keeps the process's user out; the host
// has shown why. The command ends with status 1.
struct LoginRefused : std::runtime_error {
  LoginRefused();
};

// Logs the process's user into `logins` (the permissions file beside
// `settings`). Throws LoginRefused.
void LogInProcessUser(UserLogins& logins, const SettingsFile& settings, Host& host);

// The same for a station; the channels then carry the user as operator.
void LogInProcessUser(Station& station);

}  // namespace corv::cli
