// The results table of the report: headings centred over columns as wide
// as their widest cell, one line per row and the totals line.

#include <algorithm>
#include <string>
#include <vector>

#include "postrun/ReportSections.h"
#include "postrun/ResultsTable.h"

namespace corv {

namespace {

// Characters, not bytes: a UTF-8 name is as wide as its letters.
int TextLength(const std::string& text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  }));
}

// Draws `texts` in the columns on the cursor line; numbers to the right.
void PrintCells(ReportPage& page, const std::vector<TableColumn>& columns,
                const std::vector<std::string>& texts, bool headings) {
  const int cw = page.char_width();
  int x = page.left();
  for (size_t i = 0; i < columns.size(); ++i) {
    const TableColumn& col = columns[i];
    const view::Rect box{x, page.y, x + col.width * cw, page.y + page.line_height()};
    view::TextAlign align = col.right_aligned ? view::TextAlign::Right : view::TextAlign::Left;
    if (headings)
      align = TextLength(texts[i]) <= col.width ? view::TextAlign::Centre : view::TextAlign::Left;
    if (!texts[i].empty()) page.device().TextInRect(box, texts[i], align);
    x += (col.width + 1) * cw;
  }
}

}  // namespace

void PrintResults(ReportPage& page, int channel) {
  const ResultsContext& ctx = page.ctx().results;
  const Channel& c = ctx.channels[channel];
  const std::vector<ResultRow> rows = TableRows(ctx, channel);
  std::vector<TableColumn> columns = TableColumns(ctx, channel);
  std::vector<std::vector<std::string>> cells;
  cells.reserve(rows.size());
  for (const ResultRow& row : rows) {
    std::vector<std::string> line;
    for (TableColumn& col : columns) {
      line.push_back(TableCell(ctx, col.number, row, c, col.decimals));
      col.width = std::max(col.width, TextLength(line.back()));
    }
    cells.push_back(std::move(line));
  }
  // A total is usually the widest number of its column (Area % 100 over
  // percentages below it).
  std::vector<std::string> totals;
  for (TableColumn& col : columns) {
    totals.push_back(TotalCell(ctx, channel, col.number, rows, col.decimals));
    col.width = std::max(col.width, TextLength(totals.back()));
  }

  page.UseFont(ReportFor(ctx, channel).report_font);
  page.UsePen(page.pens().label);
  page.NextLine();
  std::vector<std::string> headings;
  for (const TableColumn& col : columns) headings.push_back(col.heading);
  PrintCells(page, columns, headings, true);
  page.NextLine();
  for (const std::vector<std::string>& line : cells) {
    if (page.Stopped()) return;
    PrintCells(page, columns, line, false);
    page.NextLine();
  }
  page.NextLine();
  // The totals stand right-aligned under their columns, texts and numbers alike.
  std::vector<TableColumn> right = columns;
  for (TableColumn& col : right) col.right_aligned = true;
  PrintCells(page, right, totals, false);
  page.NextLine();
  page.NextLine();
}

}  // namespace corv
