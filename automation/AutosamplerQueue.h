#pragma once
// The autosampler queue: a list of injections, each with its method (control
// file) and data file name, run one after the other unattended. Each row's
// method is loaded, group 0 is started (or the instrument's remote start is
// awaited), post-run processing saves and reports the run, and after the
// delay the next row follows. In batch reprocessing mode the same list
// re-processes chromatograms already on disk.
//
// The queue runs on the acquisition tick (queue_step replaces the automatic
// restart check while it is active) and reaches the rest of the station
// through the acquisition and post-run contexts and a few hooks.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "automation/QueueProgress.h"
#include "core/Text.h"

namespace corv {

struct AcquisitionContext;
struct PostrunContext;

// One injection. A row without a control file runs with the method loaded.
struct QueueEntry {
  FixedText<266> control_file;
  FixedText<266> data_file;
};

// What the queue file keeps (restart .. mark_interval) and the switches of
// the queue window that it does not.
struct QueueSettings {
  bool restart = false;
  int32_t first_row = 1;  // below 1 counts as 1
  int32_t last_row = 0;   // 0: to the end
  int32_t delay = 0;      // milli-minutes between runs
  int32_t repeat = 0;     // passes with restart on; 0: endless
  int32_t mark_interval = 0;
  bool wait_for_remote_start = false;
  bool reprocess = false;
  bool pause_for_review = false;
};

// The delay the Start button gives a queue whose delay is 0 or less.
inline constexpr int32_t kDefaultQueueDelay = 100;
// With remote starts, the next row is loaded this many clock ticks (about
// five seconds) after the scheduled end of the run.
inline constexpr int64_t kRemoteStartAdvanceTicks = 90;

enum QueueState : int { kQueueIdle = 0, kQueueRunning = 1, kQueueBatchEditing = 2 };

// What the queue asks of the station around it. Unset hooks do nothing.
struct QueueHooks {
  // Loads a control file for all channels without reporting a missing file;
  // false when it was not loaded.
  std::function<bool(const std::string& path)> load_method;
  // Reloads one channel's component, program and event files.
  std::function<void(int channel)> load_channel_files;
  // Reprocessing: reads a stored chromatogram into channel 1; false when it
  // could not be read.
  std::function<bool(const std::string& path)> load_data_file;
  // Reprocessing: row `row` (1-based) was not processed, as its chromatogram
  // did not read.
  std::function<void(int row)> row_not_read;
  // The installation file (its settings file, a method, the queue file, a
  // results log ...) that channel `channel`'s run would be saved over, as
  // the save names it; empty when none.
  std::function<std::string(int channel)> installation_file_at;
  // The queue has ended by itself and the program runs unattended.
  std::function<void()> end_program;
  // Rows, state or counters changed: the queue window redraws.
  std::function<void()> changed;
};

class AutosamplerQueue {
 public:
  AutosamplerQueue(AcquisitionContext& acquisition, PostrunContext& postrun);
  AutosamplerQueue(const AutosamplerQueue&) = delete;
  AutosamplerQueue& operator=(const AutosamplerQueue&) = delete;

  std::vector<QueueEntry> entries;
  QueueSettings settings;
  // The queue file the rows came from; empty when they were not loaded.
  std::string source_path;
  QueueHooks hooks;

  int state() const { return state_; }
  int current_row() const { return current_row_; }
  int passes_done() const { return passes_done_; }
  bool paused() const { return paused_; }
  int wait_state() const { return wait_state_; }
  // A row's run did not start (or was not saved, or would have been saved
  // over an installation file) since the last Begin (in any pass).
  bool start_failed() const { return start_failed_; }
  bool running() const { return state_ == kQueueRunning; }
  bool reprocessing() const { return running() && settings.reprocess; }
  // The grid editor's batch save of control files sets state 2 around it.
  void set_batch_editing(bool on);

  // The Start button: passes back to 0, a delay of 0 or less becomes
  // kDefaultQueueDelay, then StartQueue. The progress file of an earlier
  // command-line start goes: this start is not its continuation.
  bool Begin();
  // Refused with a warning (unattended, a self-closing notice) while a
  // channel runs or when the list is empty, and with a notice when the
  // first row is past the list or the last row. Loads the first row and
  // starts its run (or waits for the remote start, or runs channel 1's
  // post-run actions when reprocessing; a row whose chromatogram does not
  // read is reported instead). False when the queue did not start; it is
  // idle then.
  bool StartQueue();
  // Refused with a warning when idle. Stops a running group 0 with its
  // post-run actions, so that nothing acquired is lost.
  bool StopQueue();
  // The next row; at the end of the list a pass is counted and the queue
  // restarts, goes idle or ends the unattended program. False at the end.
  bool AdvanceQueue();
  // Loads row `row` (1-based). False when it is beyond `last_row` or the list.
  bool LoadQueueRow(int row);
  // The command-line start of the rows read from `queue_path` (when the
  // file was `loaded`): as Begin, with the queue's progress kept beside the
  // file (QueueProgress.h) while it runs, and removed when the queue ends by
  // itself. When a progress file of the same queue file's bytes is there
  // (an earlier start that ended without finishing, a crash), the queue
  // goes on in that pass at the row that was running (its run was lost)
  // and skips the rows that finished. A start that runs nothing ends an
  // unattended program, as nobody is there to start it again.
  bool BeginFromCommandLine(const std::string& queue_path, bool loaded);
  // Rows of the pass resumed by the last BeginFromCommandLine that had
  // finished before it (0 without a resume).
  int resumed_finished_rows() const { return resumed_finished_; }
  // The last BeginFromCommandLine went on from an earlier start's progress.
  bool resumed() const { return resumed_; }
  // The progress file kept for the running queue; empty when none.
  const std::string& progress_path() const { return progress_path_; }
  // Every acquisition tick while the queue is active.
  void QueueTick();
  // The Continue button of a pause for review.
  void Continue();
  // An autosampler script of the running row could not be sent: the row
  // fails (its run is dropped, not acquired as that sample) and the queue
  // stops, right after the run's start or the tick that sent the script.
  void ScriptNotSent();
  // The acquisition's ending of queue mode (a run stopped without post-run).
  void EndQueueMode();

  // Inserts `rows` before index `at` (0-based; the end at most). Rows put
  // at or before the running row move it down with them, so that no row is
  // run twice or skipped.
  void InsertRows(int at, const std::vector<QueueEntry>& rows);
  // Removes row `row` (1-based), except the running one; the running row
  // keeps its place in the list. False when refused or out of range.
  bool DeleteRow(int row);

  // Wires queue_state, queue_step and the other queue hooks of run control
  // and post-run processing to this queue.
  void Install();

 private:
  bool BeginPass();
  bool StartQueueAt(int row);
  bool Resume(const QueueProgress& progress);
  bool RowDone(int row) const;
  void NoteRowLoaded();
  void NoteRowFinished();
  void NoteQueueEnded();
  void WriteProgress();
  void ForgetProgress(bool remove_file);
  bool StartRow();
  void ReprocessRow();
  void Refuse(const std::string& text);
  void EndProgram();
  void EndWithFailedStart();
  void EndWithFailure(const std::string& notice);
  bool RefuseRowOverInstallationFile();
  bool RunFinished();
  bool DropRowWithoutInjection();
  bool StopOnUnsavedRun();
  void ClearRestartReferences();
  void Changed();

  AcquisitionContext& acq_;
  PostrunContext& postrun_;
  int state_ = kQueueIdle;
  int current_row_ = 1;
  int passes_done_ = 0;
  bool paused_ = false;
  int wait_state_ = 0;
  bool in_step_ = false;
  // Reprocessing: the loaded row's chromatogram did not read.
  bool row_unreadable_ = false;
  bool program_ended_ = false;
  bool start_failed_ = false;
  // Channel 1's stop clock of the last run whose end the queue has seen.
  int64_t seen_stop_clock_ = 0;
  bool script_not_sent_ = false;
  // The command-line start's progress file, what it holds, and how many
  // rows of the resumed pass had finished before the start.
  std::string progress_path_;
  QueueProgress progress_;
  int resumed_finished_ = 0;
  bool resumed_ = false;
};

}  // namespace corv
