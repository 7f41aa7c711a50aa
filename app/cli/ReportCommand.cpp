// report: a chromatogram's printed report, laid out as on paper, written to
// a PDF without a display, for unattended stations and servers.

#include <nlohmann/json.hpp>
#include <ostream>

#include "app/cli/CliCommand.h"
#include "app/cli/FileStation.h"
#include "app/cli/ReportSupport.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "platform/HeadlessHost.h"
#include "station/Station.h"
#include "station/StationReport.h"

namespace corv::cli {

int RunReport(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 1) throw UsageError{"expected one chromatogram file"};
  const auto method = args.Option("method");
  if (!method) throw UsageError{"--method CON is required"};
  const auto pdf = args.Option("pdf");
  if (!pdf) throw UsageError{"--pdf OUT.pdf is required"};
  const int channel = ChannelOption(args);
  FileStation files(args, err);
  if (!files.Open("report", method, channel, args.positional[0])) return 1;
  Station& station = files.station();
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
