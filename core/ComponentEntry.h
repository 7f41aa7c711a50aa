#pragma once
// One row of a channel's component table: a compound the method expects, its
// retention window, how it is quantitated, its alarm limits and its user
// calculations. Times are milli-minutes held as reals (dialogs show minutes).
// The member initialisers are the values of a new row.

#include <array>
#include <cstdint>

#include "core/Text.h"

namespace corv {

inline constexpr int kCalibrationLevels = 7;
inline constexpr int kCalcExpressions = 8;
inline constexpr int kTextCalcExpressions = 2;

// Multiple-peak rules: which of several peaks in one window stands for the
// component.
enum PeakRule : int32_t {
  kEachPeak = 0,
  kFirstPeak = 1,
  kLastPeak = 2,
  kLargestPeak = 3,
  kTotalOfPeaks = 4,
};

enum MeasureBy : int32_t { kMeasureArea = 0, kMeasureHeight = 1 };

// The calibration the row carries. Only the level weights have a value of
// their own in a new row; levels, history, fit settings and the tabulated
// curve belong to the calibration file and join this block with it.
struct ComponentCalibration {
  std::array<uint32_t, kCalibrationLevels> level_weight{1, 1, 1, 1, 1, 1, 1};
};

struct ComponentEntry {
  int32_t channel = 0;  // owning channel 0..5
  FixedText<45> name;
  int32_t number = 0;  // used by references and by same-number sums
  double window_start = 0;
  double window_end = 0;
  double expected = 0;   // 0: the middle of the window
  int32_t ref_peak = 0;  // reference component number for relative retention; 0 none
  FixedText<21> units;
  double istd_amount = 0;  // > 0: the row is an internal standard
  int32_t istd_peak = 0;   // number of the internal standard computed against; 0 none
  int32_t peak_rule = kLargestPeak;
  double multiplier = 1.0;
  int32_t measure_by = kMeasureArea;
  int32_t time_slice = 0;  // area of the whole signal over the window

  // Alarms: limits and actions are stored here, checked by the alarm checks.
  int32_t measure_alarm = 0;
  double measure_low = 0, measure_high = 0;
  int32_t area_alarm = 0;
  double area_low = 0, area_high = 0;
  int32_t signal_alarm = 0;
  double signal_low = 0, signal_high = 0;  // millivolts
  int32_t alarm_sound = 0;
  int32_t alarm_relay = 0;
  int32_t alarm_relay_number = 0;  // 0..7: relay A..H
  int32_t alarm_print = 0;
  int32_t alarm_command = 0;
  FixedText<21> alarm_command_text;
  int32_t check_during_run = 1;
  int32_t alarm_active = 0;  // actions have run for the present breach; not saved

  FixedText<301> calibration_file;
  ComponentCalibration calibration;

  std::array<FixedText<501>, kCalcExpressions> calc_expr;
  std::array<FixedText<501>, kTextCalcExpressions> text_calc_expr;
};

}  // namespace corv
