/*
 * Turns a channel's peak records and component table into rows, and the rows into CSV or JSON.
 * Both outputs walk the same row list and take each cell from PeakMeasure, so they agree on rows
 * and values; CSV shows the columns asked for, JSON the whole column table.
 */
#include "app/cli/ResultRows.h"

#include <algorithm>

#include "app/cli/CliCommand.h"
#include "core/Text.h"
#include "quant/ResultColumn.h"

namespace corv::cli {

namespace {

// Both pointers lead into the channel, so a row is valid only while its peak records and
// components stay in place. A null record marks a component without a peak.
struct Row {
  const PeakRecord* record;
  const ComponentEntry* component;
};

std::vector<Row> Rows(const Channel& channel) {
  std::vector<Row> rows;
  for (const PeakRecord& r : channel.peak_results) rows.push_back({&r, r.component});
  for (const ComponentEntry& c : channel.components) {
    // Components are matched by address, not by name, so a record counts only if it points into
    // this channel's own table.
    const bool detected = std::any_of(channel.peak_results.begin(), channel.peak_results.end(),
                                      [&](const PeakRecord& r) { return r.component == &c; });
    if (!detected) rows.push_back({nullptr, &c});
  }
  return rows;
}

// Inner quotes are doubled: the cell 5" tube, long becomes "5"" tube, long". Text without a
// special character goes out unquoted.
std::string CsvCell(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

nlohmann::ordered_json JsonCell(const ResultColumn& column, const MeasureValue& value) {
  // The empty test comes first, so a missing number becomes null and not 0.
  if (value.empty) return nullptr;
  switch (column.kind) {
    case ColumnKind::Text:
      return value.text;
    case ColumnKind::Integer:
      return static_cast<int64_t>(value.number);
    case ColumnKind::Real:
      return value.number;
  }
  return nullptr;
}

}  // namespace

std::vector<int> ParseColumnList(std::string_view list) {
  std::vector<int> columns;
  while (true) {
    const size_t comma = list.find(',');
    const std::string_view name = TrimSpaces(list.substr(0, comma));
    const ResultColumn* column = FindResultColumn(name);
    if (column == nullptr) throw UsageError{"unknown results column \"" + std::string(name) + "\""};
    columns.push_back(column->number);
    // The last entry has to return here: npos + 1 wraps to 0, and removing nothing would read the
    // same entry for ever.
    if (comma == std::string_view::npos) return columns;
    list.remove_prefix(comma + 1);
  }
}

std::string ResultsCsv(const MeasureContext& ctx, const Channel& channel,
                       const std::vector<int>& columns) {
  const bool gradient = channel.temperature_type == 2;
  std::string out;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) out += ',';
    // The numbers must be known to the column table, as those from ParseColumnList are, because
    // the result is dereferenced at once.
    out += CsvCell(ColumnHeading(*ResultColumnAt(columns[i]), gradient));
  }
  out += '\n';
  for (const Row& row : Rows(channel)) {
    for (size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) out += ',';
      const MeasureValue v = PeakMeasure(ctx, columns[i], row.record, row.component, channel);
      out += CsvCell(FormatMeasure(*ResultColumnAt(columns[i]), v));
    }
    out += '\n';
  }
  return out;
}

nlohmann::ordered_json ResultsJson(const MeasureContext& ctx, const Channel& channel) {
  auto rows = nlohmann::ordered_json::array();
  for (const Row& row : Rows(channel)) {
    nlohmann::ordered_json cells;
    for (const ResultColumn& column : ResultColumns()) {
      const MeasureValue v = PeakMeasure(ctx, column.number, row.record, row.component, channel);
      // The ordered object keeps the cells in the order of the column table; a plain json object
      // would sort them by header.
      cells[std::string(column.header)] = JsonCell(column, v);
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

}  // namespace corv::cli
