/*
 * Prepares an unattended station on the settings file the arguments lead to and puts one
 * chromatogram into one of its channels. The constructor logs in the process user, and Open then
 * sets the integration parameters, from a control file or from the defaults, before it reads the
 * chromatogram, because the load already integrates with them.
 */
#include "app/cli/FileStation.h"

#include "app/cli/CliLogin.h"
#include "app/cli/DefaultIntegration.h"

#include "core/ChromatogramFile.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "method/SettingsLocation.h"

namespace corv::cli {

int ChannelOption(const CliArgs& args) {
  const auto text = args.Option("channel");
  if (!text) return 0;
  int64_t channel = 0;
  size_t pos = 0;
  // The number must fill the whole text: "3" becomes index 2, while "3x", "0" and "7" are refused.
  if (!ScanInt(*text, pos, channel) || pos != text->size() || channel < 1 ||
      channel > kChannelCount)
    throw UsageError{"--channel takes 1 to 6"};
  return static_cast<int>(channel) - 1;
}

namespace {

std::string SettingsPathOf(const CliArgs& args) {
  return args.settings_file.empty() ? ResolveSettingsPath({}, ExecutableDirectory())
                                    : args.settings_file;
}

}  // namespace

FileStation::FileStation(const CliArgs& args, std::ostream& err)
    : err_(err),
      host_(&err),
      station_(host_, clock_,
               StationOptions{.settings_path = SettingsPathOf(args),
                              .program_dir = ExecutableDirectory(),
                              .serial_outputs = false}) {
  host_.set_unattended(true);
  LogInProcessUser(station_);
}

bool FileStation::Open(std::string_view command, const std::optional<std::string>& method,
                       int channel, const std::string& file) {
  // Set before LoadMethod, so that the control file's own folder is in place when the load runs.
  if (method) station_.method_context().channel_files_dir = ControlFileFolder(*method);
  if (method && !station_.LoadMethod(*method, true)) {
    err_ << "corvantile-cli " << command << ": control file " << *method << " could not be read\n";
    return false;
  }
  // Only without a method, since the defaults would overwrite the integration parameters just
  // loaded. The index is zero-based and not checked here.
  if (!method) UseDefaultIntegration(station_.channels()[channel]);
  if (ReadChromatogram(station_.chromatograms(), channel, file) != kChromRead) {
    err_ << "corvantile-cli " << command << ": cannot read " << file << "\n";
    return false;
  }
  return true;
}

}  // namespace corv::cli
