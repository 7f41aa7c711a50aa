#pragma once
// A station of the installation holding one chromatogram file, for the
// commands that read a file and show, draw or print it.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "app/cli/CliCommand.h"
#include "platform/Clock.h"
#include "platform/HeadlessHost.h"
#include "station/Station.h"

namespace corv::cli {

// --channel N (1..6) as a channel index; 0 without the option.
int ChannelOption(const CliArgs& args);

class FileStation {
 public:
  // Unattended, on the settings file the arguments name (or the installation's).
  FileStation(const CliArgs& args, std::ostream& err);
  Station& station() { return station_; }
  // Loads `method` when given (without one the channel integrates with the
  // defaults of UseDefaultIntegration), then reads `file` into `channel`;
  // false after saying why, as "corvantile-cli COMMAND: ...".
  bool Open(std::string_view command, const std::optional<std::string>& method, int channel,
            const std::string& file);

 private:
  std::ostream& err_;
  HeadlessHost host_;
  SteadyClock clock_;
  Station station_;
};

}  // namespace corv::cli
