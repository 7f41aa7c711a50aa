#pragma once
// What happens when the acquisition system stops working: the notice "Acquisition
// system is not functioning" with its 15-second countdown, a new driver
// initialisation when the countdown runs out, and giving up when the user
// presses OK.

#include "acquisition/AcquisitionContext.h"

namespace corv {

enum class RecoveryOutcome {
  Recovered,  // the driver works again and the channels acquire
  GaveUp,     // the user pressed OK
  Pending,    // the host came back early; the tick retries when the countdown is over
};

// Shows the notice and retries until the driver works or the user gives up.
// On success the channels acquire again (after a read failure the running
// channels catch up first); when the user gives up after a read failure,
// every running group is stopped with post-run processing.
RecoveryOutcome RecoverDriver(AcquisitionContext& ctx, DriverRecovery::Origin origin);

// Run by the tick: retries a pending recovery once its countdown is over.
// Returns false when nothing was pending.
bool RetryPendingRecovery(AcquisitionContext& ctx, RecoveryOutcome& outcome);

}  // namespace corv
