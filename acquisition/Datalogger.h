#pragma once
// Datalogger mode: a channel that runs like any other and in addition shows
// and outputs a calibrated value, switches to a high range (and a relay) when
// its signal rises above a threshold, and saves its results periodically.

#include <functional>
#include <optional>

#include "acquisition/AcquisitionContext.h"

namespace corv {

// gain × x + offset, where x is `millivolts` or, with calibration on, the
// amount the calibration component gives for it (0 when there is none). The
// component is `autorange_component` in the high range when the autorange
// uses its own component, else `datalogger_component`.
double DataloggerValue(const AcquisitionContext& ctx, int channel, double millivolts);

// The same conversion for a channel record, with the calibrated amount of a
// component number given by `calibrated` (nothing: no amount).
double DataloggerConversion(
    const Channel& channel, double millivolts,
    const std::function<std::optional<double>(int component, double x)>& calibrated);

// Every tick, for each acquiring datalogger channel: the low range switches up
// at or above `autorange_high` mV, the high range back down at or below
// `autorange_low` mV, each switch also switching the chosen relay. Between
// the two thresholds nothing changes.
void DataloggerAutorange(AcquisitionContext& ctx);

// Every tick, while the printer is idle and no post-run processing is in
// progress: each acquiring datalogger channel with a save period writes its
// results file once the period has passed since its last save.
void DataloggerResultsStep(AcquisitionContext& ctx);

}  // namespace corv
