// acquire: the program's start-up without windows (settings file, channels,
// control file, driver, resume), one run of a trigger group until it ends,
// then the run's chromatograms saved and their peaks listed.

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
#include "integration/Reintegrate.h"
#include "method/ControlFile.h"
#include "method/CredentialStore.h"
#include "method/ProgramOutput.h"
#include "method/SettingsKeys.h"
#include "method/SettingsLocation.h"
#include "platform/Clock.h"
#include "platform/TimerLoop.h"
#include "quant/ComponentFile.h"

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

// Where each finished channel's data file went, with its peaks.
struct SavedRun {
  int channel;
  std::string path;
  bool saved;
};

std::vector<SavedRun> SaveGroup(CliSession& session, const ControlFile& method, int group) {
  std::vector<SavedRun> saved;
  for (Channel& c : session.channels()) {
    if (c.group != group || !c.acquiring || c.data_file.empty()) continue;
    Reintegrate(session.channels(), c.index, session.integration());
    const std::string path =
        ToNativePath(JoinPath(method.overall.data_file_path.str(), c.data_file.str()));
    const bool ok = WriteChromatogram(session.chromatograms(), c.index, path, true, false) == 1;
    saved.push_back({c.index, path, ok});
  }
  return saved;
}

void PrintRuns(const CliSession& session, const std::vector<SavedRun>& runs, bool json,
               std::ostream& out) {
  auto& channels = const_cast<CliSession&>(session).channels();
  if (json) {
    nlohmann::ordered_json doc = nlohmann::ordered_json::array();
    for (const SavedRun& r : runs) {
      const Channel& c = channels[r.channel];
      nlohmann::ordered_json peaks = nlohmann::ordered_json::array();
      for (const PeakRecord& p : c.peak_results) peaks.push_back(PeakJson(p));
      doc.push_back({{"channel", r.channel + 1},
                     {"data_file", r.path},
                     {"saved", r.saved},
                     {"sample_count", c.sample_count},
                     {"peaks", peaks}});
    }
    out << nlohmann::ordered_json{{"runs", doc}}.dump(2) << "\n";
    return;
  }
  for (const SavedRun& r : runs) {
    const Channel& c = channels[r.channel];
    out << "channel " << r.channel + 1 << ": " << c.sample_count << " samples, "
        << c.peak_results.size() << " peaks, data file " << (r.saved ? "" : "NOT saved: ")
        << r.path << "\n";
    for (const PeakRecord& p : c.peak_results) {
      out << "  " << FormatFixed(channels.SamplesToMmF(p.apex) / 1000.0, 3) << " min  area "
          << FormatFixed(p.area, 3) << "  height " << p.height << "  "
          << (p.component ? p.component->name.str() : std::string("-")) << "\n";
    }
  }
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
  method_ctx.hooks.read_components = [&host](Channel& c, const std::string& path) {
    return ReadComponentFile(path, c, nullptr, host) >= 0;
  };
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
    if (g_interrupted || !session.channels().GroupRunning(group)) loop.Stop();
  });
  loop.Run();
  std::signal(SIGINT, previous);
  StopAcquisitionTimers(loop, timers);
  if (session.channels().GroupRunning(group)) StopGroup(ctx, group, false);

  const std::vector<SavedRun> runs = SaveGroup(session, method, group);
  ShutDownAcquisition(ctx);
  PrintRuns(session, runs, args.json, out);
  bool all_saved = !runs.empty();
  for (const SavedRun& r : runs) all_saved = all_saved && r.saved;
  return all_saved ? 0 : 1;
}

}  // namespace corv::cli
