#pragma once
// A full re-integration: reset, integrate, results pass.

#include "core/Channel.h"
#include "integration/IntegrationContext.h"

namespace corv {

// Resets and integrates channel `channel` (0..5) and every other channel whose
// results it merges, then rebuilds its records (BuildPeakResults). Manual
// edits and their undo history are discarded. Returns false when a start
// point could not be allocated.
bool Reintegrate(ChannelTable& table, int channel, const IntegrationContext& context);

}  // namespace corv
