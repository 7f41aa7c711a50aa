/*
 * Repeats notice, countdown and driver initialisation until the driver works or the user gives up,
 * within one call or spread over ticks. When the host returns before the countdown is over,
 * RecoverDriver leaves the retry time in ctx.recovery and RetryPendingRecovery carries on from
 * there. Both the tick and a late OK check that state and act only while it is RetryPending, so
 * the first to act sets it to Idle.
 */
#include "acquisition/DriverRecovery.h"

#include <memory>

#include "acquisition/AcquisitionEngine.h"
#include "acquisition/DriverInitialization.h"
#include "acquisition/RunControl.h"
#include "core/Messages.h"
#include "platform/Host.h"

namespace corv {

namespace {

bool RetryInitialization(AcquisitionContext& ctx, DriverRecovery::Origin origin) {
  if (origin == DriverRecovery::Origin::SettingsChange) ctx.driver.Forget();
  return InitializeDriver(ctx);
}

void CompleteRecovery(AcquisitionContext& ctx, DriverRecovery::Origin origin) {
  if (origin == DriverRecovery::Origin::SettingsChange) {
    ApplySettingsInitialization(ctx);
    return;
  }
  CatchUp(ctx);
  SetAcquiringFromActive(ctx.channels);
  CallHook(ctx.hooks.lay_out_display);
}

void GiveUp(AcquisitionContext& ctx, DriverRecovery::Origin origin) {
  if (origin != DriverRecovery::Origin::ReadFailure) return;
  for (int k = 0; k < kChannelCount; ++k) {
    const Channel& ch = ctx.channels[k];
    // StopGroup clears `running` on the whole group, so with channels 0 and 2 in group 1, the pass
    // at k = 0 stops both and k = 2 is skipped.
    if (ch.running && IsValidGroup(ch.group)) StopGroup(ctx, ch.group, true);
  }
}

}  // namespace

RecoveryOutcome RecoverDriver(AcquisitionContext& ctx, DriverRecovery::Origin origin) {
  // 15 s gives 15000 * 14 / 100 = 2100, then 2100 * 13 / 100 = 273 ticks.
  const int64_t countdown_ticks = MillisecondsToRunTicks(kAcquisitionFailureCountdown * 1000);
  for (;;) {
    ctx.recovery = {DriverRecovery::State::NoticeShown, origin, 0};
    const int64_t shown = ReadClock(ctx);
    // The notice does not hold the tick: OK pressed while the retry waits
    // gives up then, as OK pressed at once does here.
    auto answer = std::make_shared<Answer>(Answer::TimedOut);
    // Tells an answer given inside NoticeThen, handled below, from one given later, handled in the
    // callback. Both flags are shared because the callback can outlive this call.
    auto waiting = std::make_shared<bool>(false);
    ctx.host.NoticeThen(Message(msg::kAcquisitionNotFunctioning), kAcquisitionFailureCountdown,
                        [&ctx, origin, answer, waiting](Answer closed) {
                          *answer = closed;
                          if (!*waiting || closed == Answer::TimedOut) return;
                          if (ctx.recovery.state != DriverRecovery::State::RetryPending) return;
                          ctx.recovery.state = DriverRecovery::State::Idle;
                          GiveUp(ctx, origin);
                        });
    *waiting = true;
    if (*answer != Answer::TimedOut) {
      ctx.recovery.state = DriverRecovery::State::Idle;
      GiveUp(ctx, origin);
      return RecoveryOutcome::GaveUp;
    }
    // TimedOut is also the initial value, so only the clock shows whether the countdown really ran
    // out.
    if (ReadClock(ctx) < shown + countdown_ticks) {
      ctx.recovery = {DriverRecovery::State::RetryPending, origin, shown + countdown_ticks};
      return RecoveryOutcome::Pending;
    }
    ctx.recovery.state = DriverRecovery::State::Idle;
    if (RetryInitialization(ctx, origin)) {
      CompleteRecovery(ctx, origin);
      return RecoveryOutcome::Recovered;
    }
  }
}

// `outcome` is written only when this returns true, which includes ticks still waiting for
// `retry_at`.
bool RetryPendingRecovery(AcquisitionContext& ctx, RecoveryOutcome& outcome) {
  if (ctx.recovery.state != DriverRecovery::State::RetryPending) return false;
  if (AnyChannelAcquiring(ctx.channels)) {
    // Someone initialised the driver meanwhile (the re-initialise command).
    ctx.recovery.state = DriverRecovery::State::Idle;
    return false;
  }
  outcome = RecoveryOutcome::Pending;
  if (ReadClock(ctx) < ctx.recovery.retry_at) return true;
  const DriverRecovery::Origin origin = ctx.recovery.origin;
  ctx.recovery.state = DriverRecovery::State::Idle;
  if (RetryInitialization(ctx, origin)) {
    CompleteRecovery(ctx, origin);
    outcome = RecoveryOutcome::Recovered;
    return true;
  }
  // A failed retry starts over with a new notice and may leave another retry pending.
  outcome = RecoverDriver(ctx, origin);
  return true;
}

}  // namespace corv
