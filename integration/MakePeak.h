#pragma once
// The peak record of a completed point.

#include "core/Channel.h"
#include "integration/IntegrationContext.h"

namespace corv {

// Builds the record of the peak that ends at `p`, or finds the record that
// already has `p`'s apex; then identifies and quantitates it through the
// context's results pass and marks it manual when `p` is. Skimmed riders and
// their parents are merged first: a parent takes the parent shares of the
// riders next to it, and of a skimmed pair whose share is 0 only the higher
// apex is reported, with both areas. No record is made for an area below
// `area_reject` or not above 0, or when allocation fails ("Out of memory").
// Returns the record, or null.
PeakRecord* MakePeak(IntegrationPoint& p, Channel& channel, const IntegrationContext& context);

}  // namespace corv
