#pragma once
// Initialising the driver with the current settings, and what follows a
// successful initialisation.

#include "acquisition/AcquisitionContext.h"
#include "acquisition/AcquisitionDriver.h"

namespace corv {

// The library ([Driver] DLLName, else the board model's), channel 1's port and
// rate, and per channel its `active` flag, 0 for a channel that acquires
// from the previous one.
DriverRequest CurrentDriverRequest(const AcquisitionContext& ctx);

// The driver initialisation with the current settings.
bool InitializeDriver(AcquisitionContext& ctx);

// Every channel's `acquiring` becomes its `active`.
void SetAcquiringFromActive(ChannelTable& channels);
void ClearAcquiring(ChannelTable& channels);
bool AnyChannelActive(const ChannelTable& channels);

// After a re-initialisation for changed hardware settings: `acquiring` from
// `active`, and for every channel the offset, polarity and autorange state
// reset, the relays cleared and the events due at time 0 executed.
void ApplySettingsInitialization(AcquisitionContext& ctx);

// ClearRelays of one channel: the hook when set, else the driver's
// clear_relays and the channel's eight flags.
void ClearChannelRelays(AcquisitionContext& ctx, int channel);

}  // namespace corv
