/*
 * Works out what one results column shows for one row, first as a MeasureValue and then, in a
 * separate step, as text. PeakMeasure bundles its arguments into a Row and picks the record,
 * component or run family by the column's basis. The record family is a chain of switches,
 * RecordColumn to ShapeColumn to PeakColumn to AmountColumn, where each link answers its own
 * columns and hands the rest on. Nothing is kept between calls. An empty value and a 0 are
 * different results: FormatMeasure prints the first as no text at all.
 */
#include "quant/PeakMeasure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "core/Messages.h"
#include "core/NumberText.h"
#include "quant/CalibrationStatistics.h"
#include "quant/Identification.h"

namespace corv {

namespace {

// Borrows everything for the length of one PeakMeasure call. `record` is null for a row without a
// peak, and `component` is null for a peak without a name.
struct Row {
  const MeasureContext& ctx;
  const PeakRecord* record;
  const ComponentEntry* component;
  const Channel& channel;
  int rate;
};

MeasureValue Number(double v) {
  return {.number = v};
}
MeasureValue Text(std::string_view text) {
  return {.text = std::string(text)};
}
MeasureValue Empty() {
  return {.empty = true};
}
MeasureValue Optional(const std::optional<double>& v) {
  return v ? Number(*v) : Empty();
}

// A quotient whose denominator may be 0 (apex on a width point): no value then.
MeasureValue Ratio(double numerator, double denominator) {
  if (denominator == 0) return Empty();
  return Number(numerator / denominator);
}

double MilliMinutes(const Row& r, int64_t index) {
  return static_cast<double>(IndexToMilliMinutes(index, r.rate));
}

// Takes a length in samples: one of 500 milli-minutes gives 500 / 1000 × 60 = 30 seconds.
double Seconds(const Row& r, int64_t samples) {
  return MilliMinutes(r, samples) / 1000 * 60;
}

// ---------------------------------------------------------------- Record columns

MeasureValue TypeText(const PeakRecord& p) {
  // Spike subtraction hides the manual mark when a record has both.
  if (p.spike_subtracted) return Text("S");
  return Text(p.manual ? "M" : "");
}

// How far the reference peak moved the start of the component's window, in minutes: a start of
// 2000 scaled to 2100 gives 0.1. A row without a component gives 0, not an empty value.
MeasureValue Shift(const Row& r) {
  if (r.component == nullptr) return Number(0);
  const ScaledWindow w = ScaleWindow(r.ctx.quant, r.channel, *r.component);
  return Number((w.start - r.component->window_start) / 1000);
}

// Divides the component's multiplier back out of the amount: 50 with a multiplier of 2 gives 25. A
// multiplier of 0 or below is ignored, which also keeps the division away from 0.
double AmountWithoutMultiplier(const PeakRecord& p, const ComponentEntry* c) {
  if (p.amount < 0) return 0;
  const double m = c != nullptr ? c->multiplier : 1;
  return m > 0 && m != 1 ? p.amount / m : p.amount;
}

MeasureValue Reported(const Row& r, double value) {
  return Number(ReportedValue(value, r.ctx.settings.mdl_limit));
}

// End of the record chain: a column that no link knows comes out empty here.
MeasureValue AmountColumn(const Row& r, int column) {
  const PeakRecord& p = *r.record;
  switch (column) {
    case kColExternal:
      return Reported(r, p.measure);
    case kColInternal:
      return Reported(r, p.amount);
    case kColInternalWithout:
      return Reported(r, AmountWithoutMultiplier(p, r.component));
    default:
      return Empty();
  }
}

MeasureValue PeakColumn(const Row& r, int column) {
  const PeakRecord& p = *r.record;
  const ResultSettings& s = r.ctx.settings;
  switch (column) {
    case kColRetention:
      // The apex index becomes milli-minutes, then minutes, and only then takes the label scale.
      return Number(MilliMinutes(r, p.apex) / 1000 * s.label_scale_x);
    case kColHeight:
      return Number(p.height / 1000.0 * s.label_scale_y);
    case kColArea:
      return Number(p.quant_area);
    case kColAreaPercent:
      return Number(p.area_percent);
    case kColNormPercent:
      return Number(p.norm_percent);
    case kColAreaMicro:
      return Number(p.quant_area * 1000);
    case kColType:
      return TypeText(p);
    case kColShift:
      return Shift(r);
    case kColCentroid:
      return Number(MilliMinutes(r, p.centroid) / 1000 * s.label_scale_x);
    default:
      return AmountColumn(r, column);
  }
}

// 5.54 × (apex / width at half height)². Both are in samples, so the timing rate cancels out: an
// apex at 600 with a width of 20 gives 5.54 × 360000 / 400 = 4986. A width of 0 gives no value.
MeasureValue Plates(const PeakRecord& p) {
  // One operand is widened first so that the subtraction runs in 64 bits and can't overflow.
  const double width = static_cast<double>(int64_t{p.half_right} - p.half_left);
  const double apex = p.apex;
  return Ratio(5.54 * apex * apex, width * width);
}

// Both times are in milli-minutes: an apex at 3500 with `unretained` at 1000 gives 2.5. An
// unretained time of 0 or below gives 0 instead of a division by it.
MeasureValue CapacityFactor(const Row& r) {
  const double unretained = r.channel.unretained;
  if (!(unretained > 0)) return Number(0);
  return Number((MilliMinutes(r, r.record->apex) - unretained) / unretained);
}

// Finds the record by its address, so `record` must be the list's own element; an equal copy is
// not found and gives null, like the last record.
const PeakRecord* NextRecord(const Channel& channel, const PeakRecord& record) {
  for (auto it = channel.peak_results.begin(); it != channel.peak_results.end(); ++it) {
    if (&*it == &record)
      return std::next(it) == channel.peak_results.end() ? nullptr : &*std::next(it);
  }
  return nullptr;
}

// Twice the distance between the apexes over the sum of both half-height widths: apexes at 600 and
// 660 with widths of 20 each give 2 × 60 / 40 = 3. The neighbour is the next record in list order,
// and the last record gives 0.
MeasureValue Resolution(const Row& r) {
  const PeakRecord& p = *r.record;
  const PeakRecord* n = NextRecord(r.channel, p);
  if (n == nullptr) return Number(0);
  const double widths = static_cast<double>(int64_t{n->half_right} - n->half_left +
                                            int64_t{p.half_right} - p.half_left);
  if (!(widths > 0)) return Number(0);
  return Number(2.0 * (int64_t{n->apex} - p.apex) / widths);
}

// apex, left and right as reals so that differences of extreme indices stay exact.
MeasureValue Asymmetry(double apex, double left, double right) {
  // With the apex at 100, left at 90 and right at 115 this gives 15 / 10 = 1.5, and Trailing gives
  // 25 / 20 = 1.25. Both have no value when the left point is on the apex.
  return Ratio(right - apex, apex - left);
}
MeasureValue Trailing(double apex, double left, double right) {
  return Ratio(right - left, 2 * (apex - left));
}

MeasureValue ShapeColumn(const Row& r, int column) {
  const PeakRecord& p = *r.record;
  const double apex = p.apex;
  switch (column) {
    case kColPlates:
      return Plates(p);
    case kColCapFactor:
      return CapacityFactor(r);
    case kColAsym5:
      return Asymmetry(apex, p.twentieth_left, p.twentieth_right);
    case kColAsym10:
      return Asymmetry(apex, p.tenth_left, p.tenth_right);
    case kColTrailing5:
      return Trailing(apex, p.twentieth_left, p.twentieth_right);
    case kColTrailing10:
      return Trailing(apex, p.tenth_left, p.tenth_right);
    case kColWidth:
      return Number(Seconds(r, int64_t{p.end} - p.start));
    case kColWidth50:
      return Number(Seconds(r, int64_t{p.half_right} - p.half_left));
    case kColResolution:
      return Resolution(r);
    default:
      return PeakColumn(r, column);
  }
}

// The first limit broken decides the text: area before measure, low before high. A value equal to
// a limit raises no alarm.
std::string AlarmText(const PeakRecord& p, const ComponentEntry* c) {
  if (c == nullptr) return {};
  if (c->area_alarm) {
    if (c->area_low > p.quant_area) return "Area low";
    if (p.quant_area > c->area_high) return "Area high";
  }
  if (c->measure_alarm) {
    if (c->measure_low > p.amount) return "Measure low";
    if (p.amount > c->measure_high) return "Measure high";
  }
  return {};
}

// The sample at the apex, read in the channel the record came from.
MeasureValue HighValue(const Row& r) {
  const PeakRecord& p = *r.record;
  // The apex of a merged record is an index into its source channel's samples, not into those of
  // the channel that holds the copy.
  const Channel* source = p.merged ? r.ctx.quant.ChannelAt(p.source_channel) : &r.channel;
  if (source == nullptr) return Empty();
  // The smaller of the stated count and the stored samples bounds the read below.
  const int64_t held =
      std::min<int64_t>(source->sample_count, static_cast<int64_t>(source->samples.size()));
  if (p.apex < 0 || p.apex >= held) return Empty();
  const double millivolts = source->samples[static_cast<size_t>(p.apex)] / 1000.0;
  if (!source->datalogger) return Number(millivolts);
  if (r.ctx.sources == nullptr) return Empty();
  return Optional(r.ctx.sources->DataloggerValue(*source, millivolts));
}

MeasureValue RecordColumn(const Row& r, int column) {
  // A row without a peak shows 0 or blank text. The functions further down the chain dereference
  // `record` unchecked and rely on this return.
  if (r.record == nullptr) {
    return ResultColumns()[static_cast<size_t>(column)].kind == ColumnKind::Text ? Text("")
                                                                                 : Number(0);
  }
  switch (column) {
    case kColTemperature:
      if (r.ctx.sources == nullptr) return Empty();
      return Optional(
          r.ctx.sources->ProgramValue(r.channel, IndexToMilliMinutes(r.record->apex, r.rate)));
    case kColAlarm:
      return Text(AlarmText(*r.record, r.component));
    case kColHighValue:
      return HighValue(r);
    default:
      return ShapeColumn(r, column);
  }
}

// ---------------------------------------------------------------- Component columns

MeasureValue ComponentName(const Row& r) {
  if (r.component != nullptr) return Text(r.component->name);
  const std::string& label = r.ctx.settings.unknown_label;
  return Text(label.empty() ? "-" : label);
}

// Counts from 1. A record decides before the component, and a merged one reports the channel it
// came from: source channel 2 gives 3.
int ChannelNumber(const Row& r) {
  if (r.record != nullptr)
    return (r.record->merged ? r.record->source_channel : r.channel.index) + 1;
  if (r.component != nullptr) return r.component->channel + 1;
  return r.channel.index + 1;
}

MeasureValue Calculation(const Row& r, int column) {
  const MeasureSources* s = r.ctx.sources;
  if (column >= kColCalc1 && column <= kColCalc8) {
    if (s == nullptr) return Empty();
    return Optional(
        s->UserCalculation(r.ctx, column - kColCalc1, r.record, r.component, r.channel));
  }
  // Whatever is not a numeric calculation is taken as a text one, so a new component column needs
  // its own case in ComponentColumn or it arrives here with a wrong index.
  if (s == nullptr) return Empty();
  const auto text =
      s->TextCalculation(r.ctx, column - kColTextCalc1, r.record, r.component, r.channel);
  return text ? Text(*text) : Empty();
}

// The spread of the component's calibration factors, unless the sources
// give a value of their own.
MeasureValue Rsd(const Row& r) {
  if (r.component == nullptr) return Empty();
  if (r.ctx.sources != nullptr) {
    if (const auto v = r.ctx.sources->CalibrationRsd(*r.component)) return Number(*v);
  }
  return Number(CalibrationFactorRsd(r.ctx.quant, *r.component, r.channel));
}

MeasureValue ComponentColumn(const Row& r, int column) {
  switch (column) {
    case kColComponent:
      return ComponentName(r);
    case kColNumber:
      return Number(r.component != nullptr ? r.component->number : 0);
    case kColUnits:
      return Text(r.component != nullptr ? r.component->units.str() : std::string());
    case kColRsd:
      return Rsd(r);
    case kColChannel:
      return Number(ChannelNumber(r));
    default:
      return Calculation(r, column);
  }
}

// ---------------------------------------------------------------- Run columns

std::string AnalysisDate(const Channel& c) {
  return FormatText("%02d/%02d/%04d %02d:%02d:%02d",
                    {int64_t{c.run_month}, int64_t{c.run_day}, int64_t{c.run_year},
                     int64_t{c.run_hour}, int64_t{c.run_minute}, int64_t{c.run_second}});
}

// Columns 23..42 in order; the analysis date (28) is formatted apart.
std::string_view RunText(const Channel& c, int column) {
  // The order must follow the column numbers, as the position is the column less kColLabName. The
  // blank sixth entry holds the place of column 28, so that column 29 finds `method` at index 6.
  const std::array<std::string_view, 20> texts = {
      c.lab_name,  c.client,      c.client_id,     c.collection_date, c.holding_time,
      {},          c.method,      c.lab_id,        c.instrument,      c.column,
      c.carrier,   c.temp_file,   c.event_file,    c.component_file,  c.control_file,
      c.data_file, c.sample_name, c.operator_name, c.conditions,      c.qc_batch,
  };
  return texts[static_cast<size_t>(column - kColLabName)];
}

MeasureValue RunColumn(const Row& r, int column) {
  const Channel& c = r.channel;
  // Must come before the range test, which includes this column and would return its blank entry.
  if (column == kColAnalysisDate) return Text(AnalysisDate(c));
  if (column >= kColLabName && column <= kColQcBatch) return Text(RunText(c, column));
  switch (column) {
    case kColMatchingSignature:
      return Text(c.matching_signature);
    case kColMatchingScore:
      return Number(c.matching_score);
    case kColDatalogger:
      if (r.ctx.sources == nullptr) return Empty();
      return Optional(r.ctx.sources->DataloggerValue(c, c.last_value / 1000.0));
    case kColMillivolts:
      return Number(c.last_value / 1000.0);
    case kColDataloggerHiRange:
      return Number(c.autorange_state);
    default:
      return Empty();
  }
}

}  // namespace

MeasureValue PeakMeasure(const MeasureContext& ctx, int column, const PeakRecord* record,
                         const ComponentEntry* component, const Channel& channel) {
  // Turns unknown columns away before RecordColumn uses the number as an index.
  const ResultColumn* info = ResultColumnAt(column);
  if (info == nullptr) return Empty();
  // A component passed by the caller wins over the record's own.
  if (component == nullptr && record != nullptr) component = record->component;
  const Row row{ctx, record, component, channel, ctx.quant.TimingRate(channel)};
  switch (info->basis) {
    case ColumnBasis::Record:
      return RecordColumn(row, column);
    case ColumnBasis::Component:
      return ComponentColumn(row, column);
    case ColumnBasis::Run:
      return RunColumn(row, column);
  }
  return Empty();
}

// With a limit of 0.5, −0.2 gives 0, 0.3 gives −1 and 0.5 stays 0.5. The −1 marks a result below
// the limit, which FormatMeasure can replace with a text. Apply it once only: a second pass would
// turn the −1 into 0.
double ReportedValue(double value, double mdl_limit) {
  if (value < 0) return 0;
  if (value < mdl_limit) return -1;
  return value;
}

std::string FormatMeasure(const ResultColumn& column, const MeasureValue& value, int decimals,
                          std::optional<std::string_view> no_result_text) {
  if (value.empty) return {};
  std::string out;
  switch (column.kind) {
    case ColumnKind::Text:
      return value.text;
    case ColumnKind::Integer:
      // Converting a double outside the int64 range is undefined, so the value is first held to
      // ±9e18, just inside that range. The fraction is cut off, not rounded: 2.9 prints as 2.
      AppendInt(out, static_cast<int64_t>(std::clamp(value.number, -9e18, 9e18)));
      return out;
    case ColumnKind::Real:
      // In an unsigned column a negative number is a marker, not a quantity. Signed columns print
      // theirs as they are, and so does any column when the caller passes no text.
      if (value.number < 0 && !column.is_signed && no_result_text) {
        return std::string(*no_result_text);
      }
      // Negative `decimals` selects the column's own number of places.
      AppendFixed(out, value.number, decimals >= 0 ? decimals : column.decimals);
      return out;
  }
  return out;
}

}  // namespace corv
