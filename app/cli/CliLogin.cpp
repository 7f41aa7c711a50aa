/*
 * Logs in the user the process runs as, either on bare logins or through a station, and turns a
 * refusal into a LoginRefused exception, so a caller that continues has been admitted.
 */
#include "app/cli/CliLogin.h"

#include "delivery/UserLogins.h"
#include "method/SettingsFile.h"
#include "station/Station.h"

namespace corv::cli {

LoginRefused::LoginRefused()
    : std::runtime_error("the permissions file does not let user '" + ProcessLoginName() +
                         "' work on this installation") {}

void LogInProcessUser(UserLogins& logins, const SettingsFile& settings, Host& host) {
  if (!logins.Login({.settings = &settings,
                     .settings_path = settings.path(),
                     .process_user = ProcessLoginName(),
                     .always_process_user = true},
                    host))
    throw LoginRefused();
}

void LogInProcessUser(Station& station) {
  if (!station.LogIn({}, true)) throw LoginRefused();
  // Happens only after a successful login; without logins in force the channels stay untouched.
  if (station.logins().logins_in_force()) station.ResetChannels();
}

}  // namespace corv::cli
