#pragma once
// What every subcommand works in: the six channels, a headless host that
// echoes notices to standard error, and the chromatogram file context with
// the higher layers' hooks wired in.

#include <iosfwd>
#include <memory>
#include <string>

#include "core/Channel.h"
#include "core/ChromatogramFile.h"
#include "platform/HeadlessHost.h"

namespace corv::cli {

class CliSession {
 public:
  explicit CliSession(std::ostream& err);

  HeadlessHost& host() { return host_; }
  ChannelTable& channels() { return channels_; }
  ChromatogramContext& chromatograms() { return chromatograms_; }

  // True when `path` names a text chromatogram (.ASC, any case).
  static bool IsTextChromatogramName(const std::string& path);

  // Loads `path` into channel `channel`, expecting the variant its extension
  // names. False (the host has shown why) when it could not be read.
  bool LoadChromatogram(int channel, const std::string& path);

 private:
  HeadlessHost host_;
  ChannelTable channels_;
  ChromatogramContext chromatograms_;
};

}  // namespace corv::cli
