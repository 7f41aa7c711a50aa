#include "postrun/Postrun.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "acquisition/AcquisitionContext.h"
#include "acquisition/AcquisitionEngine.h"
#include "acquisition/RunControl.h"
#include "acquisition/RunHooks.h"
#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "core/TaggedFile.h"
#include "core/Text.h"
#include "core/TimeBase.h"
#include "integration/PeakResults.h"
#include "integration/Reintegrate.h"
#include "method/SettingsFile.h"
#include "method/SettingsKeys.h"
#include "platform/Host.h"
#include "postrun/RunFileNames.h"
#include "quant/CalibrationContext.h"
#include "quant/CalibrationRecalibrate.h"
#include "quant/QcTracking.h"
#include "tools/Smoothing.h"

namespace corv {

namespace {

constexpr int kSetpointComponent = 420;
constexpr int kEmailNoticeSeconds = 10;

// What the steps of one sequence hand on to the later ones.
struct Sequence {
  int channel;
  bool read_only = false;
  bool email = false;
  FtpFiles ftp;
  std::string picture_path;
};

// The method's naming settings as they stand now, for naming `channel`'s
// run: the names the other acquiring channels will save under are taken.
RunNaming NamingOf(const PostrunContext& ctx, int channel) {
  RunNaming naming{ctx.method.overall.data_file_path.str(),
                   ctx.method.overall.postrun_overwrite_protect != 0,
                   {},
                   {}};
  for (int k = 0; k < kChannelCount; ++k)
    if (k != channel && ctx.channels[k].acquiring)
      naming.held.push_back(ctx.channels[k].data_file.str());
  return naming;
}

int64_t Now(const PostrunContext& ctx) {
  return ctx.run_clock ? ctx.run_clock() : 0;
}
bool QueueRunning(const PostrunContext& ctx) {
  return ctx.queue_running && ctx.queue_running();
}
bool QueueReprocessing(const PostrunContext& ctx) {
  return ctx.queue_reprocessing && ctx.queue_reprocessing();
}

std::string DataPath(const PostrunContext& ctx, const Channel& c) {
  return RunFilePath(ctx.method.overall.data_file_path.str(), c.data_file.str());
}

// Step 2: when the group will restart (or a queue runs), the restart wait
// counts from the run's scheduled end.
void ArmCycle(PostrunContext& ctx, Channel& c) {
  const bool cycle = c.postrun_cycle && (c.postrun_remaining > 0 || c.postrun_repeat == 0) &&
                     c.postrun_cycle_time > 0;
  if (!cycle && !QueueRunning(ctx)) return;
  // 0 means "not armed": a run clock still at 0 (a program that has just
  // started reprocessing) must arm the wait all the same.
  c.postrun_cycle_reference = std::max<int64_t>(Now(ctx), 1);
  if (QueueReprocessing(ctx)) return;
  // A run that stopped before its own length (another channel of the group
  // filled its buffer first, a temperature program longer than the run, a
  // stop) ended when it stopped: counting from its scheduled end would add
  // the rest of that length to the wait.
  const int64_t scheduled_end = c.run_start_clock + MilliMinutesToTicks(c.run_length);
  const bool stopped = c.run_stop_clock > c.run_start_clock;
  c.postrun_cycle_reference = stopped ? std::min(scheduled_end, c.run_stop_clock) : scheduled_end;
}

// Saves the chromatogram in the format its ending names ("CHR" binary, "ASC"
// text, anything else the method's format). True when written; `written`
// receives the path the file went to (the program directory's when the data
// folder refused it).
bool SaveChromatogram(PostrunContext& ctx, Sequence& s, const std::string& path,
                      std::string& written) {
  bool& ascii = ctx.chromatograms.options.ascii;
  const bool method_ascii = ascii;
  if (EndsWithNoCase(path, "CHR")) ascii = false;
  if (EndsWithNoCase(path, "ASC")) ascii = true;
  const bool ok = WriteChromatogram(ctx.chromatograms, s.channel, ToNativePath(path), true,
                                    s.read_only, &written) == 1;
  ascii = method_ascii;
  return ok;
}

// Step 5: with a protected run the data is on disk before anything can
// change it.
void EarlySave(PostrunContext& ctx, Sequence& s) {
  Channel& c = ctx.channels[s.channel];
  if (!ctx.method.overall.protect_run || !c.postrun_save_data) return;
  const std::string path = DataPath(ctx, c);
  std::string written;
  if (SaveChromatogram(ctx, s, path, written))
    ctx.outputs[static_cast<size_t>(s.channel)].data_path = written;
  c.data_file = FileNamePart(c.data_file.str());
}

// Step 6: this channel with those merged into it, the later active channels
// of its group, then the active channels its merge list names.
void IntegrateChannels(PostrunContext& ctx, int channel) {
  Channel& c = ctx.channels[channel];
  Reintegrate(ctx.channels, channel, ctx.integration);
  for (int k = channel + 1; k < kChannelCount; ++k)
    if (ctx.channels[k].active && ctx.channels[k].group == c.group)
      Reintegrate(ctx.channels, k, ctx.integration);
  for (int k = 0; k < kChannelCount; ++k)
    if (k != channel && c.merge[static_cast<size_t>(k)] && ctx.channels[k].active)
      Reintegrate(ctx.channels, k, ctx.integration);
}

void RecalibrateStep(PostrunContext& ctx, int channel) {
  Channel& c = ctx.channels[channel];
  if (!c.postrun_recalibrate || !ctx.calibration) return;
  RecalibrateChannel(*ctx.calibration, c, c.postrun_recalib_level);
  BuildPeakResults(ctx.channels, channel, ctx.integration);
}

// Step 10: the usual save after integration.
void NormalSave(PostrunContext& ctx, Sequence& s) {
  Channel& c = ctx.channels[s.channel];
  if (!c.postrun_save_data || ctx.method.overall.protect_run) return;
  std::string path = DataPath(ctx, c);
  if (path.size() < 4 || path[path.size() - 4] != '.') {
    // The run is known by the name it was saved under from here on, so the
    // results file and picture are named after it too.
    path += ".CHR";
    c.data_file = c.data_file.str() + ".CHR";
  }
  std::string written;
  const bool saved = SaveChromatogram(ctx, s, path, written);
  c.data_file = FileNamePart(c.data_file.str());
  if (!saved) return;
  ctx.outputs[static_cast<size_t>(s.channel)].data_path = written;
  s.ftp.data_path = written;
  s.ftp.data_name = FileNamePart(written);
}

// Step 11: the run goes to another channel as well, to be integrated there
// with that channel's settings.
void CopyToChannel(PostrunContext& ctx, int channel) {
  const Channel& from = ctx.channels[channel];
  if (!from.postrun_copy) return;
  CopyRunToChannel(ctx.channels, channel, from.copy_channel, ctx.integration, ctx.host);
}

void PictureStep(PostrunContext& ctx, Sequence& s) {
  const Channel& c = ctx.channels[s.channel];
  if (!c.postrun_save_image && !s.email) return;
  s.picture_path =
      JoinPath(ctx.method.overall.data_file_path.str(), WithEnding(c.data_file.str(), "JPG"));
  // Only a picture that was made is named in the e-mail and attached.
  if (!ctx.hooks.save_picture || !ctx.hooks.save_picture(s.channel, s.picture_path))
    s.picture_path.clear();
}

void ResultsFileStep(PostrunContext& ctx, Sequence& s) {
  const Channel& c = ctx.channels[s.channel];
  if (!c.postrun_save_results && !s.email) return;
  // Without a name there is no file to write (not a hidden ".RES").
  const bool fixed = c.postrun_use_fixed_results_name;
  if ((fixed ? c.results_fixed_filename.str() : c.data_file.str()).empty()) return;
  std::string path = ResultsFileName(ctx.results, s.channel);
  if (!EndsWithNoCase(path, "RES")) path = WithEnding(path, "RES");
  if (!WriteResultsFile(ctx.results, s.channel, path)) return;
  ctx.outputs[static_cast<size_t>(s.channel)].results_path = path;
  s.ftp.results_path = path;
  s.ftp.results_name = FileNamePart(path);
}

void ResultsLogStep(PostrunContext& ctx, int channel) {
  const Channel& c = ctx.channels[channel];
  if (!c.postrun_add_results_log || c.log_filename.str().empty()) return;
  // The log names the run's data file: a run that was to be saved and was
  // not would be named there without being on disk.
  if (c.postrun_save_data && ctx.outputs[static_cast<size_t>(channel)].data_path.empty()) return;
  const std::string path = JoinPath(ctx.method.overall.data_file_path.str(), c.log_filename.str());
  if (AppendResultsLog(ctx.results, channel, path))
    ctx.outputs[static_cast<size_t>(channel)].log_path = path;
}

// Step 22: QUIT closes the program; anything else is the user's command
// line, started without waiting (a failure is ignored).
void CommandStep(PostrunContext& ctx, int channel) {
  const std::string command(TrimSpaces(ctx.channels[channel].postrun_command.str()));
  if (command.empty()) return;
  if (EqualsNoCase(command, "QUIT")) {
    ctx.host.set_unattended(true);
    ctx.quit_requested = true;
    if (ctx.hooks.close_program) ctx.hooks.close_program();
    return;
  }
  ctx.host.StartProgram(command);
}

void FtpStep(PostrunContext& ctx, Sequence& s) {
  const Channel& c = ctx.channels[s.channel];
  if (!c.ftp_send_results && !c.ftp_send_data) return;
  FtpFiles files;
  if (c.ftp_send_results) {
    files.results_path = s.ftp.results_path;
    files.results_name = s.ftp.results_name;
  }
  if (c.ftp_send_data) {
    files.data_path = s.ftp.data_path;
    files.data_name = s.ftp.data_name;
  }
  const bool fetched = ctx.hooks.send_ftp && ctx.hooks.send_ftp(s.channel, files);
  if (fetched && ctx.hooks.reload_method) ctx.hooks.reload_method();
}

// A random identifier in the usual 8-4-4-4-12 form, for file names that
// must not collide.
std::string UniqueName() {
  std::random_device device;
  std::mt19937_64 bits((static_cast<uint64_t>(device()) << 32) ^ device());
  const uint64_t high = bits(), low = bits();
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%04x-4%03x-%04x-%012llx",
                static_cast<unsigned>(high >> 32), static_cast<unsigned>((high >> 16) & 0xffff),
                static_cast<unsigned>(high & 0xfff),
                static_cast<unsigned>(0x8000 | ((low >> 48) & 0x3fff)),
                static_cast<unsigned long long>(low & 0xffffffffffffULL));
  return text;
}

// Keeps the results of an e-mail that could not be sent, so nothing is lost.
void KeepFailedEmail(PostrunContext& ctx, const std::string& results_path) {
  if (results_path.empty() || ctx.failed_email_dir.empty()) return;
  const std::string dir = ToNativePath(ctx.failed_email_dir);
  ::mkdir(dir.c_str(), 0755);
  InputFile in;
  if (!in.Open(ToNativePath(results_path), false)) return;
  std::string bytes(static_cast<size_t>(in.Size()), '\0');
  bytes.resize(in.Read(bytes.data(), bytes.size()));
  OutputFile out;
  const std::string target = JoinPath(dir, UniqueName() + ".res");
  if (!out.Open(target, OutputFile::Mode::Replace, false) || !out.Write(bytes) || !out.Commit())
    ReportWriteError(ctx.host, out.error(), target);
}

void EmailStep(PostrunContext& ctx, Sequence& s) {
  // Without an e-mail service there is nothing to send or to fail.
  if (!s.email || !ctx.hooks.send_email) return;
  const Channel& c = ctx.channels[s.channel];
  const std::string& results = ctx.outputs[static_cast<size_t>(s.channel)].results_path;
  ResultsEmail email;
  email.subject = "Corvantile " + c.instrument.str();
  email.body = "Channel: " + std::to_string(s.channel + 1) + "\r\nResults file: " + results +
               "\r\nImage file: " + s.picture_path + "\r\n";
  if (!results.empty()) email.attachments.push_back(results);
  if (!s.picture_path.empty()) email.attachments.push_back(s.picture_path);
  std::string error;
  if (ctx.hooks.send_email(s.channel, email, error)) return;
  ctx.host.Notice(Message(msg::kEmailFailed, {error}), kEmailNoticeSeconds);
  KeepFailedEmail(ctx, results);
}

// Step 25: a component numbered 420 measured on this channel drives the
// programs of channels 2 and 3.
void SetpointFeedback(PostrunContext& ctx, int channel) {
  const Channel& c = ctx.channels[channel];
  for (const PeakRecord& r : c.peak_results) {
    if (!r.component || r.component->number != kSetpointComponent) continue;
    if (r.component->channel != channel || r.merged) continue;
    std::optional<double> value;
    if (ctx.hooks.calc8) value = ctx.hooks.calc8(channel, r);
    const double setpoint = value.value_or(r.amount);
    for (int k : {1, 2}) {
      ctx.channels[k].output_override = 1;
      ctx.channels[k].output_override_value = setpoint;
    }
    return;
  }
}

// Step 3: the finished channel smoothed in place with the method's settings.
// Settings that cannot smooth leave the data and go to the trace, since no
// box may hold up an unattended instrument.
void SmoothStep(PostrunContext& ctx, int channel) {
  SmoothSettings settings = SmoothSettingsOf(ctx.method.overall);
  settings.source = settings.destination = channel;
  const SmoothOutcome outcome = SmoothChannel(ctx.channels, settings, ctx.integration);
  if (!outcome.message.empty()) ctx.host.Trace(outcome.message);
}

void RunSequence(PostrunContext& ctx, int channel) {
  Channel& c = ctx.channels[channel];
  ctx.outputs[static_cast<size_t>(channel)] = {};
  Sequence s{channel};
  c.postrun_busy = 1;
  ArmCycle(ctx, c);
  if (c.postrun_smooth) SmoothStep(ctx, channel);
  s.read_only = ctx.settings && ctx.settings->Read(settings::kFileSetReadOnly) != 0;
  EarlySave(ctx, s);
  IntegrateChannels(ctx, channel);
  RecalibrateStep(ctx, channel);
  WriteLastFiles(ctx.channels, ctx.last_files_path);
  const bool alarm = ctx.hooks.check_alarms && ctx.hooks.check_alarms(channel);
  s.email = c.postrun_email == 2 || (c.postrun_email == 1 && alarm);
  NormalSave(ctx, s);
  CopyToChannel(ctx, channel);
  if (c.postrun_generate_signature) CallHook(ctx.hooks.generate_signature, channel);
  if (c.postrun_match_signatures) CallHook(ctx.hooks.match_signatures, channel);
  PictureStep(ctx, s);
  if (ctx.hooks.results_window_open && ctx.hooks.results_window_open()) {
    CallHook(ctx.hooks.refresh_results_window);
    CallHook(ctx.hooks.update_dde, channel);
  }
  ResultsFileStep(ctx, s);
  ResultsLogStep(ctx, channel);
  if (c.postrun_update_dde) CallHook(ctx.hooks.update_dde, channel);
  if (c.postrun_3d) CallHook(ctx.hooks.add_to_3d, channel);
  CallHook(ctx.hooks.send_wits, channel);
  if (c.postrun_print) CallHook(ctx.hooks.print_report, channel);
  if (c.postrun_qc_post && ctx.calibration)
    PostQc(*ctx.calibration, c, c.postrun_qc_level, c.postrun_qc_order, c.postrun_qc_type,
           c.qc_comment.str());
  CommandStep(ctx, channel);
  FtpStep(ctx, s);
  EmailStep(ctx, s);
  SetpointFeedback(ctx, channel);
  c.postrun_busy = 0;
}

bool Eligible(const PostrunContext& ctx, int channel) {
  return ctx.channels[channel].acquiring || (channel == 0 && QueueReprocessing(ctx));
}

}  // namespace

void RunPostrun(PostrunContext& ctx, int channel) {
  if (channel < 0 || channel >= kChannelCount || !Eligible(ctx, channel)) return;
  // A notice's message loop or a tick can ask for another sequence while
  // one runs: it waits its turn instead of nesting.
  if (ctx.in_sequence) {
    ctx.waiting.push_back(channel);
    return;
  }
  ctx.in_sequence = true;
  // Post-run runs on the tick or for a stop: its notices never hold it, so
  // the files are written whether or not anyone presses OK.
  Host::NoWaitScope no_wait(ctx.host);
  RunSequence(ctx, channel);
  while (!ctx.waiting.empty()) {
    const int next = ctx.waiting.front();
    ctx.waiting.pop_front();
    if (Eligible(ctx, next)) RunSequence(ctx, next);
  }
  ctx.in_sequence = false;
}

void RunGroupPostrun(PostrunContext& ctx, int group) {
  for (int k = 0; k < kChannelCount; ++k)
    if (ctx.channels[k].group == group) RunPostrun(ctx, k);
}

void RunPostrunAllChannels(PostrunContext& ctx) {
  const bool unattended = ctx.host.unattended();
  ctx.host.set_unattended(true);
  for (int k = 0; k < kChannelCount; ++k) {
    Channel& c = ctx.channels[k];
    const int32_t acquiring = c.acquiring;
    c.acquiring = 1;
    RunPostrun(ctx, k);
    c.acquiring = acquiring;
  }
  // QUIT keeps the program unattended until it ends.
  ctx.host.set_unattended(unattended || ctx.quit_requested);
}

void AssignRunFileName(PostrunContext& ctx, int channel, int run_counter) {
  Channel& c = ctx.channels[channel];
  const RunNaming naming = NamingOf(ctx, channel);
  const auto advance = [&] { c.data_file = NextIncrementName(naming, c.data_file.str()); };
  if (c.postrun_use_filename_list && !c.postrun_filename_list.empty()) {
    TakeListedFileName(c, run_counter);
    if (c.postrun_autoincrement && RunFileExists(naming, c.data_file.str())) advance();
  } else if (c.postrun_autoincrement) {
    advance();
  }
  if (naming.overwrite_protect && RunFileExists(naming, c.data_file.str())) advance();
}

void CheckCycles(AcquisitionContext& acquisition) {
  ChannelTable& channels = acquisition.channels;
  for (const Channel& c : channels)
    if (c.postrun_busy) return;
  // A restart clears the run that may be printing.
  if (HookAnswer(acquisition.hooks.printer_busy, false)) return;
  for (Channel& c : channels) {
    if (!c.acquiring || c.running || !c.postrun_cycle) continue;
    if (c.postrun_cycle_time <= 0 || c.postrun_cycle_reference <= 0) continue;
    const int64_t now = ReadClock(acquisition);
    if (now - c.postrun_cycle_reference <= MilliMinutesToTicks(c.postrun_cycle_time)) continue;
    c.postrun_cycle_reference = 0;
    StartGroup(acquisition, c.group, false);
  }
}

void InstallPostrunHooks(AcquisitionContext& acquisition, PostrunContext& postrun) {
  RunHooks& hooks = acquisition.hooks;
  hooks.run_postrun = [&postrun](int k) { RunPostrun(postrun, k); };
  hooks.run_postrun_all_channels = [&postrun] { RunPostrunAllChannels(postrun); };
  hooks.check_cycles = [&acquisition] { CheckCycles(acquisition); };
  hooks.assign_run_file_name = [&acquisition, &postrun](int k) {
    const int group = acquisition.channels[k].group;
    const int counter =
        IsValidGroup(group) ? acquisition.cycle_count[static_cast<size_t>(group)] : 0;
    AssignRunFileName(postrun, k, counter);
  };
  hooks.advance_file_name = [&postrun](int k) {
    Channel& c = postrun.channels[k];
    c.data_file = NextIncrementName(NamingOf(postrun, k), c.data_file.str());
  };
  hooks.data_file_exists = [&postrun](int k) {
    return RunFileExists(NamingOf(postrun, k), postrun.channels[k].data_file.str());
  };
  hooks.overwrite_protect = [&postrun] {
    return postrun.method.overall.postrun_overwrite_protect != 0;
  };
  hooks.save_results_file = [&postrun](int k) {
    WriteResultsFile(postrun.results, k, ResultsFileName(postrun.results, k));
  };
  if (!postrun.run_clock) postrun.run_clock = [&acquisition] { return ReadClock(acquisition); };
}

bool CopyRunToChannel(ChannelTable& channels, int from_channel, int to_channel,
                      const IntegrationContext& integration, Host& host) {
  if (to_channel == from_channel || to_channel < 0 || to_channel >= kChannelCount) return false;
  const Channel& from = channels[from_channel];
  Channel& target = channels[to_channel];
  // A channel in the middle of its own run keeps it.
  if (target.running) return false;
  target.samples = from.samples;
  target.capacity = from.capacity;
  target.sample_count = from.sample_count;
  target.rate_index = from.rate_index;
  target.rate_hz = from.rate_hz;
  target.sample_interval = from.sample_interval;
  target.run_length = from.run_length;
  target.run_start_clock = from.run_start_clock;
  target.run_stop_clock = from.run_stop_clock;
  target.run_elapsed = from.run_elapsed;
  target.read_cursor = 0;
  Reintegrate(channels, to_channel, integration);
  host.RequestRedraw(to_channel);
  return true;
}

}  // namespace corv
