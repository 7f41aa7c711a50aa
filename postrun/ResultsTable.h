#pragma once
// The results table as people read it: the results window and the printed
// report show the same rows, headings, cells and totals line.

#include <optional>
#include <string>
#include <vector>

#include "postrun/ResultsFile.h"

namespace corv {

struct TableColumn {
  int number = 0;              // results column
  std::string heading;         // the channel's title for it, or its own heading
  int width = 0;               // characters: the column's minimum, or the heading + 1
  bool right_aligned = false;  // numbers
  int decimals = 0;
};

// The channel's report rows in the table's order: this channel's rows by
// time, then rows merged from other channels by channel number and time.
std::vector<ResultRow> TableRows(const ResultsContext& ctx, int channel);

// Whether rows built from the channel's records when its peak list had
// `generation` may still be read: the peaks were not rebuilt since, and
// every component the rows name is still in one of the six tables (a
// component removed or a method loaded without a results pass leaves rows
// naming freed components). Nothing the rows point at is read.
bool RowsCurrent(const ChannelTable& channels, int channel, uint64_t generation,
                 const std::vector<ResultRow>& rows);

// One entry per column of the channel's report field list, in list order.
std::vector<TableColumn> TableColumns(const ResultsContext& ctx, int channel);

// The decimals the channel shows for `column`.
int ColumnDecimals(const ReportSettings& report, int column);

// A cell as shown and printed: a text as it is, an integer "%d", a real with
// `decimals`, or the MDL name for a negative value of a column that is not
// signed; full stops between digits become the user's decimal separator.
std::string TableCell(const ResultsContext& ctx, int column, const ResultRow& row,
                      const Channel& channel, int decimals);

// `value` with `decimals` and the user's decimal separator.
std::string LocalizedNumber(const ResultsContext& ctx, double value, int decimals);

// The column's total over `rows`, for the columns that have one (Number,
// Area, Area %, External, Internal, Norm area %, Internal w/o, Area(uVs),
// Calc1..Calc8); nullopt for the others.
std::optional<double> ColumnTotal(const ResultsContext& ctx, int channel, int column,
                                  const std::vector<ResultRow>& rows);

// The total formatted with `decimals` and the user's separator; empty when
// the column has no total.
std::string TotalCell(const ResultsContext& ctx, int channel, int column,
                      const std::vector<ResultRow>& rows, int decimals);

// The table as text for other programs (the clipboard and the DDE link): the
// headings separated by tabs, then for each row a line feed and its cells
// separated by tabs (as shown, texts unquoted), then `spare_lines` CR LF
// pairs so that a linked range has empty rows to grow into.
std::string ResultsTableText(const ResultsContext& ctx, int channel,
                             const std::vector<ResultRow>& rows, int spare_lines);

}  // namespace corv
