#pragma once
// The levels of a component's calibration and the values derived from them:
// which levels are in use, the response a level stands for once its history
// is averaged in, and the amount a level stands for (an amount ratio for a
// component computed against an internal standard).

#include <list>

#include "core/Channel.h"

namespace corv {

// A level is in use only when its amount and its response both exceed the
// previous level's by more than this.
inline constexpr double kLevelRise = 1e-5;

// The leading levels in use, and the entry that breaks the rising order (the
// calibration dialog puts the input focus there).
struct LevelOrder {
  enum class Field { kNone, kAmount, kResponse };
  int used = 1;          // 1..7: level 1 always counts
  int break_level = -1;  // level index 0..6 of the entry that breaks the order; -1 none
  Field break_field = Field::kNone;
};

// Counting from level 1, level i + 1 is in use while its amount and response
// rise by more than kLevelRise over level i's. The break is the amount of the
// level that stopped the count when its amount does not rise, else its
// response; an empty level 1 puts the break on level 1's amount.
LevelOrder CheckLevelOrder(const ComponentCalibration& cal);
int UsedLevels(const ComponentCalibration& cal);

// `response`, averaged with previous1 (history_use 1, previous1 ≠ 0) or with
// both previous responses (history_use 2, both ≠ 0).
double AveragedResponse(const ComponentCalibration& cal, int level);

// What a level's amount is divided by. A component computed against an
// internal standard relates amount ratios: each amount over the standard's
// own istd_amount.
struct AmountScale {
  bool internal = false;   // the component refers to an internal standard (istd_peak > 0)
  double istd_amount = 0;  // the standard's istd_amount; 0 when the standard is missing
};

// The scale of `component`, whose internal standard is the first row of
// `table` numbered istd_peak. A null table finds no standard.
AmountScale AmountScaleOf(const ComponentEntry& component, const std::list<ComponentEntry>* table);

// The level's amount, or for an internal-standard component the amount over
// the standard's istd_amount (0 when that is below kLevelRise, so a missing
// standard never divides by zero).
double LevelAmount(const ComponentCalibration& cal, int level, const AmountScale& scale);

// The response of a peak record as calibration stores it: height / 1000
// (millivolts) when its component measures by height, else quant_area; 0 when
// that is no value.
double PeakResponse(const PeakRecord& record);

// Moves the level's responses one place back (previous2 = previous1,
// previous1 = response) and stores `value` as its response. Level indexes
// outside 0..6 change nothing.
void StoreLevelResponse(ComponentCalibration& cal, int level, double value);

// Empty levels, weights 1, history_use 0, no QC settings or history, no
// curve and no fit. The fit method, descending order, log/log axes, the
// internal standard flag and the calibration time stay.
void ClearCalibration(ComponentCalibration& cal);

}  // namespace corv
