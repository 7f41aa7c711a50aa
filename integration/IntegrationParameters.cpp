/*
 * Turns sensitivity percentages and timed events into a channel's working detector fields. A reset
 * derives those fields from the channel's stored sensitivities; events applied afterwards
 * overwrite the working fields or the mode but leave the stored percentages alone, so the next
 * reset starts from the same settings. Force codes go back to the caller and are not kept in the
 * channel.
 */
#include "integration/IntegrationParameters.h"

#include <algorithm>
#include <cmath>

namespace corv {

void SetPeakSensitivity(Channel& channel, double percent) {
  // Above 100 the window would shrink to nothing and the stride turn
  // negative: such values never reach the detector.
  const double ps = std::isnan(percent) ? 0.0 : std::clamp(percent, 0.0, 100.0);
  const double f = (100.0 - ps) / 100.0;
  // At 50 percent f is 0.5, which gives stride 11, count 5 and a start of 55; at 100 percent f is
  // 0 and all three are 1.
  channel.detect_step = 1 + static_cast<int32_t>(std::trunc(20.0 * f));
  channel.detect_count = f >= 0.05 ? 5 : 1 + static_cast<int32_t>(std::trunc(100.0 * f));
  channel.detect_threshold = 1;
  channel.detect_start = channel.detect_step * channel.detect_count;
}

void SetBaseSensitivity(Channel& channel, double percent) {
  channel.base_threshold = percent / 100.0 * 10000.0;
}

void ResetIntegration(Channel& channel) {
  channel.ipoints.Clear();
  channel.undo_points.clear();
  channel.redo_points.clear();
  channel.peak_results.Clear();
  channel.ipoints_tail = nullptr;
  channel.last_real_ipoint = nullptr;
  channel.integrated_count = 0;
  channel.detect_next = 0;
  channel.below_data_from = 0;
  // Zero never equals the granularity in use, which is at least 1, so the next stay-below-data
  // pass walks from the first point.
  channel.below_data_granularity = 0;
  channel.slope_state = kRising;
  channel.next_integ_event = channel.events.empty() ? nullptr : &channel.events.front();
  SetPeakSensitivity(channel, channel.peak_sensitivity);
  SetBaseSensitivity(channel, channel.base_sensitivity);
  channel.integ_mode = kModeAuto;
}

namespace {

// Mode that an INTEG event selects, or -1 for events that keep the mode.
int32_t ModeOfEvent(int32_t kind) {
  switch (kind) {
    case kEventIntegAuto:
      return kModeAuto;
    case kEventIntegNone:
      return kModeNone;
    case kEventIntegDrop:
      return kDrop;
    case kEventIntegBased:
      return kBased;
    case kEventIntegLeadSkim:
      return kLeadSkim;
    case kEventIntegTrailSkim:
      return kTrailSkim;
    case kEventIntegLeadHoriz:
      return kLeadHoriz;
    case kEventIntegTrailHoriz:
      return kTrailHoriz;
    case kEventIntegInhibit:
      return kInhibit;
    case kEventIntegRubberBand:
      return kRubberBand;
    default:
      return -1;
  }
}

// Inhibit and rubber band also select a mode; the other three events listed here only return a
// code.
int ForceOfEvent(int32_t kind) {
  switch (kind) {
    case kEventIntegInhibit:
    case kEventIntegImmediate:
    case kEventIntegRubberBand:
    case kEventIntegRubberBandStop:
      return kForcePoint;
    case kEventIntegZero:
      return kForceZeroPoint;
    default:
      return kForceNone;
  }
}

}  // namespace

int ApplyIntegEvent(Channel& channel, const EventEntry& event) {
  if (event.kind == kEventPeakSensitivity) SetPeakSensitivity(channel, event.value);
  if (event.kind == kEventBaseSensitivity) SetBaseSensitivity(channel, event.value);
  if (const int32_t mode = ModeOfEvent(event.kind); mode >= 0) channel.integ_mode = mode;
  return ForceOfEvent(event.kind);
}

int64_t EventSampleIndex(const EventEntry& event, int timing_rate) {
  // Widening first keeps the product in 64 bits, and dividing last keeps the fraction: time 1 at
  // rate 20 gives 1200 / 1000 = 1, where 60 / 1000 alone would be 0.
  return static_cast<int64_t>(event.time) * timing_rate * 60 / 1000;
}

}  // namespace corv
