// results: the results table of a stored chromatogram as the results window
// shows it (the method's rows, columns, decimals and totals line), for a
// terminal or, with --json, for a script.

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/CliCommand.h"
#include "app/cli/FileStation.h"
#include "app/cli/RecordJson.h"
#include "core/ChromatogramFile.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "integration/PeakResults.h"
#include "platform/HeadlessHost.h"
#include "postrun/ResultsTable.h"
#include "station/Station.h"

namespace corv::cli {

namespace {

// The cells of the table: one line per row, then the totals line.
struct TableText {
  std::vector<TableColumn> columns;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> totals;
};

TableText BuildTable(const ResultsContext& ctx, int channel) {
  TableText t;
  t.columns = TableColumns(ctx, channel);
  const std::vector<ResultRow> rows = TableRows(ctx, channel);
  const Channel& c = ctx.channels[channel];
  for (const ResultRow& row : rows) {
    std::vector<std::string> cells;
    for (const TableColumn& col : t.columns)
      cells.push_back(TableCell(ctx, col.number, row, c, col.decimals));
    t.rows.push_back(std::move(cells));
  }
  for (const TableColumn& col : t.columns)
    t.totals.push_back(TotalCell(ctx, channel, col.number, rows, col.decimals));
  return t;
}

// Padded to `width` characters (UTF-8 continuation bytes take no room).
std::string Padded(const std::string& text, size_t width, bool right) {
  size_t shown = 0;
  for (unsigned char ch : text) shown += (ch & 0xC0) != 0x80 ? 1 : 0;
  const std::string pad(width > shown ? width - shown : 0, ' ');
  return right ? pad + text : text + pad;
}

// Columns as wide as the window makes them, or as their widest cell.
void PrintText(const TableText& t, std::ostream& out) {
  std::vector<size_t> widths;
  for (size_t i = 0; i < t.columns.size(); ++i) {
    size_t w = static_cast<size_t>(t.columns[i].width);
    for (const auto& cells : t.rows) w = std::max(w, cells[i].size());
    widths.push_back(std::max(w, t.totals[i].size()));
  }
  const auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) text += ' ';
      text += Padded(cells[i], widths[i], t.columns[i].right_aligned);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out << text << "\n";
  };
  std::vector<std::string> headings;
  for (const TableColumn& col : t.columns) headings.push_back(col.heading);
  line(headings);
  for (const auto& cells : t.rows) line(cells);
  out << "\n";
  line(t.totals);
}

void PrintJson(const TableText& t, int channel, std::ostream& out) {
  nlohmann::ordered_json doc;
  doc["channel"] = channel + 1;
  doc["columns"] = nlohmann::ordered_json::array();
  for (const TableColumn& col : t.columns)
    doc["columns"].push_back({{"number", col.number},
                              {"heading", col.heading},
                              {"width", col.width},
                              {"right_aligned", col.right_aligned},
                              {"decimals", col.decimals}});
  doc["rows"] = t.rows;
  doc["totals"] = t.totals;
  out << JsonText(doc) << "\n";
}

}  // namespace

int RunResults(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 1) throw UsageError{"expected one chromatogram file"};
  for (const std::string& flag : args.flags) throw UsageError{"unknown option --" + flag};
  const auto method = args.Option("method");
  if (!method) throw UsageError{"--method CON is required"};
  const int channel = ChannelOption(args);
  FileStation files(args, err);
  if (!files.Open("results", method, channel, args.positional[0])) return 1;
  Station& station = files.station();
  // Quantitated as the window does before it fills the table.
  BuildPeakResults(station.channels(), channel, station.integration());
  const TableText table = BuildTable(station.results(), channel);
  if (args.json)
    PrintJson(table, channel, out);
  else
    PrintText(table, out);
  return 0;
}

}  // namespace corv::cli
