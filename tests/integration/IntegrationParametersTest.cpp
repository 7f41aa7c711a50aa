/*
 * Pins down how integration settings become detector parameters, how a channel is put back to its
 * starting state, and how timed events act on it. The tests work on bare channels without samples,
 * since these functions touch nothing but the channel's fields and lists. Sensitivities end up as
 * a stride, a window and a threshold. Events pass through the same conversions later in a run, so
 * a value has to give the same parameters by either path.
 */
#include "integration/IntegrationParameters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corv {
namespace {

// The rows fit a stride of 1 + (100 − ps) / 5, truncated: 80 gives 5 and 96 gives 1.8, so 1. From
// 96 up the stride can't shrink further and the window does instead, as 101 − ps: 97 gives 4.
TEST(IntegrationParametersTest, PeakSensitivitySetsStrideAndWindow) {
  struct Case {
    double ps;
    int step, count;
  } cases[] = {{0, 21, 5},
               {50, 11, 5},
               {80, 5, 5},
               {90, 3, 5},
               {95, 2, 5},
               {96, 1, 5},
               {97, 1, 4},
               {98, 1, 3},
               {99, 1, 2},
               {100, 1, 1},
               // Out of range values are clamped so the detector always moves on.
               {150, 1, 1},
               {-5, 21, 5},
               {NAN, 21, 5}};
  for (const Case& c : cases) {
    Channel ch;
    SetPeakSensitivity(ch, c.ps);
    EXPECT_EQ(ch.detect_step, c.step) << c.ps;
    EXPECT_EQ(ch.detect_count, c.count) << c.ps;
    EXPECT_EQ(ch.detect_threshold, 1);
    EXPECT_EQ(ch.detect_start, c.step * c.count) << c.ps;
  }
}

TEST(IntegrationParametersTest, BaseSensitivityIsHundredUnitsPerPercent) {
  Channel ch;
  SetBaseSensitivity(ch, 60);
  EXPECT_DOUBLE_EQ(ch.base_threshold, 6000);
  // A fraction of a percent must survive the scaling: 0.25 × 100 = 25, not 0.
  SetBaseSensitivity(ch, 0.25);
  EXPECT_DOUBLE_EQ(ch.base_threshold, 25);
}

TEST(IntegrationParametersTest, ResetClearsResultsAndReloadsParameters) {
  Channel ch;
  ch.peak_sensitivity = 90;
  ch.base_sensitivity = 2;
  ch.events.push_back({});
  ch.ipoints.Create(3, 10, kDrop);
  ch.peak_results.Insert({});
  ch.undo_points.resize(3);
  ch.redo_points.resize(2);
  ch.integrated_count = 40;
  ch.detect_next = 42;
  ch.slope_state = 2;
  ch.integ_mode = 0;
  ResetIntegration(ch);
  EXPECT_TRUE(ch.ipoints.empty());
  EXPECT_TRUE(ch.peak_results.empty());
  EXPECT_TRUE(ch.undo_points.empty());
  EXPECT_TRUE(ch.redo_points.empty());
  EXPECT_EQ(ch.ipoints_tail, nullptr);
  EXPECT_EQ(ch.last_real_ipoint, nullptr);
  EXPECT_EQ(ch.integrated_count, 0);
  EXPECT_EQ(ch.detect_next, 0);
  EXPECT_EQ(ch.slope_state, kRising);
  EXPECT_EQ(ch.integ_mode, kModeAuto);
  // This points into the events vector, so adding events after a reset can leave it dangling.
  EXPECT_EQ(ch.next_integ_event, &ch.events.front());
  EXPECT_EQ(ch.detect_step, 3);
  EXPECT_DOUBLE_EQ(ch.base_threshold, 200);

  Channel empty;
  // A stale pointer shows that a reset without events writes null instead of leaving the field
  // alone.
  empty.next_integ_event = &ch.events.front();
  ResetIntegration(empty);
  EXPECT_EQ(empty.next_integ_event, nullptr);
}

TEST(IntegrationParametersTest, EventsSetModeAndForcePoints) {
  struct Case {
    int32_t kind;
    int32_t mode;  // expected mode, starting from drop (1)
    int force;
  } cases[] = {
      {kEventIntegAuto, kModeAuto, kForceNone},
      {kEventIntegNone, kModeNone, kForceNone},
      {kEventIntegDrop, kDrop, kForceNone},
      {kEventIntegBased, kBased, kForceNone},
      {kEventIntegLeadSkim, kLeadSkim, kForceNone},
      {kEventIntegTrailSkim, kTrailSkim, kForceNone},
      {kEventIntegLeadHoriz, kLeadHoriz, kForceNone},
      {kEventIntegTrailHoriz, kTrailHoriz, kForceNone},
      {kEventIntegInhibit, kInhibit, kForcePoint},
      {kEventIntegImmediate, kDrop, kForcePoint},
      {kEventIntegRubberBand, kRubberBand, kForcePoint},
      {kEventIntegRubberBandStop, kDrop, kForcePoint},
      {kEventIntegZero, kDrop, kForceZeroPoint},
      {kEventZero, kDrop, kForceNone},
      {kEventDataZero, kDrop, kForceNone},
      {kRelayOnA, kDrop, kForceNone},
  };
  for (const Case& c : cases) {
    Channel ch;
    ch.integ_mode = kDrop;
    EventEntry e;
    e.kind = c.kind;
    // The mode changes in the channel, while the wish for a forced point comes back as the return
    // value, so each row checks both.
    EXPECT_EQ(ApplyIntegEvent(ch, e), c.force) << c.kind;
    EXPECT_EQ(ch.integ_mode, c.mode) << c.kind;
  }
}

TEST(IntegrationParametersTest, SensitivityEventsChangeParameters) {
  Channel ch;
  // The reset sets kModeAuto, which the last check expects to survive the sensitivity events.
  ResetIntegration(ch);
  EventEntry peak;
  peak.kind = kEventPeakSensitivity;
  peak.value = 50;
  EXPECT_EQ(ApplyIntegEvent(ch, peak), kForceNone);
  EXPECT_EQ(ch.detect_step, 11);
  EXPECT_EQ(ch.detect_start, 55);
  peak.value = 120;  // clamped, never a zero window
  ApplyIntegEvent(ch, peak);
  EXPECT_EQ(ch.detect_count, 1);
  EventEntry base;
  base.kind = kEventBaseSensitivity;
  base.value = 3;
  ApplyIntegEvent(ch, base);
  EXPECT_DOUBLE_EQ(ch.base_threshold, 300);
  EXPECT_EQ(ch.integ_mode, kModeAuto);
}

TEST(IntegrationParametersTest, EventTimeToSampleIndexTruncates) {
  EventEntry e;
  e.time = 167;  // 10.02 samples at 1 Hz
  EXPECT_EQ(EventSampleIndex(e, 1), 10);
  e.time = 1000;
  EXPECT_EQ(EventSampleIndex(e, 100), 6000);
  e.time = 2000000000;  // no 32-bit overflow on the way
  EXPECT_EQ(EventSampleIndex(e, 100), 12000000000LL);
}

}  // namespace
}  // namespace corv
