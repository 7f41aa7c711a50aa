// queue: the program's unattended start-up without windows (settings file,
// default control file, driver), then an autosampler queue file run to its
// end: each row's method loaded, its run acquired (or, with --reprocess, its
// stored chromatogram processed again), its post-run actions run, and the
// files each row left printed as the row finishes.

#include <nlohmann/json.hpp>
#include <ostream>
#include <set>

#include "acquisition/RunControl.h"
#include "app/cli/CliCommand.h"
#include "app/cli/RecordJson.h"
#include "app/cli/UnattendedStation.h"
#include "automation/QueueFile.h"
#include "automation/QueueProgress.h"
#include "core/FileIO.h"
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

// What one channel of one row left behind.
struct RowRun {
  int row = 0;
  int channel = 0;
  std::string control_file;
  PostrunOutputs outputs;
  bool method_missing = false;
  std::string unreadable_data;  // reprocessing: the chromatogram that did not read
  bool complete = false;
};

nlohmann::ordered_json RowJson(const RowRun& r) {
  return {{"row", r.row},
          {"channel", r.channel + 1},
          {"control_file", r.control_file},
          {"data_file", r.outputs.data_path},
          {"results_file", r.outputs.results_path},
          {"results_log", r.outputs.log_path},
          {"control_file_missing", r.method_missing},
          {"data_file_unreadable", !r.unreadable_data.empty()},
          {"complete", r.complete}};
}

void PrintRow(const RowRun& r, std::ostream& out) {
  out << "row " << r.row << " channel " << r.channel + 1 << ": "
      << (r.control_file.empty() ? std::string("(method loaded)") : r.control_file);
  if (r.method_missing) out << " (control file NOT found)";
  if (!r.unreadable_data.empty())
    out << " (chromatogram " << r.unreadable_data << " could NOT be read: not processed)";
  else if (!r.complete)
    out << " (a post-run file was NOT written)";
  out << "\n";
  if (!r.outputs.data_path.empty()) out << "  data file:    " << r.outputs.data_path << "\n";
  if (!r.outputs.results_path.empty()) out << "  results file: " << r.outputs.results_path << "\n";
  if (!r.outputs.log_path.empty()) out << "  results log:  " << r.outputs.log_path << "\n";
  out.flush();
}

}  // namespace

int RunQueue(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 1) throw UsageError{"expected one queue file"};
  const std::string settings_path = EnterInstallation(args);
  const std::string queue_file = args.positional[0];

  InstallationLock lock;
  if (std::string why; !lock.Acquire(FolderPart(settings_path), why)) {
    err << "corvantile-cli queue: " << why << "\n";
    return 1;
  }

  UnattendedStation unattended(settings_path, err, "queue");
  Station& station = unattended.station();
  HeadlessHost& host = unattended.host();
  bool ended = false;
  station.on_close_program = [&ended] { ended = true; };

  // The installation's default method first, as the program's start-up has
  // it: rows without a control file run with it.
  station.LoadMethod(std::string(kDefaultControlFile), false);
  AutosamplerQueue& queue = station.queue();
  const QueueFileRead read = ReadQueueFile(queue_file, queue.entries, queue.settings, host);
  if (!read.usable()) {
    err << "corvantile-cli queue: queue file " << queue_file << " could not be read\n";
    return 1;
  }
  // The rows before a line that does not read run; the queue still fails.
  if (read.bad_row > 0)
    err << "corvantile-cli queue: row " << read.bad_row << " of " << queue_file
        << " could not be read [" << read.bad_text << "]: the " << read.bad_row - 1
        << " rows before it run\n";
  queue.settings.reprocess = args.HasFlag("reprocess");
  if (!queue.settings.reprocess && !station.InitializeDriver()) {
    err << "corvantile-cli queue: the acquisition driver did not start\n";
    return 1;
  }
  station.pipes().Open({}, FolderPart(settings_path));

  // Each row's outcome, taken when its post-run actions have run.
  std::vector<RowRun> rows;
  std::set<int> missing_rows;
  QueueHooks& hooks = queue.hooks;
  const auto load_method = hooks.load_method;
  hooks.load_method = [&, load_method](const std::string& path) {
    const bool loaded = load_method(path);
    if (!loaded) missing_rows.insert(queue.current_row());
    return loaded;
  };
  // Reprocessing: a row whose chromatogram does not read is not processed,
  // so no post-run outcome reports it; it fails here.
  hooks.row_not_read = [&](int row) {
    RowRun r;
    r.row = row;
    const QueueEntry& entry = queue.entries[static_cast<size_t>(row - 1)];
    r.control_file = entry.control_file.str();
    r.method_missing = missing_rows.count(row) > 0;
    r.unreadable_data = entry.data_file.empty() ? std::string("(none)") : entry.data_file.str();
    if (!args.json) PrintRow(r, out);
    rows.push_back(std::move(r));
  };
  RunHooks& run_hooks = station.acquisition().hooks;
  const auto run_postrun = run_hooks.run_postrun;
  run_hooks.run_postrun = [&, run_postrun](int channel) {
    run_postrun(channel);
    if (queue.state() != kQueueRunning) return;
    const Channel& c = station.channels()[channel];
    if (!c.acquiring && !(channel == 0 && queue.reprocessing())) return;
    RowRun r;
    r.row = queue.current_row();
    r.channel = channel;
    const QueueEntry& entry = queue.entries[static_cast<size_t>(r.row - 1)];
    r.control_file = entry.control_file.str();
    r.outputs = station.postrun().outputs[static_cast<size_t>(channel)];
    r.method_missing = missing_rows.count(r.row) > 0;
    r.complete = OutputsComplete(c, r.outputs) && !r.method_missing;
    if (!args.json) PrintRow(r, out);
    rows.push_back(std::move(r));
  };

  StopSignals signals;
  // A progress file of this queue file, left by a start that did not
  // finish (a crash), makes this start go on where that one stopped.
  queue.source_path = queue_file;
  const bool started = queue.BeginFromCommandLine(queue_file, true);
  if (queue.resumed())
    err << "corvantile-cli queue: " << queue_file << " goes on at row " << queue.current_row()
        << " of pass " << queue.passes_done() + 1 << " (progress in "
        << QueueProgressPath(queue_file) << ")\n";
  TimerLoop loop(unattended.clock());
  const UnattendedStation::Timers timers = unattended.StartTimers(loop, &lock);
  loop.Add(100, [&] {
    if (Interrupted() || ended || queue.state() == kQueueIdle) loop.Stop();
  });
  if (started) loop.Run();
  unattended.StopTimers(loop, timers);
  // An interrupted run still goes through its post-run actions.
  if (queue.state() == kQueueRunning) queue.StopQueue();
  const int passes = queue.passes_done();
  station.ShutDown();

  // A row that did not start in a later pass leaves every recorded row complete.
  // Rows that finished before a resume count as run.
  const bool ran = !rows.empty() || queue.resumed_finished_rows() > 0;
  bool complete = started && passes > 0 && ran && !queue.start_failed() && read.complete;
  for (const RowRun& r : rows) complete = complete && r.complete;
  if (args.json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const RowRun& r : rows) list.push_back(RowJson(r));
    out << JsonText(nlohmann::ordered_json{{"rows", list},
                                           {"passes", passes},
                                           {"unreadable_row", read.bad_row},
                                           {"complete", complete}})
        << "\n";
  } else {
    out << "passes completed: " << passes << "\n";
  }
  return complete ? 0 : 1;
}

}  // namespace corv::cli
