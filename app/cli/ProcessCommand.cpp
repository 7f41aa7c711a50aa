// process: re-integrate stored chromatograms with a method and write each
// one's results file, the way batch users script reprocessing.

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/BatchProcess.h"
#include "app/cli/CliCommand.h"
#include "app/cli/RecordJson.h"
#include "core/NumberText.h"

namespace corv::cli {

namespace {

int JobsOption(const CliArgs& args) {
  const auto text = args.Option("jobs");
  if (!text) return DefaultJobCount();
  int64_t jobs = 0;
  size_t pos = 0;
  if (!ScanInt(*text, pos, jobs) || pos != text->size() || jobs < 1 || jobs > 64)
    throw UsageError{"--jobs takes 1 to 64"};
  return static_cast<int>(jobs);
}

BatchOptions Options(const CliArgs& args) {
  if (args.positional.empty()) throw UsageError{"expected at least one chromatogram file"};
  for (const std::string& flag : args.flags) throw UsageError{"unknown option --" + flag};
  BatchOptions options;
  options.control_file = args.Option("method").value_or("");
  if (options.control_file.empty()) throw UsageError{"--method CON is required"};
  options.out_dir = args.Option("out").value_or("");
  options.settings_file = args.settings_file;
  options.jobs = JobsOption(args);
  return options;
}

nlohmann::ordered_json FileJson(const ProcessedFile& r) {
  return {{"file", r.file},
          {"results_file", r.ok ? nlohmann::ordered_json(r.results_file) : nullptr},
          {"peaks", r.peaks},
          {"ok", r.ok}};
}

}  // namespace

int RunProcess(const CliArgs& args, std::ostream& out, std::ostream& err) {
  const BatchOptions options = Options(args);
  bool all_ok = true;
  nlohmann::ordered_json doc = nlohmann::ordered_json::array();
  const auto done = [&](const ProcessedFile& r) {
    err << r.messages;
    all_ok = all_ok && r.ok;
    if (!r.ok) err << "corvantile-cli process: " << r.file << " was not processed\n";
    if (args.json)
      doc.push_back(FileJson(r));
    else if (r.ok)
      out << r.file << " -> " << r.results_file << " (" << r.peaks << " peaks)\n" << std::flush;
  };
  if (!ProcessBatch(options, args.positional, err, done)) {
    err << "corvantile-cli process: cannot load the method " << options.control_file << "\n";
    return 1;
  }
  if (args.json) out << JsonText(doc) << "\n";
  return all_ok ? 0 : 1;
}

}  // namespace corv::cli
