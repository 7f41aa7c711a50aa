#pragma once
// The heartbeat of the running system: every tick collects the new readings
// from the driver, conditions and stores them, executes due events, watches
// for readings that fall behind the clock, ends full runs, starts runs on
// remote start and drives the periodic work of the subsystems above.

#include <cstdint>

#include "acquisition/AcquisitionContext.h"

namespace corv {

// Milli-minutes of lag (about one second) beyond which a channel is reported.
inline constexpr int64_t kLagReportMilliMinutes = 16;
// A read slower than this many ticks (about 3.3 s) makes the channels catch up.
inline constexpr int64_t kSlowReadTicks = 60;
// Ticks after a run's stop (about 1.1 s) during which its remote start is ignored.
inline constexpr int64_t kRemoteStartDeadTicks = 20;
// Ticks between periodic re-integrations of a running channel (one minute).
inline constexpr int64_t kReintegrateTicks = 1092;
// Countdown of the notice that the acquisition system is not functioning.
inline constexpr int kAcquisitionFailureCountdown = 15;

// ReadClock: run-clock ticks, continuous when the system clock goes back.
inline int64_t ReadClock(AcquisitionContext& ctx) {
  return ctx.run_clock.Read();
}

// One tick message: AcquisitionTick, one pipe request, the queue step (or the
// cycle check when no queue is active), the alarm flash and the datalogger
// results step.
void HandleTickMessage(AcquisitionContext& ctx);
// One output message: the programs' output tick.
void HandleOutputMessage(AcquisitionContext& ctx);

// One acquisition step: read the driver (or handle its failure), check for
// lag, end full runs, start groups on remote start, autorange dataloggers,
// re-integrate running channels once a minute, refresh the display and check
// alarms.
void AcquisitionTick(AcquisitionContext& ctx);

// The driver callback's work for one reading of channel 0..5: polarity,
// offset, absorbance, baseline channel, muting, storing with its events, and
// the same raw reading for the next channel when that one acquires from this
// one. `chained` is true for that second delivery.
void StoreReading(AcquisitionContext& ctx, int channel, int32_t raw, bool chained);

// Calls the driver's read_data with a callback that hands every reading to
// StoreReading for `ctx`. False when the driver reports a hardware failure.
bool ReadDriver(AcquisitionContext& ctx);

// With [Ostrand] CatchUp on: pads every running channel with its last sample
// up to the sample that the clock says is due (never past its capacity).
// Events are not executed for padded samples.
void CatchUp(AcquisitionContext& ctx);

// Whether the group of channel `channel` has had a remote start. Within
// kRemoteStartDeadTicks of the channel's last stop (and of the program's
// start) the answer is no, and what the driver reports is discarded.
bool RemoteStartFired(AcquisitionContext& ctx, int channel);

bool AnyChannelAcquiring(const ChannelTable& channels);
// Some channel's post-run processing is in progress.
bool AnyPostrunBusy(const ChannelTable& channels);
// The autosampler queue is active.
bool QueueActive(const AcquisitionContext& ctx);

}  // namespace corv
