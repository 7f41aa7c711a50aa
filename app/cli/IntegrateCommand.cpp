// integrate: re-integrate a stored chromatogram with given settings, events and
// components, and print its points, peak records and results columns.

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/CliCommand.h"
#include "app/cli/CliSession.h"
#include "app/cli/DefaultIntegration.h"
#include "app/cli/RecordJson.h"
#include "app/cli/ResultRows.h"
#include "core/NumberText.h"
#include "core/Paths.h"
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

// The results table follows the peaks when components or columns were asked for.
void PrintCsv(const Channel& c, const MeasureContext& measures, const std::vector<int>* columns,
              std::ostream& out) {
  out << "# points\n" << PointCsvHeader() << "\n";
  for (const auto& [index, p] : c.ipoints) out << PointCsvRow(p) << "\n";
  out << "# peaks\n" << PeakCsvHeader() << "\n";
  for (const PeakRecord& r : c.peak_results) out << PeakCsvRow(r) << "\n";
  if (columns != nullptr) out << "# results\n" << ResultsCsv(measures, c, *columns);
}

void PrintJson(const Channel& c, const MeasureContext& measures, std::ostream& out) {
  nlohmann::ordered_json doc;
  doc["points"] = nlohmann::ordered_json::array();
  for (const auto& [index, p] : c.ipoints) doc["points"].push_back(PointJson(p));
  doc["peaks"] = nlohmann::ordered_json::array();
  for (const PeakRecord& r : c.peak_results) doc["peaks"].push_back(PeakJson(r));
  doc["results"] = ResultsJson(measures, c);
  out << JsonText(doc) << "\n";
}

// The channel's component table from --components, with the calibration
// curves beside it; false when it could not be read (the host has shown why).
bool LoadComponents(CliSession& session, Channel& c, const std::string& path) {
  bool ok = false;
  session.ReadComponents(c, path, &ok);
  if (!ok) return false;
  c.component_file = FileNamePart(path);
  return true;
}

}  // namespace

int RunIntegrate(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 1) throw UsageError{"expected one chromatogram file"};
  CliSession session(err, args.settings_file);
  Channel& c = session.channels()[0];
  // Settings first, so that a bad option is reported before any work.
  UseDefaultIntegration(c);
  c.peak_sensitivity = RealOption(args, "peak-sens", c.peak_sensitivity);
  c.base_sensitivity = RealOption(args, "base-sens", c.base_sensitivity);
  c.area_reject = RealOption(args, "area-reject", c.area_reject);
  const auto column_list = args.Option("columns");
  const bool with_results = column_list || args.Option("components");
  const std::vector<int> columns =
      ParseColumnList(column_list.value_or(std::string(kDefaultResultColumns)));
  if (!session.LoadChromatogram(0, args.positional[0])) return 1;
  if (const auto components = args.Option("components")) {
    if (!LoadComponents(session, c, *components)) return 1;
  }
  if (const auto events = args.Option("events")) {
    c.event_file = *events;
    if (!ReadEventFile(c, "", session.host())) return 1;
  }
  Reintegrate(session.channels(), 0, session.integration());
  MeasureContext measures;
  measures.quant = session.quant();
  measures.sources = session.sources();
  if (args.json) {
    PrintJson(c, measures, out);
  } else {
    PrintCsv(c, measures, with_results ? &columns : nullptr, out);
  }
  return 0;
}

}  // namespace corv::cli
