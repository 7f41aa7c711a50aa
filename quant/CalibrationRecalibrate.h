#pragma once
// Recalibration: storing the response of an identified peak at a level of
// its component's calibration and fitting the curve again. Run for one peak
// from the results window and the view, for every identified peak of a
// channel from the results window, and as a post-run action.

#include <functional>
#include <optional>

#include "core/Channel.h"
#include "quant/CalibrationContext.h"

namespace corv {

// The component's first record in the channel whose quant_area is a value,
// or null.
const PeakRecord* FirstValuedRecord(const Channel& channel, const ComponentEntry& component);

// The path of the channel's component file (joined to the data directory),
// "" when it has none: the calibration files written by recalibration lie
// beside it.
std::string ChannelComponentPath(const CalibrationContext& ctx, const Channel& channel);

// Stores the peak's response at `level` (0..6, storage order) and refits:
// - `record` given and its quant_area a value: a component without an
//   internal standard stores PeakResponse(record); one computed against an
//   internal standard stores PeakResponse(record) / PeakResponse(standard's
//   record) when the standard is usable (its record found with a valued
//   quant_area, its istd_amount above 0, and its response not 0). Either way
//   calib_time becomes now. With an unusable standard nothing is stored.
// - The curve is refitted; fit messages are shown only with `show_messages`.
// - With `save` the calibration file is written beside the channel's
//   component file.
// A level outside 0..6 changes nothing. Returns whether a response was stored.
bool Recalibrate(const CalibrationContext& ctx, ComponentEntry& component, const PeakRecord* record,
                 int level, bool show_messages, bool save, const Channel& channel);

// The recalibration level dialog without a peak: a level index in storage
// order, or nothing when it was cancelled.
using LevelQuestion = std::function<std::optional<int>()>;

// Recalibrates every record of the channel that has a component and a
// valued quant_area at level `level` (from the lowest amount), counted from
// the highest amount down for a component whose levels are descending (its
// used levels − level − 1). A negative `level` is asked with `ask_level`;
// without an answer nothing is done. A component whose level index falls
// outside 0..6 is skipped, and so are merged copies of another channel's
// peaks (that channel recalibrates its own rows). Each recalibration saves
// its calibration file.
// Returns the records recalibrated. The caller runs the results pass.
int RecalibrateChannel(const CalibrationContext& ctx, Channel& channel, int level,
                       const LevelQuestion& ask_level = {});

// The calibration dialog's "Copy to all other components" after its
// question: every other component of the channel takes the seven levels
// (amounts, responses, both previous responses), the fit method, the history
// use and the internal standard flag of `source`, is refitted and has its
// calibration file written. Weights, descending order, log/log axes and QC
// data stay. The caller runs the results pass.
void CopyCalibrationToOthers(const CalibrationContext& ctx, Channel& channel,
                             const ComponentEntry& source);

}  // namespace corv
