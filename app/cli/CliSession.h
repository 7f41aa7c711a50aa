#pragma once
// What every subcommand works in: the six channels, a headless host that
// echoes notices to standard error, the settings file, and the chromatogram
// and integration contexts with the layers above them wired in.

#include <iosfwd>
#include <memory>
#include <string>

#include "core/Channel.h"
#include "core/ChromatogramFile.h"
#include "integration/IntegrationContext.h"
#include "method/SettingsFile.h"
#include "platform/HeadlessHost.h"
#include "quant/ComponentResultsPass.h"
#include "quant/QuantContext.h"

namespace corv::cli {

class CliSession {
 public:
  // `settings_file` empty: MELDRIX.INI beside the program.
  CliSession(std::ostream& err, const std::string& settings_file);

  HeadlessHost& host() { return host_; }
  ChannelTable& channels() { return channels_; }
  ChromatogramContext& chromatograms() { return chromatograms_; }
  IntegrationContext& integration() { return integration_; }
  SettingsFile& settings() { return settings_; }
  // Identification and quantitation over the session's channels.
  const QuantContext& quant() const { return quant_; }

  // True when `path` names a text chromatogram (.ASC, any case).
  static bool IsTextChromatogramName(const std::string& path);

  // Loads `path` into channel `channel`, expecting the variant its extension
  // names. False (the host has shown why) when it could not be read.
  bool LoadChromatogram(int channel, const std::string& path);

 private:
  HeadlessHost host_;
  SettingsFile settings_;
  ChannelTable channels_;
  IntegrationContext integration_;
  ChromatogramContext chromatograms_;
  QuantContext quant_{&channels_, nullptr};
  ComponentResultsPass results_{quant_};
};

}  // namespace corv::cli
