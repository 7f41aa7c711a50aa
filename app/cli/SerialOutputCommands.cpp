// wits: the WITS record a stored chromatogram's results make, as post-run
// processing sends it, shown or sent again on the method's WITS port (a
// receiver that was down gets the run it missed).
// autosampler: a script's wire form, shown or sent on a COM port (the line
// to the autosampler checked without a method or a run).

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/CliCommand.h"
#include "app/cli/FileStation.h"
#include "app/cli/RecordJson.h"
#include "automation/AutosamplerLink.h"
#include "automation/WitsOutput.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/TextEscapes.h"
#include "integration/PeakResults.h"
#include "method/ControlFile.h"
#include "method/SettingsFile.h"
#include "method/SettingsLocation.h"
#include "platform/HeadlessHost.h"
#include "station/Station.h"

namespace corv::cli {

namespace {

std::string WithoutLineEnd(const std::string& line) {
  return line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0
             ? line.substr(0, line.size() - 2)
             : line;
}

int PortOption(const CliArgs& args) {
  const auto text = args.Option("port");
  if (!text) return 0;
  int64_t port = 0;
  size_t pos = 0;
  if (!ScanInt(*text, pos, port) || pos != text->size() || port < 1 || port > 9999)
    throw UsageError{"--port takes a COM number from 1 to 9999"};
  return static_cast<int>(port);
}

void PrintLines(const std::vector<std::string>& lines, bool json, nlohmann::ordered_json doc,
                std::ostream& out) {
  if (json) {
    doc["lines"] = nlohmann::ordered_json::array();
    for (const std::string& line : lines) doc["lines"].push_back(WithoutLineEnd(line));
    out << JsonText(doc) << "\n";
    return;
  }
  for (const std::string& line : lines) out << WithoutLineEnd(line) << "\n";
}

}  // namespace

int RunWits(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 1) throw UsageError{"expected one chromatogram file"};
  const auto method = args.Option("method");
  if (!method) throw UsageError{"--method CON is required"};
  const int channel = ChannelOption(args);
  FileStation files(args, err);
  if (!files.Open("wits", method, channel, args.positional[0])) return 1;
  Station& station = files.station();
  BuildPeakResults(station.channels(), channel, station.integration());
  const std::vector<std::string> lines = WitsResultLines(station.results(), channel);
  bool sent = false;
  if (args.HasFlag("send")) {
    WitsOutput& wits = station.wits();
    if (station.method().overall.wits_port <= 0) {
      err << "corvantile-cli wits: the method has no WITS PORT\n";
      return 1;
    }
    if (!wits.EnsureWitsPort()) return 1;
    wits.SendWitsResults(channel);
    // A failed write closes the port.
    sent = wits.is_open();
    wits.CloseWitsPort();
    if (!sent) return 1;
  }
  nlohmann::ordered_json doc{{"channel", channel + 1}};
  if (args.HasFlag("send")) doc["sent"] = sent;
  PrintLines(lines, args.json, std::move(doc), out);
  return 0;
}

int RunAutosampler(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 1) throw UsageError{"expected one script"};
  const int port = PortOption(args);
  // Written as event files write scripts: "\n" between lines.
  const std::string wire = AutosamplerWireForm(UnescapeNewlines(args.positional[0]));
  bool sent = false;
  if (port > 0) {
    const SettingsFile settings(args.settings_file.empty()
                                    ? ResolveSettingsPath({}, ExecutableDirectory())
                                    : args.settings_file);
    HeadlessHost host(&err);
    host.set_unattended(true);
    ControlFile method;
    method.overall.autosampler_port = port;
    AutosamplerLink link(method, settings, host);
    link.OpenAutosamplerLink();
    link.SendAutosamplerScript(UnescapeNewlines(args.positional[0]));
    link.CloseAutosamplerLink();
    sent = host.CallsOf(HostCallKind::Notice).empty();
    if (!sent) return 1;
  }
  nlohmann::ordered_json doc;
  if (port > 0) doc = {{"port", port}, {"sent", sent}};
  PrintLines({wire}, args.json, std::move(doc), out);
  return 0;
}

}  // namespace corv::cli
