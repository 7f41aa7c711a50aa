#pragma once
// Runs start and stop per trigger group: all acquiring channels of a group
// start together with one start time and stop together. The run status of
// each group is kept in the settings file ([RunStatus] GroupN) so that runs
// interrupted by a crash or power failure resume at the next start-up.

#include "acquisition/AcquisitionContext.h"

namespace corv {

// Starts every acquiring, idle channel of group `group` (0..3). `user_start`
// is true for the commands, remote start, the start-up resume and remote
// control, false for a cycle restart. Refused, with a warning and no change,
// when the group has no channel (message 199), none acquiring (200) or one
// already running (201), or when a channel to start has no run length (9009:
// none, or too short for one sample; also checked after the incremental
// control file is loaded); false too when a buffer cannot be allocated (the
// channels prepared so far stay prepared but not running).
bool StartGroup(AcquisitionContext& ctx, int group, bool user_start);

// Stops the running channels of `group` and, when any channel was running,
// hands every channel of the group to post-run processing (`with_postrun`)
// or ends the autosampler queue mode. The group's run status becomes "0" at
// once without post-run, and with it only once post-run processing has
// saved the runs: a crash during post-run leaves the group to be resumed.
void StopGroup(AcquisitionContext& ctx, int group, bool with_postrun);

// Writes the run status "0" of every group stopped with post-run whose
// processing has ended since (it had waited for a sequence in progress); a
// group started again meanwhile keeps its "1". Run by every tick.
void SettleRunStatus(AcquisitionContext& ctx);

// Frees the buffers of the group's channels. Refused with "Cannot clear group
// during run" while any of them runs.
bool ClearGroup(AcquisitionContext& ctx, int group);

// The driver initialisation with the current settings; `acquiring` follows
// `active` on success and is cleared on failure; the display is laid out
// again either way.
bool Reinitialize(AcquisitionContext& ctx);

// After a settings dialog changed the hardware: only with [Ostrand] AutoInit
// on (false otherwise). Forgets the library and initialises again; on
// failure, unless no channel is active, shows the notice and retries when its
// countdown runs out. False when the user gives up, when no channel is
// active, or when the retry is left to the tick because the host did not wait
// for the countdown.
bool ReinitializeAfterSettings(AcquisitionContext& ctx);

// Start-up: [RunStatus] Group0 restarts group 0 (not while the autosampler
// queue is active, nor without `group0`), Group1 restarts group 1; groups 2
// and 3 are not resumed.
void ResumeRuns(AcquisitionContext& ctx, bool group0 = true);

// Exit: stops groups 0 and 1, and any other running group, without post-run
// (each writes its run status "0"), then closes the driver.
void ShutDownAcquisition(AcquisitionContext& ctx);

// Full re-integration of one channel (the reintegrate hook when set).
void ReintegrateChannel(AcquisitionContext& ctx, int channel);

}  // namespace corv
