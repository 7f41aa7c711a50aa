#pragma once
// One worker of a batch reprocessing: its own channels, host and method,
// loaded once, then each stored chromatogram in turn re-integrated in
// channel 1 and its results file written in the unattended form.
//
// A worker is used from one thread at a time; two workers share nothing, so
// each may run on a thread of its own.

#include <cstddef>
#include <functional>
#include <sstream>
#include <string>

#include "app/cli/CliSession.h"
#include "method/ControlFile.h"
#include "postrun/Report.h"

namespace corv::cli {

// Writes the report of a context's print channel to the file at `path`;
// false when it was not written. Called from the worker's thread.
using ReportWriter = std::function<bool(PrintContext& ctx, const std::string& path)>;

// Where the report of a results file goes: the results file with "PDF" for
// its extension.
std::string ReportPathFor(const std::string& results_file);

// What became of one input file.
struct ProcessedFile {
  std::string file;
  std::string results_file;
  std::string report_file;  // empty without reports
  size_t peaks = 0;
  bool ok = false;
  // The host's lines while the file was processed ("notice: ..."), each
  // ending in a line break.
  std::string messages;
};

// Where the results of `input` go: its file name with "RES" for its
// extension (a name without one keeps all of it), in `out_dir`, or beside
// the input when that is empty.
std::string ResultsPathFor(const std::string& input, const std::string& out_dir);

class BatchWorker {
 public:
  // `settings_file` empty: MELDRIX.INI beside the program.
  BatchWorker(const std::string& settings_file, std::string out_dir);
  BatchWorker(const BatchWorker&) = delete;
  BatchWorker& operator=(const BatchWorker&) = delete;

  // Loads the control file with its per-channel files (programs, events,
  // components with their calibration). False when it could not be loaded;
  // TakeMessages() then says why. A method loaded with notices (a file it
  // names missing or unreadable) loads, but every file processed with it
  // fails: its results would not be the method's.
  bool LoadMethod(const std::string& control_file);

  // Loads `file` into channel 1, re-integrates it (identification and
  // quantitation included) and writes its results file. The file fails,
  // with nothing written, when any notice was shown on the way (a component
  // section it brings that cannot be read, say), or when its results file
  // would be the file itself.
  ProcessedFile Process(const std::string& file);

  // The host's lines since the last call.
  std::string TakeMessages();

  // With a writer each processed file also gets its report.
  void set_report_writer(ReportWriter writer) { report_ = std::move(writer); }

 private:
  void StartFile();
  bool LoadAndIntegrate(const std::string& file);

  std::ostringstream log_;
  CliSession session_;
  std::string out_dir_;
  std::string control_file_;
  bool method_whole_ = false;  // loaded without a notice
  ControlFile method_;
  ControlFileContext method_ctx_;
  // Channel 1's header texts as the method left them: a chromatogram sets
  // only those it holds, so each file starts again from these.
  Channel method_details_;
  bool components_replaced_ = false;
  std::string decimal_separator_;
  std::string short_date_format_;
  ReportWriter report_;
};

}  // namespace corv::cli
