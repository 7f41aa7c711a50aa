#include "app/cli/CliSession.h"

#include "app/cli/CliLogin.h"

#include "core/Text.h"
#include "integration/BaselineValues.h"
#include "integration/PeakResults.h"
#include "integration/Reintegrate.h"
#include "method/ControlFile.h"
#include "method/SettingsKeys.h"
#include "method/SettingsLocation.h"
#include "method/UserProfile.h"
#include "quant/ComponentFile.h"
#include "station/Station.h"

namespace corv::cli {

namespace {

std::string SettingsPath(const std::string& given) {
  if (!given.empty()) return given;
  return ResolveSettingsPath({}, ExecutableDirectory());
}

}  // namespace

CliSession::CliSession(std::ostream& err, const std::string& settings_file)
    : host_(&err),
      settings_(SettingsPath(settings_file)),
      chromatograms_{channels_, host_, ChromatogramOptions{}, ChromatogramHooks{}} {
  // The tool answers every question itself.
  host_.set_unattended(true);
  // A settings write that fails (a full disk, a read-only folder) is said once.
  settings_.set_host(&host_);

  integration_.results = &results_;
  WireChromatograms(chromatograms_, integration_, settings_, &calibration_hooks_,
                    ExecutableDirectory());
  calibration_.decimal_point = UserDecimalSeparator()[0];

  LogInProcessUser(logins_, settings_, host_);
  if (logins_.logins_in_force()) {
    // The user is the operator: files read keep it.
    channels_.Reset(logins_.current_user_name());
    chromatograms_.options.user_logged_in = true;
  }
}

bool CliSession::IsTextChromatogramName(const std::string& path) {
  // The length test comes first because size() - 4 would wrap round on a shorter name. "run.asc"
  // has seven characters, so the last four start at 3 and match.
  return path.size() >= 4 && EqualsNoCase(std::string_view(path).substr(path.size() - 4), ".ASC");
}

bool CliSession::LoadChromatogram(int channel, const std::string& path) {
  // The option stays in the shared context after the load, so a later write has to set it again
  // for its own file name.
  chromatograms_.options.ascii = IsTextChromatogramName(path);
  return ReadChromatogram(chromatograms_, channel, path) == kChromRead;
}

int CliSession::ReadComponents(Channel& channel, const std::string& path, bool* ok) {
  return ReadComponentsWithCurves(host_, calibration_hooks_, channel, path, ok);
}

void CliSession::InstallComponentReader(ControlFileContext& ctx) {
  ctx.hooks.read_components = [this, &method = ctx.method](Channel& c, const std::string& path) {
    // Looked up at each read through the captured reference, so it follows the method's current
    // data path and not the one at installation.
    calibration_.default_dir = method.overall.data_file_path.str();
    // A readable file with no rows counts as read through ok, and a file that fails after some
    // rows counts through the row count.
    bool ok = false;
    // Rows read before a bad line stay, as they do in the program.
    return ReadComponents(c, path, &ok) > 0 || ok;
  };
}

}  // namespace corv::cli
