#include "automation/AutosamplerQueue.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "acquisition/AcquisitionContext.h"
#include "acquisition/AcquisitionEngine.h"
#include "acquisition/RunControl.h"
#include "automation/QueueTexts.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "core/TaggedFile.h"
#include "core/TimeBase.h"
#include "platform/Host.h"
#include "postrun/Postrun.h"

namespace corv {

using namespace queue_text;

AutosamplerQueue::AutosamplerQueue(AcquisitionContext& acquisition, PostrunContext& postrun)
    : acq_(acquisition), postrun_(postrun) {
  RegisterQueueTexts();
}

void AutosamplerQueue::Changed() {
  CallHook(hooks.changed);
}

void AutosamplerQueue::set_batch_editing(bool on) {
  if (on && state_ == kQueueIdle) state_ = kQueueBatchEditing;
  if (!on && state_ == kQueueBatchEditing) state_ = kQueueIdle;
}

void AutosamplerQueue::ClearRestartReferences() {
  const int group = acq_.channels[0].group;
  for (Channel& c : acq_.channels)
    if (c.group == group) c.postrun_cycle_reference = 0;
}

// Unattended, a warning would wait for a click nobody gives.
void AutosamplerQueue::Refuse(const std::string& text) {
  if (acq_.host.unattended())
    acq_.host.Notice(text, kFileNoticeSeconds);
  else
    acq_.host.Warn(text);
}

void AutosamplerQueue::EndProgram() {
  if (!acq_.host.unattended() || program_ended_) return;
  program_ended_ = true;
  CallHook(hooks.end_program);
}

bool AutosamplerQueue::BeginFromCommandLine(const std::string& queue_path, bool loaded) {
  program_ended_ = false;
  ForgetProgress(false);
  resumed_ = false;
  resumed_finished_ = 0;
  std::optional<QueueProgress> earlier;
  // Reprocessing acquires nothing: starting it again from the top loses no sample.
  if (loaded && !settings.reprocess) {
    progress_.queue = QueueFileIdentity(queue_path);
    if (progress_.queue.known()) progress_path_ = QueueProgressPath(queue_path);
    if (!progress_path_.empty()) earlier = ReadQueueProgress(progress_path_, acq_.host);
    if (earlier && !(earlier->queue == progress_.queue)) {
      acq_.host.Trace("Autosampler progress " + progress_path_ +
                      " is of another version of the queue file: the queue starts at its "
                      "first row");
      earlier.reset();
    }
  }
  const bool started = loaded && (earlier ? Resume(*earlier) : BeginPass());
  if (!started && state_ == kQueueIdle) EndProgram();
  return started;
}

bool AutosamplerQueue::Begin() {
  ForgetProgress(true);
  resumed_ = false;
  resumed_finished_ = 0;
  return BeginPass();
}

bool AutosamplerQueue::BeginPass() {
  passes_done_ = 0;
  program_ended_ = false;
  start_failed_ = false;
  if (settings.delay <= 0) settings.delay = kDefaultQueueDelay;
  return StartQueue();
}

// Goes on in the pass the progress names, at the row that was running: its
// run was lost with the program. Rows that finished are not run again.
bool AutosamplerQueue::Resume(const QueueProgress& earlier) {
  passes_done_ = earlier.passes_done;
  program_ended_ = false;
  start_failed_ = false;
  if (settings.delay <= 0) settings.delay = kDefaultQueueDelay;
  progress_.passes_done = passes_done_;
  progress_.finished = earlier.finished;
  resumed_finished_ = static_cast<int>(earlier.finished.size());
  resumed_ = true;
  int row = std::max({earlier.row, settings.first_row, 1});
  while (RowDone(row)) ++row;
  const int count = static_cast<int>(entries.size());
  if (row > count || (settings.last_row > 0 && row > settings.last_row)) {
    // The pass had ended; only its advance was lost.
    ++passes_done_;
    progress_.finished.clear();
    if (settings.restart && !(settings.repeat > 0 && passes_done_ >= settings.repeat))
      return StartQueue();
    NoteQueueEnded();
    Changed();
    EndProgram();
    return true;
  }
  acq_.host.Trace("Autosampler queue " + source_path + " resumed at row " + std::to_string(row) +
                  " of pass " + std::to_string(passes_done_ + 1) + " (" +
                  std::to_string(resumed_finished_) + " rows of it finished before)");
  return StartQueueAt(row);
}

bool AutosamplerQueue::RowDone(int row) const {
  return std::find(progress_.finished.begin(), progress_.finished.end(), row) !=
         progress_.finished.end();
}

void AutosamplerQueue::WriteProgress() {
  if (!progress_path_.empty()) WriteQueueProgress(progress_path_, progress_, acq_.host);
}

void AutosamplerQueue::NoteRowLoaded() {
  if (progress_path_.empty()) return;
  if (progress_.passes_done != passes_done_) {
    progress_.passes_done = passes_done_;
    progress_.finished.clear();
  }
  progress_.row = current_row_;
  WriteProgress();
}

void AutosamplerQueue::NoteRowFinished() {
  if (progress_path_.empty()) return;
  if (!RowDone(current_row_)) progress_.finished.push_back(current_row_);
  WriteProgress();
}

// The queue ran to its end: nothing is left to resume.
void AutosamplerQueue::NoteQueueEnded() {
  ForgetProgress(true);
}

void AutosamplerQueue::ForgetProgress(bool remove_file) {
  if (remove_file && !progress_path_.empty()) std::remove(ToNativePath(progress_path_).c_str());
  progress_path_.clear();
  progress_ = {};
}

bool AutosamplerQueue::StartQueue() {
  return StartQueueAt(std::max(settings.first_row, 1));
}

bool AutosamplerQueue::StartQueueAt(int row) {
  if (acq_.channels.AnyChannelRunning()) {
    Refuse(LookupString(kChannelRunning));
    return false;
  }
  if (entries.empty()) {
    Refuse(LookupString(kQueueEmpty));
    return false;
  }
  acq_.cycle_count[0] = 0;
  for (Channel& c : acq_.channels)
    if (c.group == 0) c.postrun_remaining = c.postrun_repeat;
  state_ = kQueueRunning;
  paused_ = false;
  wait_state_ = 0;
  current_row_ = row;
  seen_stop_clock_ = acq_.channels[0].run_stop_clock;
  if (!LoadQueueRow(current_row_)) {
    // A start row beyond the list (or beyond the last row) runs nothing.
    state_ = kQueueIdle;
    Changed();
    acq_.host.Notice(Message(kNoRowToRun, {int64_t{current_row_}}), kFileNoticeSeconds);
    return false;
  }
  NoteRowLoaded();
  Changed();
  if (RefuseRowOverInstallationFile()) return false;
  if (settings.reprocess) {
    if (settings.pause_for_review && !row_unreadable_) {
      paused_ = true;
    } else {
      ReprocessRow();
    }
    Changed();
    return true;
  }
  bool differ = false;
  for (const Channel& c : acq_.channels) differ = differ || (c.active != 0) != (c.acquiring != 0);
  if (differ && !Reinitialize(acq_)) {
    state_ = kQueueIdle;
    Changed();
    return false;
  }
  if (settings.wait_for_remote_start) {
    // The first run waits for its remote start like every later one; without
    // this the tick would never take the start and the queue would hang.
    wait_state_ = 2;
    return true;
  }
  return StartRow();
}

// Starts channel 1's group for the loaded row. A start that fails ends the
// queue: trying the next row with the same fault would only fail again.
bool AutosamplerQueue::StartRow() {
  const int group = acq_.channels[0].group;
  script_not_sent_ = false;
  const bool started = IsValidGroup(group) && StartGroup(acq_, group, true);
  if (started) return !DropRowWithoutInjection();
  EndWithFailedStart();
  return false;
}

void AutosamplerQueue::ScriptNotSent() {
  if (state_ != kQueueRunning || settings.reprocess) return;
  // Dropped once the start, or the tick whose events sent it, is over.
  script_not_sent_ = true;
}

// A run whose autosampler commands did not go out holds no sample: it is
// stopped without post-run (nothing saved or logged under the sample's
// name) and the queue ends.
bool AutosamplerQueue::DropRowWithoutInjection() {
  if (!script_not_sent_) return false;
  script_not_sent_ = false;
  if (state_ != kQueueRunning) return false;
  const int row = current_row_;
  if (acq_.channels.GroupRunning(0)) StopGroup(acq_, 0, false);
  EndWithFailure(Message(kScriptNotSent, {int64_t{row}}));
  return true;
}

// A row whose run would be saved over a file the installation itself uses
// (its settings, a method, this queue) ends the queue before anything is
// acquired: the save would destroy the installation and report success.
bool AutosamplerQueue::RefuseRowOverInstallationFile() {
  if (!hooks.installation_file_at) return false;
  for (int k = 0; k < kChannelCount; ++k) {
    const Channel& c = acq_.channels[k];
    if (k != 0 && !(c.group == 0 && c.acquiring)) continue;
    const std::string used = hooks.installation_file_at(k);
    if (used.empty()) continue;
    paused_ = false;
    EndWithFailure(Message(kDataFileInUse, {int64_t{current_row_}, c.data_file.str(), used}));
    return true;
  }
  return false;
}

// Whether a run of the queue has ended (its post-run actions over) since
// the last call.
bool AutosamplerQueue::RunFinished() {
  const Channel& first = acq_.channels[0];
  if (first.run_stop_clock <= first.run_start_clock || first.run_stop_clock == seen_stop_clock_)
    return false;
  seen_stop_clock_ = first.run_stop_clock;
  return true;
}

// A run whose data file could not be saved (a full disk, a folder that
// refuses it) stops the queue: the next rows would use up their samples for
// runs that cannot be kept either.
bool AutosamplerQueue::StopOnUnsavedRun() {
  for (int k = 0; k < kChannelCount; ++k) {
    const Channel& c = acq_.channels[k];
    if (c.group != 0 || !c.acquiring || !c.postrun_save_data) continue;
    if (!postrun_.outputs[static_cast<size_t>(k)].data_path.empty()) continue;
    EndWithFailure(Message(kRunNotSaved, {int64_t{current_row_}, c.data_file.str()}));
    return true;
  }
  return false;
}

void AutosamplerQueue::EndWithFailedStart() {
  EndWithFailure(Message(kRowDidNotStart, {int64_t{current_row_}}));
}

// The queue stops as failed (a command-line queue then exits with an error,
// an unattended program ends), saying why.
void AutosamplerQueue::EndWithFailure(const std::string& notice) {
  start_failed_ = true;
  ClearRestartReferences();
  state_ = kQueueIdle;
  wait_state_ = 0;
  acq_.host.Notice(notice, kFileNoticeSeconds);
  Changed();
  EndProgram();
}

// Reprocessing the loaded row. One whose chromatogram did not read is only
// reported: its post-run actions would save an empty chromatogram over the
// stored one and report a run that was never processed. It still counts as
// done, so the next row follows after the delay.
void AutosamplerQueue::ReprocessRow() {
  if (!row_unreadable_) {
    CallHook(acq_.hooks.run_postrun, 0);
    return;
  }
  const QueueEntry& entry = entries[static_cast<size_t>(current_row_ - 1)];
  acq_.channels[0].postrun_cycle_reference = std::max<int64_t>(ReadClock(acq_), 1);
  acq_.host.Notice(Message(kRowDataUnreadable, {int64_t{current_row_}, entry.data_file.str()}),
                   kFileNoticeSeconds);
  CallHook(hooks.row_not_read, current_row_);
}

bool AutosamplerQueue::StopQueue() {
  if (state_ != kQueueRunning) {
    acq_.host.Warn(LookupString(kNotActive));
    return false;
  }
  if (!settings.reprocess && acq_.channels.GroupRunning(0)) StopGroup(acq_, 0, true);
  ClearRestartReferences();
  state_ = kQueueIdle;
  wait_state_ = 0;
  paused_ = false;
  current_row_ = std::max(settings.first_row, 1);
  Changed();
  return true;
}

bool AutosamplerQueue::LoadQueueRow(int row) {
  const int count = static_cast<int>(entries.size());
  if ((settings.last_row > 0 && row > settings.last_row) || row < 1 || row > count) return false;
  const QueueEntry entry = entries[static_cast<size_t>(row - 1)];
  Channel& first = acq_.channels[0];
  if (!entry.control_file.empty()) {
    // A method that cannot be read is reported for its row; the row still
    // runs, with the method loaded before it, under its own data file name.
    if (hooks.load_method && !hooks.load_method(entry.control_file.str()))
      acq_.host.Notice(Message(kRowMethodMissing, {int64_t{row}, entry.control_file.str()}),
                       kFileNoticeSeconds);
    for (int k = 0; k < kChannelCount; ++k)
      if (acq_.channels[k].group == 0) CallHook(hooks.load_channel_files, k);
  }
  if (!entry.data_file.empty()) first.data_file = entry.data_file.str();
  row_unreadable_ = false;
  if (settings.reprocess) {
    const bool loaded = !entry.data_file.empty() && hooks.load_data_file &&
                        hooks.load_data_file(entry.data_file.str());
    row_unreadable_ = !loaded;
    if (!loaded) FreeSampleBuffer(first);
    acq_.host.RequestRedraw(0);
  }
  return true;
}

bool AutosamplerQueue::AdvanceQueue() {
  // Rows of a resumed pass that finished before the start are not run again.
  do ++current_row_;
  while (RowDone(current_row_));
  if (!LoadQueueRow(current_row_)) {
    ClearRestartReferences();
    state_ = kQueueIdle;
    wait_state_ = 0;
    ++passes_done_;
    Changed();
    if (settings.restart && !settings.reprocess &&
        !(settings.repeat > 0 && passes_done_ >= settings.repeat))
      StartQueue();
    else
      NoteQueueEnded();
    if (state_ == kQueueIdle) EndProgram();
    return false;
  }
  NoteRowLoaded();
  if (RefuseRowOverInstallationFile()) return false;
  // A remote start while reprocessing would acquire over the chromatogram
  // being processed.
  if (settings.wait_for_remote_start && !settings.reprocess) wait_state_ = 2;
  Changed();
  return true;
}

void AutosamplerQueue::QueueTick() {
  // A notice shown from a step lets ticks run inside it: they wait.
  if (state_ != kQueueRunning || in_step_) return;
  if (HookAnswer(acq_.hooks.printer_busy, false)) return;
  in_step_ = true;
  if (DropRowWithoutInjection()) {
    in_step_ = false;
    return;
  }
  Channel& first = acq_.channels[0];
  const int64_t now = ReadClock(acq_);
  const bool busy = AnyPostrunBusy(acq_.channels);
  const int64_t reference = first.postrun_cycle_reference;
  const bool delay_passed = reference > 0 && now - reference > MilliMinutesToTicks(settings.delay);
  if (settings.reprocess) {
    if (!busy && !paused_ && delay_passed) {
      first.postrun_cycle_reference = 0;
      if (AdvanceQueue()) {
        if (settings.pause_for_review && !row_unreadable_) {
          paused_ = true;
          Changed();
        } else {
          ReprocessRow();
        }
      }
    }
  } else if (first.acquiring && !first.running) {
    bool stopped = false;
    if (!busy && RunFinished()) {
      stopped = StopOnUnsavedRun();
      if (!stopped) NoteRowFinished();
    }
    if (stopped) {
      // The queue has stopped.
    } else if (settings.wait_for_remote_start) {
      if (wait_state_ == 1 && reference > 0 && !busy &&
          now - reference >= kRemoteStartAdvanceTicks) {
        first.postrun_cycle_reference = 0;
        AdvanceQueue();
      }
    } else if (delay_passed) {
      first.postrun_cycle_reference = 0;
      if (AdvanceQueue()) StartRow();
    }
  }
  in_step_ = false;
}

void AutosamplerQueue::Continue() {
  if (!paused_ || state_ != kQueueRunning) return;
  CallHook(acq_.hooks.run_postrun, 0);
  paused_ = false;
  Changed();
}

void AutosamplerQueue::EndQueueMode() {
  if (state_ != kQueueRunning) return;
  ClearRestartReferences();
  state_ = kQueueIdle;
  wait_state_ = 0;
  paused_ = false;
  Changed();
}

void AutosamplerQueue::InsertRows(int at, const std::vector<QueueEntry>& rows) {
  at = std::clamp(at, 0, static_cast<int>(entries.size()));
  entries.insert(entries.begin() + at, rows.begin(), rows.end());
  if (running() && at < current_row_) current_row_ += static_cast<int>(rows.size());
  Changed();
}

bool AutosamplerQueue::DeleteRow(int row) {
  if (row < 1 || row > static_cast<int>(entries.size())) return false;
  if (running() && row == current_row_) return false;
  entries.erase(entries.begin() + (row - 1));
  // The next row is the one after the running row, wherever it now stands.
  if (running() && row < current_row_) --current_row_;
  Changed();
  return true;
}

void AutosamplerQueue::Install() {
  RunHooks& h = acq_.hooks;
  h.queue_state = [this] { return state_; };
  h.queue_wait_state = [this] { return wait_state_; };
  h.set_queue_wait_state = [this](int s) { wait_state_ = s; };
  h.reset_queue = [this] {
    if (state_ == kQueueRunning) state_ = kQueueIdle;
    wait_state_ = 0;
  };
  h.end_queue_mode = [this] { EndQueueMode(); };
  h.queue_step = [this] { QueueTick(); };
  postrun_.queue_running = [this] { return running(); };
  postrun_.queue_reprocessing = [this] { return reprocessing(); };
}

}  // namespace corv
