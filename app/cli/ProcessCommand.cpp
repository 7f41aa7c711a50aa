// process: re-integrate stored chromatograms with a method and write each
// one's results file, the way batch users script reprocessing.

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/BatchProcess.h"
#include "app/cli/CliCommand.h"
#include "app/cli/RecordJson.h"
#ifdef CORV_HAVE_PICTURES
#include "app/cli/ReportSupport.h"
#endif
#include "core/NumberText.h"

namespace corv::cli {

namespace {

// Gives the number of workers, from 1 to 64. The limits are tested before the value is narrowed to
// int.
int JobsOption(const CliArgs& args) {
  const auto text = args.Option("jobs");
  if (!text) return DefaultJobCount();
  int64_t jobs = 0;
  size_t pos = 0;
  if (!ScanInt(*text, pos, jobs) || pos != text->size() || jobs < 1 || jobs > 64)
    throw UsageError{"--jobs takes 1 to 64"};
  return static_cast<int>(jobs);
}

// Turns the arguments into batch options and throws on the first thing wrong: no files, an unknown
// flag, or no method. Leaving out --out gives an empty folder name, which is passed on as it is.
BatchOptions Options(const CliArgs& args) {
  if (args.positional.empty()) throw UsageError{"expected at least one chromatogram file"};
  for (const std::string& flag : args.flags)
    if (flag != "pdf") throw UsageError{"unknown option --" + flag};
  BatchOptions options;
  options.control_file = args.Option("method").value_or("");
  if (options.control_file.empty()) throw UsageError{"--method CON is required"};
  options.out_dir = args.Option("out").value_or("");
  options.settings_file = args.settings_file;
  options.jobs = JobsOption(args);
  return options;
}

// Describes one processed file. A failed file keeps its results_file key with null, so every
// record has that key. The report_file key appears only when a report name was set, and is null
// too if the file failed.
nlohmann::ordered_json FileJson(const ProcessedFile& r) {
  nlohmann::ordered_json j = {
      {"file", r.file}, {"results_file", r.ok ? nlohmann::ordered_json(r.results_file) : nullptr}};
  if (!r.report_file.empty())
    j["report_file"] = r.ok ? nlohmann::ordered_json(r.report_file) : nullptr;
  j["peaks"] = r.peaks;
  j["ok"] = r.ok;
  return j;
}

#ifdef CORV_HAVE_PICTURES
// Reports are drawn one at a time: the workers integrate side by side, but
// Qt's fonts are shared by every drawing.
struct PdfReports {
  OffscreenGui gui;
  std::mutex drawing;
  // The returned function holds a pointer to this object, so the object must stay in place until
  // the last report is written. The lock covers the whole drawing of a report.
  ReportWriter Writer() {
    return [this](PrintContext& ctx, const std::string& path) {
      const std::lock_guard<std::mutex> lock(drawing);
      return WritePdfReport(ctx, path) == PrintOutcome::Printed;
    };
  }
};
#else
// Stands in where reports cannot be drawn. Its empty writer is what RunProcess tests to refuse
// --pdf.
struct PdfReports {
  ReportWriter Writer() { return nullptr; }
};
#endif

}  // namespace

int RunProcess(const CliArgs& args, std::ostream& out, std::ostream& err) {
  BatchOptions options = Options(args);
  // Kept on the heap and owned here, so the writer stored in the options stays valid for the whole
  // batch.
  std::unique_ptr<PdfReports> reports;
  if (args.HasFlag("pdf")) {
    reports = std::make_unique<PdfReports>();
    options.report = reports->Writer();
    if (!options.report) {
      err << "corvantile-cli process: this build draws no reports\n";
      return 1;
    }
  }
  bool all_ok = true;
  nlohmann::ordered_json doc = nlohmann::ordered_json::array();
  // Called with each finished file. It changes all_ok, doc and both streams without a lock of its
  // own, so calls must not overlap.
  const auto done = [&](const ProcessedFile& r) {
    err << r.messages;
    // One failed file makes the final exit code 1, but the callback goes on taking the files after
    // it.
    all_ok = all_ok && r.ok;
    if (!r.ok) err << "corvantile-cli process: " << r.file << " was not processed\n";
    if (args.json)
      doc.push_back(FileJson(r));
    else if (r.ok)
      out << r.file << " -> " << r.results_file
          << (r.report_file.empty() ? "" : ", " + r.report_file) << " (" << r.peaks << " peaks)\n"
          << std::flush;
  };
  // False means the method could not be loaded, and no JSON is printed then. Failures of single
  // files arrive through the callback instead.
  if (!ProcessBatch(options, args.positional, err, done)) {
    err << "corvantile-cli process: cannot load the method " << options.control_file << "\n";
    return 1;
  }
  // The array is printed once, after the batch, and includes the files that failed.
  if (args.json) out << JsonText(doc) << "\n";
  return all_ok ? 0 : 1;
}

}  // namespace corv::cli
