/*
 * Turns a channel's report settings and peak results into the rows, columns, totals and
 * tab-separated text of one table. The rows hold bare pointers to peak records and components, so
 * a caller that keeps them notes the peak list's generation and asks RowsCurrent before passing
 * them on. TableColumns settles the order, headings and decimals, and ResultsTableText follows it
 * for the heading line and each row. Totals are measured afresh from the same rows, not added up
 * from formatted cells.
 */
#include "postrun/ResultsTable.h"

#include <algorithm>

#include "quant/ResultColumn.h"

namespace corv {

std::vector<ResultRow> TableRows(const ResultsContext& ctx, int channel) {
  std::vector<ResultRow> rows = ReportRows(ctx, channel);
  SortRowsForLog(ctx, channel, rows);
  return rows;
}

namespace {

// Compares addresses only, because the component may already be freed.
bool InSomeTable(const ChannelTable& channels, const ComponentEntry* component) {
  for (int k = 0; k < kChannelCount; ++k)
    for (const ComponentEntry& row : channels[k].components)
      if (&row == component) return true;
  return false;
}

}  // namespace

bool RowsCurrent(const ChannelTable& channels, int channel, uint64_t generation,
                 const std::vector<ResultRow>& rows) {
  if (channel < 0 || channel >= kChannelCount) return false;
  // This one test covers every record pointer; components live in separate tables and need their
  // own search, through all channels because merged rows can name another channel's.
  if (channels[channel].peak_results.generation() != generation) return false;
  return std::all_of(rows.begin(), rows.end(), [&](const ResultRow& row) {
    return row.component == nullptr || InSomeTable(channels, row.component);
  });
}

std::vector<TableColumn> TableColumns(const ResultsContext& ctx, int channel) {
  const ReportSettings& report = ReportFor(ctx, channel);
  const bool gradient = ctx.channels[channel].temperature_type == 2;
  std::vector<TableColumn> columns;
  for (int32_t number : report.report_fields) {
    const ResultColumn* info = ResultColumnAt(number);
    // Skipped before the number serves as an index into column_titles. The result can therefore be
    // shorter than report_fields, so match columns by number, not by position.
    if (!info) continue;
    TableColumn column;
    column.number = number;
    column.heading = std::string(ColumnHeading(
        *info, gradient, std::string_view(report.column_titles[static_cast<size_t>(number)])));
    column.width = std::max(info->width, static_cast<int>(column.heading.size()) + 1);
    column.right_aligned = info->kind != ColumnKind::Text;
    column.decimals = ColumnDecimals(report, number);
    columns.push_back(std::move(column));
  }
  return columns;
}

std::optional<double> ColumnTotal(const ResultsContext& ctx, int channel, int column,
                                  const std::vector<ResultRow>& rows) {
  const Channel& c = ctx.channels[channel];
  const double mdl = ctx.measure.settings.mdl_limit;
  // Adds unrounded values: two cells of 0.004 show as 0.00 at two decimals, yet their total shows
  // as 0.01.
  const auto sum = [&](int of, auto take) {
    double total = 0;
    for (const ResultRow& row : rows) {
      const MeasureValue v = PeakMeasure(ctx.measure, of, row.record, row.component, c);
      if (!v.empty && take(row, v.number)) total += v.number;
    }
    return total;
  };
  const auto with_peak = [](const ResultRow& row, double) { return row.record != nullptr; };
  switch (column) {
    case kColNumber:
      return static_cast<double>(
          std::count_if(rows.begin(), rows.end(), [](const ResultRow& r) { return r.record; }));
    case kColArea:
      return sum(kColArea, with_peak);
    case kColAreaMicro:
      return sum(kColArea, with_peak) * 1000.0;
    // Fixed, whatever the rows hold, even when there are none.
    case kColAreaPercent:
      return 100.0;
    case kColNormPercent:
      return c.norm_area_adjustment * 100.0;
    case kColExternal:
    case kColInternal:
      // A value equal to the limit counts here but not in the next case: with a limit of 0.5,
      // values 0.5 and 0.7 total 1.2 here and 0.7 there.
      return sum(column, [mdl](const ResultRow&, double v) { return v >= mdl; });
    case kColInternalWithout:
      return sum(column, [mdl](const ResultRow&, double v) { return v > mdl; });
    default:
      // Relies on the Calc column numbers being consecutive. Rows without a peak count too.
      if (column >= kColCalc1 && column <= kColCalc8)
        return sum(column, [](const ResultRow&, double) { return true; });
      return std::nullopt;
  }
}

std::string TotalCell(const ResultsContext& ctx, int channel, int column,
                      const std::vector<ResultRow>& rows, int decimals) {
  const std::optional<double> total = ColumnTotal(ctx, channel, column, rows);
  if (!total) return {};
  return LocalizedNumber(ctx, *total, decimals);
}

std::string ResultsTableText(const ResultsContext& ctx, int channel,
                             const std::vector<ResultRow>& rows, int spare_lines) {
  const std::vector<TableColumn> columns = TableColumns(ctx, channel);
  std::string text;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) text += '\t';
    text += columns[i].heading;
  }
  const Channel& c = ctx.channels[channel];
  for (const ResultRow& row : rows) {
    // The line feed goes before each row, so without spare lines the text ends at the last cell.
    text += '\n';
    for (size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) text += '\t';
      text += TableCell(ctx, columns[i].number, row, c, columns[i].decimals);
    }
  }
  for (int i = 0; i < spare_lines; ++i) text += "\r\n";
  return text;
}

}  // namespace corv
