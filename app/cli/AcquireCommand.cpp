// acquire: the program's start-up without windows (settings file, channels,
// control file, driver, resume), the runs of a trigger group until it ends
// and no automatic restart is pending, each run's post-run actions (save,
// results file, results log, ...), then the files written and the peaks.

#include <unistd.h>

#include <csignal>
#include <nlohmann/json.hpp>
#include <ostream>

#include "acquisition/AcquisitionContext.h"
#include "acquisition/AcquisitionEngine.h"
#include "acquisition/AcquisitionTimers.h"
#include "acquisition/DriverInitialization.h"
#include "acquisition/DriverLibrary.h"
#include "acquisition/DriverRelays.h"
#include "acquisition/RunControl.h"
#include "app/cli/CliCommand.h"
#include "app/cli/CliSession.h"
#include "app/cli/RecordJson.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "method/ControlFile.h"
#include "method/CredentialStore.h"
#include "method/ProgramOutput.h"
#include "method/SettingsKeys.h"
#include "method/SettingsLocation.h"
#include "method/UserProfile.h"
#include "platform/Clock.h"
#include "platform/TimerLoop.h"
#include "postrun/Postrun.h"
#include "postrun/ResultsFile.h"

namespace corv::cli {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;
void OnInterrupt(int) { g_interrupted = 1; }

int GroupOption(const CliArgs& args) {
  const auto text = args.Option("group");
  if (!text) return 0;
  int64_t group = -1;
  size_t pos = 0;
  if (!ScanInt(*text, pos, group) || pos != text->size() || group < 0 || group >= kGroupCount)
    throw UsageError{"--group takes 0 to 3"};
  return static_cast<int>(group);
}

// The channels whose runs the command reports.
std::vector<int> GroupChannels(CliSession& session, int group) {
  std::vector<int> out;
  for (const Channel& c : session.channels())
    if (c.group == group && c.acquiring) out.push_back(c.index);
  return out;
}

// A channel failed when a file its post-run settings ask for was not written.
bool OutputsComplete(const Channel& c, const PostrunOutputs& o) {
  return (!c.postrun_save_data || !o.data_path.empty()) &&
         (!c.postrun_save_results || !o.results_path.empty()) &&
         (!c.postrun_add_results_log || !o.log_path.empty());
}

void PrintRuns(CliSession& session, const PostrunContext& postrun, const std::vector<int>& list,
               bool json, std::ostream& out) {
  ChannelTable& channels = session.channels();
  if (json) {
    nlohmann::ordered_json doc = nlohmann::ordered_json::array();
    for (int k : list) {
      const Channel& c = channels[k];
      const PostrunOutputs& o = postrun.outputs[static_cast<size_t>(k)];
      nlohmann::ordered_json peaks = nlohmann::ordered_json::array();
      for (const PeakRecord& p : c.peak_results) peaks.push_back(PeakJson(p));
      doc.push_back({{"channel", k + 1},
                     {"data_file", o.data_path},
                     {"results_file", o.results_path},
                     {"results_log", o.log_path},
                     {"complete", OutputsComplete(c, o)},
                     {"sample_count", c.sample_count},
                     {"peaks", peaks}});
    }
    out << nlohmann::ordered_json{{"runs", doc}}.dump(2) << "\n";
    return;
  }
  for (int k : list) {
    const Channel& c = channels[k];
    const PostrunOutputs& o = postrun.outputs[static_cast<size_t>(k)];
    out << "channel " << k + 1 << ": " << c.sample_count << " samples, "
        << c.peak_results.size() << " peaks"
        << (OutputsComplete(c, o) ? "" : " (a post-run file was NOT written)") << "\n";
    if (!o.data_path.empty()) out << "  data file:    " << o.data_path << "\n";
    if (!o.results_path.empty()) out << "  results file: " << o.results_path << "\n";
    if (!o.log_path.empty()) out << "  results log:  " << o.log_path << "\n";
    for (const PeakRecord& p : c.peak_results) {
      out << "  " << FormatFixed(channels.SamplesToMmF(p.apex) / 1000.0, 3) << " min  area "
          << FormatFixed(p.area, 3) << "  height " << p.height << "  "
          << (p.component ? p.component->name.str() : std::string("-")) << "\n";
    }
  }
}

// A restart of the group is still to come.
bool CyclePending(CliSession& session, int group) {
  for (const Channel& c : session.channels())
    if (c.group == group && c.acquiring && c.postrun_cycle && c.postrun_cycle_reference > 0)
      return true;
  return false;
}

}  // namespace

int RunAcquire(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() > 1) throw UsageError{"expected at most one control file"};
  const int group = GroupOption(args);
  if (const auto dir = args.Option("dir"); dir && ::chdir(dir->c_str()) != 0)
    throw UsageError{"cannot enter installation directory " + *dir};
  // The installation's settings file, unless one is named.
  CliSession session(err, args.settings_file.empty() ? std::string(settings::kFileName)
                                                     : args.settings_file);
  HeadlessHost& host = session.host();
  const std::string program_dir = ExecutableDirectory();

  FileCredentialStore credentials(FileCredentialStore::DefaultPath());
  ControlFile method;
  method.overall = DefaultOverallSettings(&session.settings());
  ControlFileContext method_ctx{session.channels(), method,      host,
                                &session.settings(), &credentials, program_dir};
  session.InstallComponentReader(method_ctx);
  const std::string control =
      args.positional.empty() ? std::string(kDefaultControlFile) : args.positional[0];
  LoadControlFile(method_ctx, control, ControlFileLoad{.report_missing = false});
  ApplyChromatogramOptions(method.overall, session.chromatograms().options);
  session.integration().options.protect_run = method.overall.protect_run != 0;

  SteadyClock clock;
  DlopenLoader loader;
  AcquisitionDriver driver(loader);
  DriverRelays relays(session.channels(), driver);
  AcquisitionContext ctx(session.channels(), driver, clock, host, session.settings(), relays);
  ctx.program_dir = program_dir;
  ctx.integration = session.integration();
  ctx.hooks.board_model = [&method] { return static_cast<int>(method.overall.board_model); };
  ctx.hooks.current_control_file = [&method] { return method.current_control_file; };
  ctx.hooks.load_incremental_control_file = [&method_ctx](const std::string& path) {
    LoadIncrementalControlFile(method_ctx, path);
  };
  ctx.hooks.reset_relays_at_end = [&method] { return method.overall.reset_relays != 0; };
  // Program setpoints go out through the driver between and during runs.
  ProgramOutput programs(session.channels(), method.overall, &session.settings());
  programs.hooks.send_temp = [&driver](int32_t value, int channel) {
    driver.SendTemp(value, channel);
  };
  programs.hooks.run_clock = [&ctx] { return ReadClock(ctx); };
  ctx.hooks.send_output = [&programs](int channel, int32_t mm) { programs.SendOutput(channel, mm); };
  ctx.hooks.output_tick = [&programs] { programs.OutputTick(); };

  if (!Reinitialize(ctx)) {
    err << "corvantile-cli acquire: the acquisition driver did not start\n";
    return 1;
  }
  // Post-run actions: results as the method's report settings choose them,
  // in the user's regional number and date forms.
  LoadReportPrecision(method.reports, &session.settings());
  MeasureContext measure;
  measure.quant = session.quant();
  measure.settings = MethodResultSettings(method.overall);
  ResultsContext results{session.channels(), method, host, measure, UserDecimalSeparator(),
                         UserShortDateFormat()};
  PostrunContext postrun(session.channels(), method, host, session.chromatograms(), results);
  postrun.integration = session.integration();
  postrun.settings = &session.settings();
  postrun.calibration = &session.calibration();
  {
    const std::string& ini = session.settings().path();
    const size_t dir_length = ini.size() - FileNamePart(ini).size();
    const std::string ini_dir = dir_length > 1 ? ini.substr(0, dir_length - 1) : ".";
    postrun.failed_email_dir = JoinPath(ini_dir, "FailedEmails");
  }
  bool quit = false;
  postrun.hooks.close_program = [&quit] { quit = true; };
  InstallPostrunHooks(ctx, postrun);

  ResumeRuns(ctx);
  if (!session.channels().GroupRunning(group) && !StartGroup(ctx, group, true)) {
    ShutDownAcquisition(ctx);
    return 1;
  }

  TimerLoop loop(clock);
  const AcquisitionTimers timers = StartAcquisitionTimers(loop, ctx);
  g_interrupted = 0;
  auto previous = std::signal(SIGINT, OnInterrupt);
  loop.Add(100, [&] {
    const bool busy = session.channels().GroupRunning(group) || CyclePending(session, group);
    if (g_interrupted || quit || !busy) loop.Stop();
  });
  loop.Run();
  std::signal(SIGINT, previous);
  StopAcquisitionTimers(loop, timers);
  // An interrupted run still goes through its post-run actions: nothing
  // acquired is lost.
  if (session.channels().GroupRunning(group)) StopGroup(ctx, group, true);

  const std::vector<int> list = GroupChannels(session, group);
  ShutDownAcquisition(ctx);
  PrintRuns(session, postrun, list, args.json, out);
  bool complete = !list.empty();
  for (int k : list)
    complete = complete && OutputsComplete(session.channels()[k], postrun.outputs[static_cast<size_t>(k)]);
  return complete ? 0 : 1;
}

}  // namespace corv::cli
