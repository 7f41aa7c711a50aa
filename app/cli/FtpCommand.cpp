// ftp: the FTP work a central collector or a field station runs from a
// timer without the desktop program: one receive pass over the site, or
// one resend of the send queue, with the installation's settings file and
// default control file (channel 1 holds the FTP settings).

#include <nlohmann/json.hpp>
#include <ostream>

#include "app/cli/CliCommand.h"
#include "app/cli/RecordJson.h"
#include "app/cli/UnattendedStation.h"
#include "core/FileIO.h"
#include "core/Paths.h"
#include "delivery/FtpQueue.h"
#include "method/ControlFile.h"
#include "method/CredentialStore.h"
#include "method/SettingsKeys.h"
#include "method/SettingsLocation.h"
#include "platform/Clock.h"
#include "platform/HeadlessHost.h"
#include "station/InstallationLock.h"
#include "station/Station.h"

namespace corv::cli {

int RunFtp(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 1 ||
      (args.positional[0] != "receive" && args.positional[0] != "resend"))
    throw UsageError{"expected receive or resend"};
  const bool receive = args.positional[0] == "receive";
  const std::string settings_path = EnterInstallation(args);
  const std::string control = args.Option("method").value_or(std::string(kDefaultControlFile));

  // A resend from a system timer while the program runs on the
  // installation would send what the program's own timer sends, and two
  // receive passes would fetch and import the same files.
  InstallationLock lock;
  if (std::string why; !lock.Acquire(FolderPart(settings_path), why)) {
    err << "corvantile-cli ftp " << args.positional[0] << ": " << why << "\n";
    return 1;
  }

  UnattendedStation unattended(settings_path, err, "ftp");
  Station& station = unattended.station();
  if (!station.LoadMethod(control, true)) {
    err << "corvantile-cli ftp: control file " << control << " could not be read\n";
    return 1;
  }
  FtpDelivery& ftp = station.ftp();
  if (receive)
    ftp.ReceivePass();
  else
    ftp.SendQueued();
  const bool failed = !unattended.host().CallsOf(HostCallKind::Notice).empty();
  const int waiting = FtpQueueCount(ftp.queue_path());
  if (args.json) {
    nlohmann::ordered_json doc{{"command", args.positional[0]},
                               {"ok", !failed},
                               {"queue_file", ftp.queue_path()},
                               {"waiting", waiting}};
    if (receive) doc["receive_folder"] = ftp.ReceiveFolder();
    out << JsonText(doc) << "\n";
  } else {
    if (receive) out << "receive folder: " << ftp.ReceiveFolder() << "\n";
    out << waiting << " files waiting in " << ftp.queue_path() << "\n";
  }
  return failed ? 1 : 0;
}

}  // namespace corv::cli
