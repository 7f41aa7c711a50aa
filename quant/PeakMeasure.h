#pragma once
// The value of one results column for one row of a results table. A row is a
// peak record (with its component, if any) or a component of the table that
// was not detected (no record).

#include <optional>
#include <string>
#include <string_view>

#include "core/Channel.h"
#include "quant/MeasureSources.h"
#include "quant/QuantContext.h"
#include "quant/ResultColumn.h"

namespace corv {

// The method-wide settings the columns read.
struct ResultSettings {
  std::string unknown_label = "(unknown)";  // component name of an unidentified peak
  double label_scale_x = 1.0;               // time factor of retention and centroid
  double label_scale_y = 1.0;               // height factor
  double mdl_limit = 0;                     // results below it report -1 (columns 6, 8, 10)
};

struct MeasureContext {
  QuantContext quant;
  ResultSettings settings;
  const MeasureSources* sources = nullptr;  // null: later columns give no value
};

// A cell. `empty` marks a value that is not defined for the row (plates of a
// peak without a half-height width, asymmetry or trailing whose denominator is
// 0, columns whose source gives nothing): it is shown as a blank cell and
// counts as 0 where a number is needed, never as inf or nan.
struct MeasureValue {
  double number = 0;  // integer and real columns
  std::string text;   // text columns
  bool empty = false;
};

// The value of `column` (0..63; other numbers give an empty value).
// `component` defaults to the record's when null. Rows without a record give 0
// or an empty text in every record column.
MeasureValue PeakMeasure(const MeasureContext& ctx, int column, const PeakRecord* record,
                         const ComponentEntry* component, const Channel& channel);

// The reporting rule of columns 6, 8 and 10: a negative value reports 0, a
// value below `mdl_limit` reports -1, any other value itself.
double ReportedValue(double value, double mdl_limit);

// The cell as text with `decimals` (a real column's default when negative),
// numbers written the same way in every locale; an empty cell is "". A
// negative value in a real column that is not signed means no result and
// shows `no_result_text` when one is given (the MDL name), else the number.
std::string FormatMeasure(const ResultColumn& column, const MeasureValue& value, int decimals = -1,
                          std::optional<std::string_view> no_result_text = std::nullopt);

}  // namespace corv
