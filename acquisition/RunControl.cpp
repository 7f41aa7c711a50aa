#include "acquisition/RunControl.h"

#include <ctime>

#include "acquisition/AcquisitionEngine.h"
#include "acquisition/DriverInitialization.h"
#include "acquisition/DriverRecovery.h"
#include "core/Messages.h"
#include "core/TimeBase.h"
#include "integration/IntegrationParameters.h"
#include "integration/Reintegrate.h"
#include "method/EventTable.h"
#include "method/SettingsFile.h"
#include "platform/Host.h"

namespace corv {

namespace {

using ChannelMarks = std::array<bool, kChannelCount>;

struct GroupCensus {
  int assigned = 0;
  int available = 0;
  int running = 0;
  ChannelMarks to_start{};  // available and not running
};

GroupCensus CountGroup(const ChannelTable& channels, int group) {
  GroupCensus census;
  for (int k = 0; k < kChannelCount; ++k) {
    const Channel& ch = channels[k];
    if (ch.group != group) continue;
    ++census.assigned;
    if (!ch.acquiring) continue;
    ++census.available;
    if (ch.running) {
      ++census.running;
    } else {
      census.to_start[static_cast<size_t>(k)] = true;
    }
  }
  return census;
}

// The message that refuses the start, or 0.
int RefusalMessage(const GroupCensus& census) {
  if (census.assigned == 0) return msg::kNoChannelsInGroup;
  if (census.available == 0) return msg::kNoActiveChannelsInGroup;
  if (census.running > 0) return msg::kGroupAlreadyRunning;
  return 0;
}

// A run length that gives no sample (zero, negative or shorter than one
// sample) would make an empty run, and its post-run save would replace the
// last data file with nothing. Warns about the first such channel to start.
bool RefuseWithoutRunLength(AcquisitionContext& ctx, const GroupCensus& census) {
  for (int k = 0; k < kChannelCount; ++k) {
    if (!census.to_start[static_cast<size_t>(k)]) continue;
    if (ctx.channels.MmToSamples(ctx.channels[k].run_length) > 0) continue;
    ctx.host.Warn(Message(msg::kNoRunLength, {int64_t{k + 1}}));
    return true;
  }
  return false;
}

// Queue bookkeeping, or the repeat and cycle counts.
void CountStart(AcquisitionContext& ctx, int group, bool user_start) {
  if (QueueActive(ctx)) {
    CallHook(ctx.hooks.set_queue_wait_state, 1);
    return;
  }
  if (!user_start) {
    ++ctx.cycle_count[static_cast<size_t>(group)];
    return;
  }
  for (Channel& ch : ctx.channels)
    if (ch.group == group) ch.postrun_remaining = ch.postrun_repeat;
  ctx.cycle_count[static_cast<size_t>(group)] = 0;
  if (group == 0) CallHook(ctx.hooks.reset_queue);
}

std::tm LocalNow(const AcquisitionContext& ctx) {
  if (ctx.hooks.local_time) return ctx.hooks.local_time();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// A fresh buffer for the run length, the event cursor at the top and the
// events due at time 0. False when the buffer cannot be allocated.
bool PrepareChannel(AcquisitionContext& ctx, int k) {
  Channel& ch = ctx.channels[k];
  ch.postrun_cycle_reference = 0;
  FreeSampleBuffer(ch);
  // The integration starts over with the run: the detector's position, its
  // thresholds and the integration events belong to the samples just freed.
  ResetIntegration(ch);
  if (!ctx.channels.AllocateSampleBuffer(ch, 0, ctx.host)) return false;
  ch.sample_interval = static_cast<int32_t>(ctx.channels.SamplesToMm(1));
  ch.next_event = ch.events.empty() ? nullptr : &ch.events.front();
  ExecuteDueEvents(ch, 0, ctx.relays, ctx.host);
  CallHook(ctx.hooks.reset_alarms, k);
  return true;
}

void MarkRunning(AcquisitionContext& ctx, int k, int64_t t, const std::tm& local) {
  Channel& ch = ctx.channels[k];
  ch.run_start_clock = t;
  ch.last_reintegrate_clock = t;
  ch.run_elapsed = 0;
  ch.run_month = local.tm_mon + 1;
  ch.run_day = local.tm_mday;
  ch.run_year = local.tm_year + 1900;
  ch.run_hour = local.tm_hour;
  ch.run_minute = local.tm_min;
  ch.run_second = local.tm_sec;
  ch.running = 1;
  ctx.driver.SetRunStatus(1, k);
}

// The data file name of each channel of the group for the run just started.
void NameDataFiles(AcquisitionContext& ctx, int group) {
  const bool queue = QueueActive(ctx);
  for (int k = 0; k < kChannelCount; ++k) {
    Channel& ch = ctx.channels[k];
    if (ch.group != group || !ch.acquiring) continue;
    const auto exists = [&] { return HookAnswer(ctx.hooks.data_file_exists, false, k); };
    if (queue) {
      if (HookAnswer(ctx.hooks.overwrite_protect, false) && exists())
        CallHook(ctx.hooks.advance_file_name, k);
      continue;
    }
    CallHook(ctx.hooks.assign_run_file_name, k);
    if (ch.postrun_remaining > 0) --ch.postrun_remaining;
  }
}

void StopChannel(AcquisitionContext& ctx, int k) {
  Channel& ch = ctx.channels[k];
  ctx.driver.SetRunStatus(0, k);
  ch.running = 0;
  ch.run_stop_clock = ReadClock(ctx);
  if (ctx.hooks.current_control_file) ch.control_file = ctx.hooks.current_control_file();
  if (HookAnswer(ctx.hooks.reset_relays_at_end, false)) {
    ClearChannelRelays(ctx, k);
    ctx.relays.RefreshRelayWindow();
  }
  ch.output_muted = 0;
  ch.inverted = 0;
  CallHook(ctx.hooks.send_output, k, 0);
  ctx.host.RequestRedraw(k);
}

void WriteRunStatus(AcquisitionContext& ctx, int group, bool running) {
  ctx.settings.Write(settings::kRunStatusGroup[static_cast<size_t>(group)], running ? "1" : "0");
}

// After a stop with post-run: "0" once no post-run processing is in
// progress (ours ran, or waits for the sequence that queued it), unless the
// group runs again.
void SettleGroupRunStatus(AcquisitionContext& ctx, int group) {
  bool& waiting = ctx.run_status_after_postrun[static_cast<size_t>(group)];
  if (ctx.channels.GroupRunning(group)) {
    waiting = false;
    return;
  }
  waiting = AnyPostrunBusy(ctx.channels);
  if (!waiting) WriteRunStatus(ctx, group, false);
}

}  // namespace

bool StartGroup(AcquisitionContext& ctx, int group, bool user_start) {
  // Channels can only be assigned to groups 0..3.
  const GroupCensus census = IsValidGroup(group) ? CountGroup(ctx.channels, group) : GroupCensus{};
  if (const int refusal = RefusalMessage(census); refusal != 0) {
    ctx.host.Warn(Message(refusal));
    return false;
  }
  if (RefuseWithoutRunLength(ctx, census)) return false;
  CountStart(ctx, group, user_start);
  const std::string incremental = ctx.settings.Read(settings::kIncrementalControlFilename);
  if (!incremental.empty()) {
    CallHook(ctx.hooks.load_incremental_control_file, incremental);
    // The incremental file may set the run lengths too.
    if (RefuseWithoutRunLength(ctx, census)) return false;
  }
  const std::tm local = LocalNow(ctx);
  const int64_t t = ReadClock(ctx);
  for (int k = 0; k < kChannelCount; ++k)
    if (census.to_start[static_cast<size_t>(k)] && !PrepareChannel(ctx, k)) return false;
  for (int k = 0; k < kChannelCount; ++k)
    if (census.to_start[static_cast<size_t>(k)]) MarkRunning(ctx, k, t, local);
  NameDataFiles(ctx, group);
  WriteRunStatus(ctx, group, true);
  ctx.run_status_after_postrun[static_cast<size_t>(group)] = false;
  ctx.host.RequestRedraw(-1);
  return true;
}

void StopGroup(AcquisitionContext& ctx, int group, bool with_postrun) {
  if (!IsValidGroup(group)) return;
  ChannelMarks marked{};
  bool any = false;
  for (int k = 0; k < kChannelCount; ++k) {
    const Channel& ch = ctx.channels[k];
    marked[static_cast<size_t>(k)] = ch.running && ch.group == group;
    any = any || marked[static_cast<size_t>(k)];
  }
  // A remote start that came during the run must not restart the group.
  ctx.driver.RemoteStart(group);
  for (int k = 0; k < kChannelCount; ++k)
    if (marked[static_cast<size_t>(k)]) StopChannel(ctx, k);
  if (!any || !with_postrun) {
    // A post-run still to come keeps the "1" until it has saved the run.
    if (!ctx.run_status_after_postrun[static_cast<size_t>(group)])
      WriteRunStatus(ctx, group, false);
    if (any) CallHook(ctx.hooks.end_queue_mode);
    return;
  }
  for (int k = 0; k < kChannelCount; ++k)
    if (ctx.channels[k].group == group) CallHook(ctx.hooks.run_postrun, k);
  SettleGroupRunStatus(ctx, group);
  // Sequences queued behind ours have run too.
  SettleRunStatus(ctx);
}

void SettleRunStatus(AcquisitionContext& ctx) {
  for (int group = 0; group < kGroupCount; ++group)
    if (ctx.run_status_after_postrun[static_cast<size_t>(group)]) SettleGroupRunStatus(ctx, group);
}

bool ClearGroup(AcquisitionContext& ctx, int group) {
  if (!IsValidGroup(group)) return false;
  if (ctx.channels.GroupRunning(group)) {
    ctx.host.Warn(Message(msg::kCannotClearGroupDuringRun));
    return false;
  }
  for (int k = 0; k < kChannelCount; ++k) {
    Channel& ch = ctx.channels[k];
    if (ch.group != group) continue;
    FreeSampleBuffer(ch);
    ctx.host.RequestRedraw(k);
  }
  return true;
}

bool Reinitialize(AcquisitionContext& ctx) {
  const bool ok = InitializeDriver(ctx);
  if (ok) {
    SetAcquiringFromActive(ctx.channels);
  } else {
    ClearAcquiring(ctx.channels);
  }
  CallHook(ctx.hooks.lay_out_display);
  return ok;
}

bool ReinitializeAfterSettings(AcquisitionContext& ctx) {
  if (ctx.settings.Read(settings::kOstrandAutoInit) == 0) return false;
  ctx.driver.Forget();
  if (InitializeDriver(ctx)) {
    ApplySettingsInitialization(ctx);
    return true;
  }
  ClearAcquiring(ctx.channels);
  if (!AnyChannelActive(ctx.channels)) return false;
  return RecoverDriver(ctx, DriverRecovery::Origin::SettingsChange) == RecoveryOutcome::Recovered;
}

void ResumeRuns(AcquisitionContext& ctx, bool group0) {
  if (group0 && ctx.settings.Read(settings::kRunStatusGroup[0]) != 0 && !QueueActive(ctx))
    StartGroup(ctx, 0, true);
  if (ctx.settings.Read(settings::kRunStatusGroup[1]) != 0) StartGroup(ctx, 1, true);
}

void ShutDownAcquisition(AcquisitionContext& ctx) {
  for (int group = 0; group < kGroupCount; ++group) {
    // Groups 0 and 1 always write their status; the others only when they
    // ran, so that no group is left marked as running.
    if (group <= 1 || ctx.channels.GroupRunning(group)) StopGroup(ctx, group, false);
  }
  ctx.driver.Forget();
}

void ReintegrateChannel(AcquisitionContext& ctx, int channel) {
  if (ctx.hooks.reintegrate) {
    ctx.hooks.reintegrate(channel);
    return;
  }
  Reintegrate(ctx.channels, channel, ctx.integration);
}

}  // namespace corv
