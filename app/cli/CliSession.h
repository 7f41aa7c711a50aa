#pragma once
// What every subcommand works in: the six channels, a headless host that
// echoes notices to standard error, the settings file, and the chromatogram
// and integration contexts with the layers above them wired in.

#include <iosfwd>
#include <memory>
#include <string>

#include "core/Channel.h"
#include "core/ChromatogramFile.h"
#include "delivery/UserLogins.h"
#include "integration/IntegrationContext.h"
#include "method/SettingsFile.h"
#include "platform/HeadlessHost.h"
#include "quant/CalibrationContext.h"
#include "quant/CalibrationFile.h"
#include "quant/ComponentResultsPass.h"
#include "quant/QuantContext.h"
#include "station/StationSources.h"

namespace corv {
struct ControlFileContext;
}

namespace corv::cli {

class CliSession {
 public:
  // `settings_file` empty: MELDRIX.INI beside the program. The process's
  // user logs in when the installation has a permissions file (CliLogin.h):
  // throws LoginRefused when the file keeps the user out.
  CliSession(std::ostream& err, const std::string& settings_file);

  HeadlessHost& host() { return host_; }
  ChannelTable& channels() { return channels_; }
  ChromatogramContext& chromatograms() { return chromatograms_; }
  IntegrationContext& integration() { return integration_; }
  SettingsFile& settings() { return settings_; }
  const UserLogins& logins() const { return logins_; }
  // Identification and quantitation over the session's channels.
  const QuantContext& quant() const { return quant_; }

  // True when `path` names a text chromatogram (.ASC, any case).
  static bool IsTextChromatogramName(const std::string& path);

  // Loads `path` into channel `channel`, expecting the variant its extension
  // names. False (the host has shown why) when it could not be read.
  bool LoadChromatogram(int channel, const std::string& path);

  // Reads the component file `path` into the channel's table, with each
  // row's calibration file (in the component file's folder) read and its
  // curve fitted, so that amounts come from the curves. Returns the rows
  // read; false in `ok` when the component file itself could not be read
  // (the host has shown why).
  int ReadComponents(Channel& channel, const std::string& path, bool* ok = nullptr);

  // Makes a control-file load read the per-channel component files through
  // ReadComponents (a file that did not open, or whose first row is bad,
  // counts as not read). `ctx` and this session must outlive its loads.
  void InstallComponentReader(ControlFileContext& ctx);

  // The results columns computed outside quantitation (program values, the
  // datalogger conversion).
  const MeasureSources* sources() const { return &sources_; }

  // Recalibration and QC posting over the session's channels.
  const CalibrationContext& calibration() const { return calibration_; }

 private:
  HeadlessHost host_;
  SettingsFile settings_;
  ChannelTable channels_;
  IntegrationContext integration_;
  ChromatogramContext chromatograms_;
  QuantContext quant_{&channels_, nullptr};
  ComponentResultsPass results_{quant_};
  CalibrationContext calibration_{quant_, host_, &settings_, {}, '.', {}};
  CalibrationFileHooks calibration_hooks_ = MakeCalibrationFileHooks(calibration_);
  StationSources sources_;
  UserLogins logins_;
};

}  // namespace corv::cli
