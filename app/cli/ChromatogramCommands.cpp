// info and convert: look into chromatogram files and turn one variant into the other.

#include <nlohmann/json.hpp>
#include <ostream>

#include "app/cli/CliCommand.h"
#include "app/cli/CliSession.h"
#include "app/cli/RecordJson.h"
#include "core/NumberText.h"

namespace corv::cli {

namespace {

// Builds the header fields for both output forms of info, so a field added here shows up in text
// and JSON alike. The ordered type keeps them in the order written. point_count is taken from the
// size of ipoints, while sample_count is the channel's own counter.
nlohmann::ordered_json HeaderJson(const Channel& c) {
  return {
      {"lab_name", c.lab_name.str()},
      {"client", c.client.str()},
      {"client_id", c.client_id.str()},
      {"collection_date", c.collection_date.str()},
      {"holding_time", c.holding_time.str()},
      {"method", c.method.str()},
      {"lab_id", c.lab_id.str()},
      {"instrument", c.instrument.str()},
      {"column", c.column.str()},
      {"carrier", c.carrier.str()},
      {"sample_name", c.sample_name.str()},
      {"operator_name", c.operator_name.str()},
      {"qc_batch", c.qc_batch.str()},
      {"conditions", c.conditions.str()},
      {"control_file", c.control_file.str()},
      {"data_file", c.data_file.str()},
      {"run_month", c.run_month},
      {"run_day", c.run_day},
      {"run_year", c.run_year},
      {"run_hour", c.run_hour},
      {"run_minute", c.run_minute},
      {"run_second", c.run_second},
      {"rate_hz", c.rate_hz},
      {"run_length", c.run_length},
      {"sample_weight", c.sample_weight},
      {"standard_weight", c.standard_weight},
      {"sample_count", c.sample_count},
      {"point_count", c.ipoints.size()},
  };
}

void PrintText(const Channel& c, bool samples, bool points, std::ostream& out) {
  const nlohmann::ordered_json header = HeaderJson(c);
  for (const auto& [key, value] : header.items()) {
    // Strings are written as they are, without the quotes and escapes JSON would give them;
    // numbers go through JsonText.
    out << key << ": " << (value.is_string() ? value.get<std::string>() : JsonText(value, -1))
        << "\n";
  }
  if (samples) {
    out << "samples:\n";
    // sample_count bounds the loop, not the size of the sample buffer; the JSON form below copies
    // the same range.
    for (int32_t i = 0; i < c.sample_count; ++i) out << c.samples[static_cast<size_t>(i)] << "\n";
  }
  if (points) {
    out << "points: " << PointCsvHeader() << "\n";
    for (const auto& [index, p] : c.ipoints) out << PointCsvRow(p) << "\n";
  }
}

}  // namespace

int RunInfo(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 1) throw UsageError{"expected one chromatogram file"};
  CliSession session(err, args.settings_file);
  if (!session.LoadChromatogram(0, args.positional[0])) return 1;
  const Channel& c = session.channels()[0];
  const bool samples = args.HasFlag("samples");
  const bool points = args.HasFlag("points");
  if (!args.json) {
    PrintText(c, samples, points, out);
    return 0;
  }
  nlohmann::ordered_json doc = HeaderJson(c);
  if (samples)
    doc["samples"] = std::vector<int32_t>(c.samples.begin(), c.samples.begin() + c.sample_count);
  if (points) {
    // Set to an array first, so that a run without points gives an empty list instead of no
    // "ipoints" key.
    doc["ipoints"] = nlohmann::ordered_json::array();
    for (const auto& [index, p] : c.ipoints) doc["ipoints"].push_back(PointJson(p));
  }
  out << JsonText(doc) << "\n";
  return 0;
}

int RunConvert(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 2) throw UsageError{"expected IN and OUT"};
  CliSession session(err, args.settings_file);
  if (!session.LoadChromatogram(0, args.positional[0])) return 1;
  auto& ctx = session.chromatograms();
  // The extension of OUT alone picks the variant, whatever IN was. The choice travels in the
  // context's options, so it has to be set after the load and before the write.
  ctx.options.ascii = CliSession::IsTextChromatogramName(args.positional[1]);
  // Only a result of 1 counts as written; anything else ends the command with exit code 1 and no
  // output.
  if (WriteChromatogram(ctx, 0, args.positional[1], false, false) != 1) return 1;
  if (args.json) {
    // Plain json sorts its keys, unlike the ordered documents of info, so "ascii" comes before
    // "written".
    out << JsonText(nlohmann::json{{"written", args.positional[1]}, {"ascii", ctx.options.ascii}},
                    -1)
        << "\n";
  }
  return 0;
}

}  // namespace corv::cli
