#include "acquisition/AcquisitionEngine.h"
#include "acquisition/Datalogger.h"
#include "acquisition/DriverInitialization.h"
#include "acquisition/DriverRecovery.h"
#include "acquisition/RunControl.h"
#include "core/Messages.h"
#include "core/TimeBase.h"
#include "integration/IntegrateStep.h"
#include "platform/Host.h"

namespace corv {

namespace {

void TraceClockSteps(AcquisitionContext& ctx) {
  if (ctx.run_clock.backward_steps() == ctx.traced_clock_steps) return;
  ctx.traced_clock_steps = ctx.run_clock.backward_steps();
  ctx.host.Trace(ctx.run_clock.last_diagnostic());
}

// Reports the first running channel whose stored samples are more than about
// a second behind the clock. Only a diagnostic: CatchUp closes the gap.
void CheckLag(AcquisitionContext& ctx) {
  const ChannelTable& channels = ctx.channels;
  for (int k = 0; k < kChannelCount; ++k) {
    const Channel& ch = channels[k];
    if (!ch.running) continue;
    const int64_t elapsed = TicksToMilliMinutes(ReadClock(ctx) - ch.run_start_clock);
    const int64_t expected = channels.MmToSamples(elapsed);
    const int64_t have = channels.SamplesToMm(ch.sample_count);
    if (elapsed - have <= kLagReportMilliMinutes) continue;
    ctx.host.Trace(FormatText(
        "Channel %d is lagging behind by %.2f sec after %.2f seconds, expected %ld samples but "
        "have only %ld",
        {int64_t{k + 1}, static_cast<double>(elapsed - have) * 60 / 1000,
         static_cast<double>(elapsed) * 60 / 1000, expected, int64_t{ch.sample_count}}));
    return;
  }
}

// Reads the driver, or deals with its failure. False when the tick
// ends here (the driver was brought back after a failure).
bool ReadStep(AcquisitionContext& ctx, int64_t t0) {
  RecoveryOutcome outcome{};
  if (RetryPendingRecovery(ctx, outcome)) return outcome != RecoveryOutcome::Recovered;
  if (!AnyChannelAcquiring(ctx.channels)) return true;
  if (!ReadDriver(ctx)) {
    ClearAcquiring(ctx.channels);
    return RecoverDriver(ctx, DriverRecovery::Origin::ReadFailure) != RecoveryOutcome::Recovered;
  }
  CheckLag(ctx);
  if (ReadClock(ctx) - t0 > kSlowReadTicks) {
    CatchUp(ctx);
    CallHook(ctx.hooks.lay_out_display);
  }
  return true;
}

// A run ends when any running channel of its group has a full buffer.
void EndFullRuns(AcquisitionContext& ctx) {
  for (int k = 0; k < kChannelCount; ++k) {
    const Channel& ch = ctx.channels[k];
    if (ch.running && ch.sample_count >= ch.capacity && IsValidGroup(ch.group))
      StopGroup(ctx, ch.group, true);
  }
}

// The first idle channel whose group has had a remote start starts
// that group; while the queue waits for its next remote start, only channel 1
// counts.
void StartOnRemoteStart(AcquisitionContext& ctx) {
  if (!QueueActive(ctx)) {
    for (int k = 0; k < kChannelCount; ++k) {
      const Channel& ch = ctx.channels[k];
      if (ch.remote_start && ch.acquiring && !ch.running && RemoteStartFired(ctx, k)) {
        StartGroup(ctx, ch.group, true);
        return;
      }
    }
    return;
  }
  const Channel& first = ctx.channels[0];
  if (HookAnswer(ctx.hooks.queue_wait_state, 0) == 2 && first.acquiring && !first.running &&
      RemoteStartFired(ctx, 0)) {
    StartGroup(ctx, first.group, true);
  }
}

// Once a minute each running channel that integrates is integrated
// afresh; then the new samples are drawn. True when any was re-integrated.
bool ReintegrateRunning(AcquisitionContext& ctx) {
  if (!ctx.channels.AnyChannelRunning()) return false;
  bool any = false;
  for (int k = 0; k < kChannelCount; ++k) {
    Channel& ch = ctx.channels[k];
    if (!ch.running || !ch.integrate) continue;
    const int64_t now = ReadClock(ctx);
    if (now - ch.last_reintegrate_clock <= kReintegrateTicks) continue;
    ch.last_reintegrate_clock = now;
    ReintegrateChannel(ctx, k);
    any = true;
  }
  CallHook(ctx.hooks.extend_traces);
  return any;
}

// The samples stored since the last pass are integrated here, on the tick,
// so that both programs hold the same points and peaks at the same sample
// count whether or not anything is drawn. A channel that stopped gets its
// closing pass the same way.
void IntegrateNewSamples(AcquisitionContext& ctx) {
  for (int k = 0; k < kChannelCount; ++k) {
    const Channel& ch = ctx.channels[k];
    if (ch.integrated_count < ch.sample_count) IntegrateStep(ctx.channels, k, ctx.integration);
  }
}

// The readouts, a full redraw after a re-integration, and the alarms of the running channels.
void RefreshAndCheckAlarms(AcquisitionContext& ctx, bool reintegrated) {
  CallHook(ctx.hooks.update_readouts);
  if (reintegrated) ctx.host.RequestRedraw(-1);
  for (int k = 0; k < kChannelCount; ++k) {
    const Channel& ch = ctx.channels[k];
    if (ch.running && ch.sample_count > 0) CallHook(ctx.hooks.check_alarms, k);
  }
}

}  // namespace

bool AnyChannelAcquiring(const ChannelTable& channels) {
  for (int k = 0; k < kChannelCount; ++k)
    if (channels[k].acquiring) return true;
  return false;
}

bool AnyPostrunBusy(const ChannelTable& channels) {
  for (int k = 0; k < kChannelCount; ++k)
    if (channels[k].postrun_busy) return true;
  return false;
}

bool QueueActive(const AcquisitionContext& ctx) {
  return HookAnswer(ctx.hooks.queue_state, 0) != 0;
}

bool RemoteStartFired(AcquisitionContext& ctx, int channel) {
  const Channel& ch = ctx.channels[channel];
  if (!IsValidGroup(ch.group)) return false;
  const bool fired = ctx.driver.RemoteStart(ch.group);
  // The driver keeps a pulse until it is asked: one that came during the
  // dead time is taken off it here, or it would start a run once the dead
  // time is over.
  if (ReadClock(ctx) < ch.run_stop_clock + kRemoteStartDeadTicks) return false;
  ctx.remote_start_text[static_cast<size_t>(ch.group)] = fired ? '1' : '0';
  return fired;
}

void AcquisitionTick(AcquisitionContext& ctx) {
  const int64_t t0 = ReadClock(ctx);
  TraceClockSteps(ctx);
  SettleRunStatus(ctx);
  if (!ReadStep(ctx, t0)) return;
  EndFullRuns(ctx);
  StartOnRemoteStart(ctx);
  DataloggerAutorange(ctx);
  IntegrateNewSamples(ctx);
  RefreshAndCheckAlarms(ctx, ReintegrateRunning(ctx));
}

void HandleTickMessage(AcquisitionContext& ctx) {
  AcquisitionTick(ctx);
  CallHook(ctx.hooks.serve_pipe_request);
  if (QueueActive(ctx)) {
    CallHook(ctx.hooks.queue_step);
  } else {
    CallHook(ctx.hooks.check_cycles);
  }
  CallHook(ctx.hooks.alarm_flash_step);
  DataloggerResultsStep(ctx);
}

void HandleOutputMessage(AcquisitionContext& ctx) {
  CallHook(ctx.hooks.output_tick);
}

}  // namespace corv
