#pragma once
// One row of a channel's component table: a compound the method expects, its
// retention window, how it is quantitated, its alarm limits and its user
// calculations. Times are milli-minutes held as reals (dialogs show minutes).
// The member initialisers are the values of a new row.

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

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

inline constexpr int kQcLevels = 3;
inline constexpr int kQcViews = 2;
inline constexpr int kQcSampleTypes = 4;
inline constexpr int kQcMdlValues = 3;

// One level of a calibration. A level is empty when its amount and response
// are 0.
struct CalibrationLevel {
  double response = 0;   // area, height (mV) or internal-standard ratio of the latest calibration
  double amount = 0;     // amount injected
  double previous1 = 0;  // the response before `response`
  double previous2 = 0;  // the response before that
};

// One point of the tabulated curve; points follow the order they were made
// in, which is ascending response for a rising curve.
struct CurvePoint {
  double x = 0;  // response
  double y = 0;  // amount
};

// QC sample types, in the order the calibration file keys use.
enum QcSampleType : int32_t { kQcBlank = 0, kQcSample = 1, kQcSpike = 2, kQcQcc = 3 };

// A control limit the user set in place of the computed one; 0 means none.
struct QcLimitOverride {
  double lower = 0;
  double upper = 0;
};

// One posted QC result.
struct QcEntry {
  double area = 0;       // quant_area of the component's record, 0 without one
  double amount = 0;     // its amount, 0 when negative or without a record
  int32_t level = 0;     // QC level 0..2
  int32_t type = 0;      // QcSampleType
  int32_t order = 0;     // replicate order within the batch, from 0
  int64_t time = 0;      // posted at, seconds since 1970
  double retention = 0;  // apex time of the record, milli-minutes; 0 without one
  FixedText<50> comment;
  FixedText<14> batch;  // the channel's QC batch text, cut to 13 characters
};

// What the last fit of the curve gave besides its points: the coefficients
// (0 where the method has none), the formula shown to the user, and whether
// the curve is a straight line (which picks the r² formula).
struct CurveFitSummary {
  std::string formula;
  double a = 0, b = 0, c = 0;
  bool linear = false;
};

// The calibration the row carries: its levels with their history and
// weights, how the curve is fitted and the tabulated curve, and the QC
// reference values, limits and history. Everything but the weights starts
// empty; the calibration file fills it.
struct ComponentCalibration {
  std::array<CalibrationLevel, kCalibrationLevels> levels{};  // ascending amount
  // How many times each level's point counts in fits and statistics.
  std::array<uint32_t, kCalibrationLevels> level_weight{1, 1, 1, 1, 1, 1, 1};
  int32_t history_use = 0;        // 0 current response, 1 averaged with one previous, 2 with two
  int32_t descending = 0;         // levels are listed and chosen from the highest amount down
  int32_t fit_method = 0;         // FitMethod, 0..7
  int32_t loglog = 0;             // the calibration graph is drawn on log/log axes
  int32_t internal_standard = 0;  // the dialog was opened for an internal-standard component

  // QC reference values and limits, kept as the file holds them.
  std::array<std::array<double, kQcSampleTypes>, kQcLevels> qc_expected{};
  std::array<std::array<int32_t, kQcSampleTypes>, kQcLevels> qc_points_used{};  // 0: all
  std::array<std::array<std::array<QcLimitOverride, kQcSampleTypes>, kQcViews>, kQcLevels>
      qc_limit_override{};
  // Minimum detection level, minimum quantitation level, quantitation limit.
  std::array<double, kQcMdlValues> qc_mdl{};
  std::list<QcEntry> qc_history;  // newest first

  int64_t calib_time = 0;  // last recalibration or level edit, seconds since 1970; 0 never
  std::vector<CurvePoint> curve;
  CurveFitSummary fit;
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
