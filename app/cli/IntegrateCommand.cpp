// integrate: re-integrate a stored chromatogram with given settings and events.

#include <nlohmann/json.hpp>
#include <ostream>

#include "app/cli/CliCommand.h"
#include "app/cli/CliSession.h"
#include "app/cli/RecordJson.h"
#include "core/NumberText.h"
#include "integration/Reintegrate.h"
#include "method/EventFile.h"

namespace corv::cli {

namespace {

double RealOption(const CliArgs& args, const char* name, double current) {
  const auto text = args.Option(name);
  if (!text) return current;
  double v = 0;
  size_t pos = 0;
  if (!ScanReal(*text, pos, v) || pos != text->size())
    throw UsageError{std::string("--") + name + " needs a number"};
  return v;
}

void PrintCsv(const Channel& c, std::ostream& out) {
  out << "# points\n" << PointCsvHeader() << "\n";
  for (const auto& [index, p] : c.ipoints) out << PointCsvRow(p) << "\n";
  out << "# peaks\n" << PeakCsvHeader() << "\n";
  for (const PeakRecord& r : c.peak_results) out << PeakCsvRow(r) << "\n";
}

void PrintJson(const Channel& c, std::ostream& out) {
  nlohmann::ordered_json doc;
  doc["points"] = nlohmann::ordered_json::array();
  for (const auto& [index, p] : c.ipoints) doc["points"].push_back(PointJson(p));
  doc["peaks"] = nlohmann::ordered_json::array();
  for (const PeakRecord& r : c.peak_results) doc["peaks"].push_back(PeakJson(r));
  out << doc.dump(2) << "\n";
}

}  // namespace

int RunIntegrate(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 1) throw UsageError{"expected one chromatogram file"};
  CliSession session(err, args.settings_file);
  Channel& c = session.channels()[0];
  // Settings first, so that a bad option is reported before any work.
  c.peak_sensitivity = RealOption(args, "peak-sens", c.peak_sensitivity);
  c.base_sensitivity = RealOption(args, "base-sens", c.base_sensitivity);
  c.area_reject = RealOption(args, "area-reject", c.area_reject);
  c.integrate = 1;  // the command exists to integrate
  if (!session.LoadChromatogram(0, args.positional[0])) return 1;
  if (const auto events = args.Option("events")) {
    c.event_file = *events;
    if (!ReadEventFile(c, "", session.host())) return 1;
  }
  Reintegrate(session.channels(), 0, session.integration());
  if (args.json) {
    PrintJson(c, out);
  } else {
    PrintCsv(c, out);
  }
  return 0;
}

}  // namespace corv::cli
