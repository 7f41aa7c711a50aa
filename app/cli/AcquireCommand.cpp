// acquire: the program's start-up without windows (settings file, channels,
// control file, driver, resume), the runs of a trigger group until it ends
// and no automatic restart is pending, each run's post-run actions (save,
// results file, results log, ...), then the files written and the peaks.

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <ostream>

#include "acquisition/RunControl.h"
#include "app/cli/CliCommand.h"
#include "app/cli/CliLogin.h"
#include "app/cli/RecordJson.h"
#include "app/cli/UnattendedStation.h"
#include "core/FileIO.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "method/ControlFile.h"
#include "method/CredentialStore.h"
#include "method/SettingsKeys.h"
#include "method/SettingsLocation.h"
#include "platform/Clock.h"
#include "platform/HeadlessHost.h"
#include "platform/TimerLoop.h"
#include "postrun/Postrun.h"
#include "station/InstallationLock.h"
#include "station/Station.h"
#include "view/StationView.h"

namespace corv::cli {

namespace {

// A missing option means group 0. Text left over after the number is refused as well: for "2x" the
// scan ends at position 1 while the text is 2 long.
int GroupOption(const CliArgs& args) {
  const auto text = args.Option("group");
  if (!text) return 0;
  int64_t group = -1;
  size_t pos = 0;
  if (!ScanInt(*text, pos, group) || pos != text->size() || group < 0 || group >= kGroupCount)
    throw UsageError{"--group takes 0 to 3"};
  return static_cast<int>(group);
}

// `list` holds zero-based channel indexes, which also select the entry of `postrun.outputs`; users
// see k + 1, so index 0 prints as channel 1.
void PrintRuns(ChannelTable& channels, const PostrunContext& postrun, const std::vector<int>& list,
               bool json, std::ostream& out) {
  if (json) {
    nlohmann::ordered_json doc = nlohmann::ordered_json::array();
    for (int k : list) {
      const Channel& c = channels[k];
      const PostrunOutputs& o = postrun.outputs[static_cast<size_t>(k)];
      nlohmann::ordered_json peaks = nlohmann::ordered_json::array();
      for (const PeakRecord& p : c.peak_results) peaks.push_back(PeakJson(p));
      // The three paths are given even when empty, so a reader of the JSON finds the same keys for
      // each run; the text form below leaves empty ones out.
      doc.push_back({{"channel", k + 1},
                     {"data_file", o.data_path},
                     {"results_file", o.results_path},
                     {"results_log", o.log_path},
                     {"complete", OutputsComplete(c, o)},
                     {"sample_count", c.sample_count},
                     {"peaks", peaks}});
    }
    out << JsonText(nlohmann::ordered_json{{"runs", doc}}) << "\n";
    return;
  }
  for (int k : list) {
    const Channel& c = channels[k];
    const PostrunOutputs& o = postrun.outputs[static_cast<size_t>(k)];
    out << "channel " << k + 1 << ": " << c.sample_count << " samples, " << c.peak_results.size()
        << " peaks" << (OutputsComplete(c, o) ? "" : " (a post-run file was NOT written)") << "\n";
    if (!o.data_path.empty()) out << "  data file:    " << o.data_path << "\n";
    if (!o.results_path.empty()) out << "  results file: " << o.results_path << "\n";
    if (!o.log_path.empty()) out << "  results log:  " << o.log_path << "\n";
    // SamplesToMmF turns the apex into thousandths of a minute, so 2500 prints as 2.500 min. A
    // peak that matched no component has a null pointer and prints "-".
    for (const PeakRecord& p : c.peak_results) {
      out << "  " << FormatFixed(channels.SamplesToMmF(p.apex) / 1000.0, 3) << " min  area "
          << FormatFixed(p.area, 3) << "  height " << p.height << "  "
          << (p.component ? p.component->name.str() : std::string("-")) << "\n";
    }
  }
}

// A restart of the group is still to come.
bool CyclePending(ChannelTable& channels, int group) {
  // One channel is enough to keep the group pending, but it must be acquiring, have the cycle
  // switched on and hold a reference above 0.
  for (const Channel& c : channels)
    if (c.group == group && c.acquiring && c.postrun_cycle && c.postrun_cycle_reference > 0)
      return true;
  return false;
}

}  // namespace

// Returns 0 only when the requested group started, at least one channel acquired and each listed
// channel's outputs are complete; otherwise 1. Usage errors leave as exceptions.
int RunAcquire(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() > 1) throw UsageError{"expected at most one control file"};
  const int group = GroupOption(args);
  // This may change the current folder, so it comes before the control file is looked for: a
  // relative name, the default one included, is resolved inside the installation.
  const std::string settings_path = EnterInstallation(args);
  const std::string control =
      args.positional.empty() ? std::string(kDefaultControlFile) : args.positional[0];
  if (!FileExists(control)) {
    err << "corvantile-cli acquire: control file " << control << " not found\n";
    return 1;
  }

  // Two runners on one installation would write over each other's runs.
  InstallationLock lock;
  // Taken before the station exists, so a second runner leaves without touching the driver or the
  // channels. As `lock` is declared ahead of `unattended`, it is also destroyed after it.
  if (std::string why; !lock.Acquire(FolderPart(settings_path), why)) {
    err << "corvantile-cli acquire: " << why << "\n";
    return 1;
  }

  UnattendedStation unattended(settings_path, err, "acquire");
  Station& station = unattended.station();
  bool quit = false;
  // The callback only sets the flag; the 100 ms check below reads it and ends the loop, so the
  // shutdown steps after the loop still run.
  station.on_close_program = [&quit] { quit = true; };
  if (!station.LoadMethod(control, true)) {
    err << "corvantile-cli acquire: control file " << control << " could not be read\n";
    return 1;
  }
  if (!station.InitializeDriver()) {
    err << "corvantile-cli acquire: the acquisition driver did not start\n";
    return 1;
  }

  // Other programs may follow the run through the FIFOs while it lasts.
  station.pipes().Open({}, FolderPart(settings_path));

  ChannelTable& channels = station.channels();
  // Entries are set and never cleared: a group that has already finished must still be found when
  // the results are gathered.
  std::array<bool, kGroupCount> ran{};
  const auto note_running = [&] {
    for (int g = 0; g < kGroupCount; ++g) ran[g] = ran[g] || channels.GroupRunning(g);
  };
  StopSignals signals;
  // Resuming comes before the start: if it already set the requested group running, that counts as
  // started and StartGroup is not called on it.
  station.ResumeRuns();
  // A refused start still lets resumed groups finish and save.
  const bool started =
      channels.GroupRunning(group) || StartGroup(station.acquisition(), group, true);
  // Needed before the loop, because the timer has not fired yet and the test for any group having
  // run decides whether the loop is entered at all.
  note_running();

  TimerLoop loop(unattended.clock());
  const UnattendedStation::Timers timers = unattended.StartTimers(loop, &lock);
  // Between two cycles a group is not running, and CyclePending alone keeps the loop alive. It is
  // asked only for groups that have run, so a cycle configured in an idle group cannot hold the
  // program open. Groups that start later are picked up by note_running.
  loop.Add(100, [&] {
    note_running();
    bool busy = false;
    for (int g = 0; g < kGroupCount; ++g)
      busy = busy || channels.GroupRunning(g) || (ran[g] && CyclePending(channels, g));
    if (Interrupted() || quit || !busy) loop.Stop();
  });
  if (std::any_of(ran.begin(), ran.end(), [](bool r) { return r; })) loop.Run();
  unattended.StopTimers(loop, timers);

  // An interrupted run still goes through its post-run actions: nothing
  // acquired is lost.
  for (int g = 0; g < kGroupCount; ++g)
    if (channels.GroupRunning(g)) StopGroup(station.acquisition(), g, true);

  std::vector<int> list;
  for (const Channel& c : channels)
    if (ran[static_cast<size_t>(c.group)] && c.acquiring) list.push_back(c.index);
  // The channels and the post-run outputs are still read below, so ShutDown() has to leave both in
  // place.
  station.ShutDown();
  PrintRuns(channels, station.postrun(), list, args.json, out);
  // A refused start gives status 1 even when resumed groups saved everything: with group 1 resumed
  // and complete but group 0 refused, the runs are printed and the result is still 1.
  bool complete = started && !list.empty();
  for (int k : list)
    complete =
        complete && OutputsComplete(channels[k], station.postrun().outputs[static_cast<size_t>(k)]);
  return complete ? 0 : 1;
}

}  // namespace corv::cli
