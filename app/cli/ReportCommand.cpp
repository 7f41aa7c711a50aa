// report: a chromatogram's printed report, laid out as on paper, written to
// a PDF without a display, for unattended stations and servers.

#include <nlohmann/json.hpp>
#include <ostream>

#include "app/cli/CliCommand.h"
#include "app/cli/ReportSupport.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "method/SettingsLocation.h"
#include "platform/Clock.h"
#include "platform/HeadlessHost.h"
#include "station/Station.h"
#include "station/StationReport.h"

namespace corv::cli {

namespace {

int ChannelOption(const CliArgs& args) {
  const auto text = args.Option("channel");
  if (!text) return 0;
  int64_t n = 0;
  size_t pos = 0;
  if (!ScanInt(*text, pos, n) || pos != text->size() || n < 1 || n > kChannelCount)
    throw UsageError{"--channel takes 1 to 6"};
  return static_cast<int>(n) - 1;
}

}  // namespace

int RunReport(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 1) throw UsageError{"expected one chromatogram file"};
  const auto method = args.Option("method");
  if (!method) throw UsageError{"--method CON is required"};
  const auto pdf = args.Option("pdf");
  if (!pdf) throw UsageError{"--pdf OUT.pdf is required"};
  const int channel = ChannelOption(args);
  const std::string settings_path = args.settings_file.empty()
                                        ? ResolveSettingsPath({}, ExecutableDirectory())
                                        : args.settings_file;
  HeadlessHost host(&err);
  host.set_unattended(true);
  SteadyClock clock;
  Station station(
      host, clock,
      StationOptions{.settings_path = settings_path, .program_dir = ExecutableDirectory()});
  if (!station.LoadMethod(*method, true)) {
    err << "corvantile-cli report: control file " << *method << " could not be read\n";
    return 1;
  }
  if (ReadChromatogram(station.chromatograms(), channel, args.positional[0]) != kChromRead) {
    err << "corvantile-cli report: cannot read " << args.positional[0] << "\n";
    return 1;
  }
  // One channel's report, whatever the method's print settings choose.
  OverallSettings& o = station.method().overall;
  o.print_channel = channel;
  o.print_multi_channel = 0;

  // A report is read by people: its labels follow the user's language.
  SetLanguage(LanguageFromEnvironment());
  OffscreenGui gui;
  PrintContext ctx = StationPrintContext(station);
  const PrintOutcome outcome = WritePdfReport(ctx, *pdf);
  if (outcome != PrintOutcome::Printed) {
    err << "corvantile-cli report: the report to " << *pdf << " " << OutcomeText(outcome) << "\n";
    return 1;
  }
  if (args.json) out << nlohmann::json{{"report", *pdf}, {"channel", channel + 1}}.dump() << "\n";
  return 0;
}

}  // namespace corv::cli
