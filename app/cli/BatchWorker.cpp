/*
 * Puts stored chromatograms one after another through a method that is loaded once. LoadMethod has
 * to come first; Process then resets channel 1, loads and integrates the file there, and writes
 * the results and, with a writer set, the report. The host's message list doubles as the success
 * test, so it is cleared before each load and checked after it. The text of the same messages
 * gathers in `log_` until TakeMessages hands it out.
 */
#include "app/cli/BatchWorker.h"

#include "app/cli/CliCommand.h"

#include <utility>

#include "core/FileIdentity.h"
#include "core/Paths.h"
#include "integration/Reintegrate.h"
#include "method/SettingsLocation.h"
#include "method/UserProfile.h"
#include "postrun/ResultsFile.h"

namespace corv::cli {

// For example, "runs/A.CHR" with the folder "out" gives A.RES in "out", and without a folder it
// gives "runs/A.RES".
std::string ResultsPathFor(const std::string& input, const std::string& out_dir) {
  const std::string results = WithEnding(input, "RES");
  if (out_dir.empty()) return results;
  return JoinPath(out_dir, FileNamePart(results));
}

std::string ReportPathFor(const std::string& results_file) {
  return WithEnding(results_file, "PDF");
}

// Members are built in the order the class declares them: `log_` before the session that writes to
// it, and the session and `method_` before `method_ctx_`, which is made from both.
BatchWorker::BatchWorker(const std::string& settings_file, std::string out_dir)
    : session_(log_, settings_file),
      out_dir_(std::move(out_dir)),
      method_ctx_{session_.channels(),  method_, session_.host(),
                  &session_.settings(), nullptr, ExecutableDirectory()},
      decimal_separator_(UserDecimalSeparator()),
      short_date_format_(UserShortDateFormat()) {
  // Every file is re-integrated after its load, so the load itself need not.
  session_.chromatograms().hooks.reintegrate = nullptr;
  session_.chromatograms().hooks.rebuild_loaded_peaks = nullptr;
  session_.InstallComponentReader(method_ctx_);
  method_ctx_.user_logged_in = session_.logins().logins_in_force();
}

bool BatchWorker::LoadMethod(const std::string& control_file) {
  control_file_ = control_file;
  method_.overall = DefaultOverallSettings(&session_.settings());
  // Without this, notices from an earlier load would count against `method_whole_` below.
  session_.host().Clear();
  // Must be set before LoadControlFile, which reads the per-channel files from this folder.
  method_ctx_.channel_files_dir = ControlFileFolder(control_file);
  if (!LoadControlFile(method_ctx_, control_file)) return false;
  method_whole_ = session_.host().Messages().empty();
  LoadReportPrecision(method_.reports, &session_.settings());
  ApplyChromatogramOptions(method_.overall, session_.chromatograms().options);
  // The source comes first, the target second; StartFile copies the other way to restore these
  // texts.
  CopyRunDescription(session_.channels()[0], method_details_);
  components_replaced_ = false;
  return true;
}

// Channel 1 as the method left it, but for the tables the results pass only
// reads: they are kept from file to file.
void BatchWorker::StartFile() {
  Channel& c = session_.channels()[0];
  session_.host().Clear();
  CopyRunDescription(method_details_, c);
  FreeSampleBuffer(c);
  // A chromatogram may bring its own component table with it.
  if (components_replaced_) LoadChannelFiles(method_ctx_, 0);
  // When chromatograms may bring components, the next file reloads the method's tables; the first
  // file after LoadMethod does not need to.
  components_replaced_ = session_.chromatograms().options.load_calibration_with_data;
}

bool BatchWorker::LoadAndIntegrate(const std::string& file) {
  if (!method_whole_) {
    log_ << "error: the method " << control_file_ << " could not be fully loaded\n";
    return false;
  }
  if (!session_.LoadChromatogram(0, file) ||
      !Reintegrate(session_.channels(), 0, session_.integration()))
    return false;
  // A notice on the way means part of the method is missing for this file
  // (peaks without their components, say): its results would mislead.
  if (!session_.host().Messages().empty()) {
    log_ << "error: the method could not be fully loaded for " << file << "\n";
    return false;
  }
  return true;
}

// `ok` starts false and is set only by the writing steps, so each earlier way out reports a
// failure.
ProcessedFile BatchWorker::Process(const std::string& file) {
  ProcessedFile result;
  result.file = file;
  result.results_file = ResultsPathFor(file, out_dir_);
  StartFile();
  Channel& c = session_.channels()[0];
  // With no output folder, an input named RUN.RES maps to itself and is stopped here before it is
  // loaded.
  if (SameFile(ToNativePath(result.results_file), ToNativePath(file))) {
    // Never write results over the chromatogram they come from.
    log_ << "error: " << file << " would be its own results file\n";
  } else if (LoadAndIntegrate(file)) {
    result.peaks = c.peak_results.size();
    ResultsContext ctx{session_.channels(), method_, session_.host(), {}, ".", {}};
    ctx.measure.quant = session_.quant();
    ctx.measure.settings = MethodResultSettings(method_.overall);
    ctx.measure.sources = session_.sources();
    ctx.decimal_separator = decimal_separator_;
    ctx.short_date_format = short_date_format_;
    result.ok = WriteResultsFile(ctx, 0, result.results_file);
    // A report is tried only once the results file is written. If the report fails, the file
    // counts as failed although its results file stays on disk.
    if (result.ok && report_) {
      // The method may name another channel to print, but this worker fills only index 0.
      method_.overall.print_channel = 0;
      method_.overall.print_multi_channel = 0;
      PrintContext print{ctx};
      print.settings = &session_.settings();
      print.logins_in_force = session_.logins().logins_in_force();
      result.report_file = ReportPathFor(result.results_file);
      result.ok = report_(print, result.report_file);
      if (!result.ok) log_ << "error: the report " << result.report_file << " was not written\n";
    }
  }
  result.messages = TakeMessages();
  return result;
}

std::string BatchWorker::TakeMessages() {
  std::string text = log_.str();
  // str({}) empties the text and clear() resets only the stream's state flags, so both calls are
  // needed.
  log_.str({});
  log_.clear();
  return text;
}

}  // namespace corv::cli
