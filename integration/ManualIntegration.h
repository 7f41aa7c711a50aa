#pragma once
// The user's corrections of an integration: points set, moved or removed by
// hand, a baseline drawn by hand, part of the signal reversed or zeroed.
// Every point edit is saved for undo first (ManualHistory.h), marks the
// points it passes over as manual and rebuilds only the peaks it touches.

#include <cstdint>

#include "core/Channel.h"
#include "integration/IntegrationContext.h"
#include "integration/SnapToSample.h"

namespace corv {

// The tools of the manual integration window, in the order of its buttons.
// A point tool sets a point of kind (tool − 1); None removes one.
enum class ManualTool : int {
  kOff = 0,
  kNone = 1,
  kDrop = 2,
  kBased = 3,
  kLeadSkim = 4,
  kTrailSkim = 5,
  kLeadHoriz = 6,
  kTrailHoriz = 7,
  kInhibit = 8,
  kDraw = 9,
  kUndoAll = 10,  // a button, not a tool: runs UndoAllManual at once
  kReverse = 11,
  kZero = 12,
};

// Point kind a point tool sets (0 for None), or -1 for the other tools.
int32_t ManualPointKind(ManualTool tool);

// A position in the view as the engine needs it: a sample index and a
// height in signal units.
struct SignalPoint {
  int32_t index = 0;
  int32_t value = 0;
};

// Points closer than this many samples to an edit are replaced by it.
inline constexpr int32_t kManualNearSamples = 3;

// A click with a point tool or the zero tool on channel `channel`. Zero
// takes the sample under the click's x (`sample_at_x`); the point tools snap
// the click (SnapToSample) and place the point there. Nothing happens on a
// channel that is running or not integrated, or when the click does not
// snap. True when the channel changed.
bool PlaceManualPoint(ChannelTable& table, int channel, ManualTool tool, const SampleScreen& screen,
                      ScreenPoint click, bool valleys_only, int32_t sample_at_x,
                      const IntegrationContext& context);

// The point edit at sample `s` that a point tool makes once its click has
// snapped: saves the list for undo, removes the first point less than
// kManualNearSamples from `s` (taking its index as `s`), then sets a point of
// `kind` (1..7) there, or with kind 0 (None) recomputes around the point
// that followed the removed one (the new last point when it was the last).
// False, changing nothing, on a running or non-integrated channel, an index
// outside the samples or a kind outside 0..7.
bool PlaceManualPointAt(ChannelTable& table, int channel, int32_t kind, int32_t s,
                        const IntegrationContext& context);

// A baseline drawn from `start` to `end`: based points at both ends carrying
// the drawn heights as baselines, every point between them a drop point
// resolved against the drawn line. Ignored when `start` is not before `end`
// or `end` lies past the samples. True when the channel changed.
bool DrawBaseline(ChannelTable& table, int channel, SignalPoint start, SignalPoint end,
                  const IntegrationContext& context);

// Negates the samples from `from` to `to` inclusive (either order, clipped
// to the samples) and re-integrates the channel, which discards its manual
// edits. False when no sample lies in the range.
bool ReverseRange(ChannelTable& table, int channel, int32_t from, int32_t to,
                  const IntegrationContext& context);

// Subtracts sample `i` from itself and every later sample and re-integrates
// the channel. Nothing on a running or non-integrated channel or an index
// outside the samples.
bool ZeroFrom(ChannelTable& table, int channel, int32_t i, const IntegrationContext& context);

// Recomputes the integration from the based or inhibit point before `first`
// to the one after `last` (each end itself when there is none): removes the
// peaks whose apex lies strictly inside, runs the stay-below-data pass,
// marks the points as manual, resolves their baselines against the based and
// inhibit points around them, computes their areas and apexes, makes their
// peaks and the percentages again.
void RecomputeAround(Channel& channel, int timing_rate, IntegrationPoint* first,
                     IntegrationPoint* last, const IntegrationContext& context);

// Brings `ipoints_tail` and `last_real_ipoint` up to date with the list.
void RelinkPointEnds(Channel& channel);

// True when any point of the channel was set or passed over by hand.
bool HasManualPoints(const Channel& channel);

}  // namespace corv
