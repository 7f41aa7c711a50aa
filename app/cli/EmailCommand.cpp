// email test: the settings dialog's "Send test email" without a display, on
// an installation's method (its settings file and default control file,
// passwords from the credential store), so an unattended station can check
// its mail account from a script.

#include <ostream>

#include "app/cli/CliCommand.h"
#include "app/cli/UnattendedStation.h"
#include "core/FileIO.h"
#include "core/Messages.h"
#include "delivery/EmailSession.h"
#include "delivery/EmailSettings.h"
#include "delivery/EmailTexts.h"
#include "method/ControlFile.h"
#include "method/CredentialStore.h"
#include "method/SettingsKeys.h"
#include "platform/Clock.h"
#include "platform/HeadlessHost.h"
#include "station/Station.h"

namespace corv::cli {

int RunEmail(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.empty() || args.positional[0] != "test")
    throw UsageError{"expected: email test [CONTROLFILE] [--dir INSTALLATION]"};
  if (args.positional.size() > 2) throw UsageError{"expected at most one control file"};
  const std::string settings_path = EnterInstallation(args);
  const std::string control =
      args.positional.size() > 1 ? args.positional[1] : std::string(kDefaultControlFile);
  if (!FileExists(control)) {
    err << "corvantile-cli email: control file " << control << " not found\n";
    return 1;
  }
  UnattendedStation unattended(settings_path, err, "email");
  Station& station = unattended.station();
  if (!station.LoadMethod(control, true)) {
    err << "corvantile-cli email: control file " << control << " could not be read\n";
    return 1;
  }
  EmailSession& session = station.email();
  if (!SendTestEmail(session, MailSettingsOf(station.method().overall, &station.settings()))) {
    err << "corvantile-cli email: " << Message(msg::kEmailFailed, {session.last_error()}) << "\n";
    return 1;
  }
  out << LookupString(email_text::kSentSuccessfully) << "\n";
  return 0;
}

}  // namespace corv::cli
