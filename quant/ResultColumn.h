#pragma once
// The results columns: one fixed table of 64 peak measures that the results
// window, the report, the results file and log, the results database,
// chromatogram labels and user calculations all name by number or header.

#include <array>
#include <string_view>

#include "method/ControlValues.h"  // kResultColumnCount

namespace corv {

// Column numbers.
enum ResultColumnId : int {
  kColComponent = 0,
  kColNumber = 1,
  kColRetention = 2,
  kColHeight = 3,
  kColArea = 4,
  kColAreaPercent = 5,
  kColExternal = 6,
  kColNormPercent = 7,
  kColInternal = 8,
  kColUnits = 9,
  kColInternalWithout = 10,
  kColAreaMicro = 11,
  kColType = 12,
  kColShift = 13,
  kColRsd = 14,
  kColPlates = 15,
  kColCapFactor = 16,
  kColAsym5 = 17,
  kColAsym10 = 18,
  kColWidth = 19,
  kColWidth50 = 20,
  kColTemperature = 21,
  kColResolution = 22,
  kColLabName = 23,  // 23..42: the run's description texts
  kColAnalysisDate = 28,
  kColCarrier = 33,
  kColTemperatureProgram = 34,
  kColQcBatch = 42,
  kColAlarm = 43,
  kColHighValue = 44,
  kColTrailing5 = 45,
  kColTrailing10 = 46,
  kColCalc1 = 47,  // 47..54
  kColCalc8 = 54,
  kColCentroid = 55,
  kColChannel = 56,
  kColMatchingSignature = 57,
  kColMatchingScore = 58,
  kColTextCalc1 = 59,
  kColTextCalc2 = 60,
  kColDatalogger = 61,
  kColMillivolts = 62,
  kColDataloggerHiRange = 63,
};

enum class ColumnKind { Text, Integer, Real };

// What a row must have for the column to give a value: rows of undetected
// components have no record, and give 0 or an empty text in record columns.
enum class ColumnBasis { Record, Component, Run };

struct ResultColumn {
  int number;
  std::string_view header;
  int width;  // characters
  ColumnKind kind;
  int decimals;    // default decimals of a real column
  bool is_signed;  // negative values are real values; elsewhere they mean "no result"
  bool run_level;  // the value belongs to the run rather than to a peak
  bool reported;   // reporting rule: negative reports 0, below the MDL limit -1
  ColumnBasis basis;
};

const std::array<ResultColumn, kResultColumnCount>& ResultColumns();

// The column `number`, or null outside 0..63.
const ResultColumn* ResultColumnAt(int number);

// The column named by its number ("4") or its header, compared without
// regard to ASCII case ("area %"); null when none.
const ResultColumn* FindResultColumn(std::string_view name);

// The heading to show: `title` (a channel's own title for the column) when
// not empty; on a channel with a gradient program "Mob. Phase" for column 33
// and "Grad. Prog" for 34; otherwise the header.
std::string_view ColumnHeading(const ResultColumn& column, bool gradient_program,
                               std::string_view title = {});

}  // namespace corv
