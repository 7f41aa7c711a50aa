/*
 * Integrates a channel and the channels it merges from a reset state, and builds the records last
 * because they copy the merged channels' results.
 */
#include "integration/Reintegrate.h"

#include "integration/IntegrateStep.h"
#include "integration/IntegrationParameters.h"
#include "integration/PeakResults.h"

namespace corv {

namespace {

bool ResetAndIntegrate(ChannelTable& table, int channel, const IntegrationContext& context) {
  ResetIntegration(table[channel]);
  return IntegrateStep(table, channel, context);
}

}  // namespace

bool Reintegrate(ChannelTable& table, int channel, const IntegrationContext& context) {
  if (channel < 0 || channel >= kChannelCount) return true;
  bool ok = ResetAndIntegrate(table, channel, context);
  const auto& merge = table[channel].merge;
  for (int other = 0; other < kChannelCount; ++other) {
    if (other != channel && merge[static_cast<size_t>(other)] != 0) {
      // The call stands before `&& ok` so that an earlier failure does not short-circuit it and
      // leave this channel without its reset and integration.
      ok = ResetAndIntegrate(table, other, context) && ok;
    }
  }
  BuildPeakResults(table, channel, context);
  return ok;
}

}  // namespace corv
