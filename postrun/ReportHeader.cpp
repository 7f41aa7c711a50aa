// The report header: the run's description fields, then the program, event
// and component lists.

#include <string>
#include <vector>

#include "core/Messages.h"
#include "postrun/ReportSections.h"
#include "postrun/ReportTexts.h"

namespace corv {

namespace {

// Label, colon and value share one grid: the label is right-aligned in columns 0 to 14, the colon
// stands at column 15 and the value begins at 16. With characters 10 units wide, these start at 0,
// 150 and 160 from the left margin.
constexpr int kLabelColumn = 15;  // character widths
constexpr int kValueColumn = 16;
// These two numbers must match the cases in Value, because PrintHeader compares them with the same
// item index.
constexpr int kOperatorItem = 18;
constexpr int kCommentsItem = 19;

// The item is added to the first label's text number, so the label texts must be numbered
// consecutively in the order of the cases in Value. For temperature type 2, items 10 and 11 take
// other labels, although Value still reads the same two fields for them.
std::string Label(const Channel& c, int item) {
  const bool gradient = c.temperature_type == 2;
  if (gradient && item == 10) return LookupString(report_text::kMobilePhase);
  if (gradient && item == 11) return LookupString(report_text::kGradientProg);
  return LookupString(report_text::kHeaderLabels + item);
}

// The item number also indexes header_fields and the labels, so moving a case here means moving
// both of those with it. A number without a case gives an empty value, and its label would still
// be printed.
std::string Value(const ResultsContext& ctx, const Channel& c, int item) {
  switch (item) {
    case 0:
      return c.lab_name.str();
    case 1:
      return c.client.str();
    case 2:
      return c.client_id.str();
    case 3:
      return c.collection_date.str();
    case 4:
      return c.holding_time.str();
    case 5:
      // The month comes first: 7 March 2024 at 9:05:02 prints as 03/07/2024 09:05:02.
      return FormatText("%02d/%02d/%04d %02d:%02d:%02d",
                        {int64_t{c.run_month}, int64_t{c.run_day}, int64_t{c.run_year},
                         int64_t{c.run_hour}, int64_t{c.run_minute}, int64_t{c.run_second}});
    case 6:
      return c.method.str();
    case 7:
      return c.lab_id.str();
    case 8:
      return c.instrument.str();
    case 9:
      return c.column.str();
    case 10:
      return c.carrier.str();
    case 11:
      return c.temp_file.str();
    case 12:
      return c.event_file.str();
    case 13:
      return c.component_file.str();
    case 14:
      return Message(
          report_text::kIntegrationLine,
          {c.peak_sensitivity, c.base_sensitivity, c.area_reject, c.standard_weight,
           c.sample_weight,
           std::string_view(LookupString(c.tangents ? report_text::kOn : report_text::kOff))});
    case 15:
      return c.control_file.str();
    case 16:
      return c.data_file.str() + " (" + ctx.method.overall.data_file_path.str() + ")";
    case 17:
      return c.sample_name.str();
    case 18:
      return c.operator_name.str();
    case 19:
      return c.conditions.str();
    case 20:
      return c.qc_batch.str();
    default:
      return {};
  }
}

// The words of `text` in lines no wider than `width`; line breaks in the
// text are kept, a word wider than the line stands alone.
std::vector<std::string> WrapWords(view::Canvas& canvas, const std::string& text, int width) {
  // Words are added greedily and joined by one space, so indents and runs of blanks in the text
  // are not kept.
  std::vector<std::string> lines;
  std::string line;
  bool pending = false;
  const auto flush = [&] {
    lines.push_back(line);
    line.clear();
    pending = false;
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\r' || text[i] == '\n') {
      // A CR LF pair counts as one break; otherwise it would add an empty line.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++i;
      // The flush also happens when the line is empty, which keeps blank lines: "a", two line
      // feeds and "b" give three lines, the middle one empty.
      flush();
      continue;
    }
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    const size_t end = text.find_first_of(" \t\r\n", i);
    const std::string word = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
    i = end == std::string::npos ? text.size() : end;
    const std::string joined = line.empty() ? word : line + " " + word;
    // The width is tested only when the line already holds a word, so an overlong word is placed
    // instead of flushing an empty line before it.
    if (!line.empty() && canvas.TextExtent(joined).width > width) {
      flush();
      line = word;
    } else {
      line = joined;
    }
    pending = true;
  }
  if (pending || !line.empty()) flush();
  // Empty text still yields one empty line, so the result has at least one entry.
  if (lines.empty()) lines.emplace_back();
  return lines;
}

void PrintItem(ReportPage& page, const std::string& label, const std::vector<std::string>& lines) {
  view::PrintDevice& d = page.device();
  const int cw = page.char_width();
  const int lh = page.line_height();
  const int value_left = page.left() + kValueColumn * cw;
  d.TextInRect({page.left(), page.y, page.left() + kLabelColumn * cw, page.y + lh}, label,
               view::TextAlign::Right);
  d.Text(page.left() + kLabelColumn * cw, page.y, ":");
  for (size_t i = 0; i < lines.size(); ++i) {
    // The advance comes before each further line and not after it, so the single NextLine at the
    // end leaves the cursor on the line below the item.
    if (i > 0) page.NextLine();
    d.TextInRect({value_left, page.y, page.right() + 1, page.y + lh}, lines[i],
                 view::TextAlign::Left);
  }
  page.NextLine();
}

// The table functions switch to the report font and leave it set, so the header font is put back
// here before the next title is measured and drawn.
void PrintList(ReportPage& page, int title, void (*table)(ReportPage&, int), int channel,
               const LogicalFont& header_font) {
  page.NextLine();
  PrintLine(page, LookupString(title));
  page.NextLine();
  page.NextLine();
  table(page, channel);
  page.UseFont(header_font);
}

}  // namespace

void PrintLine(ReportPage& page, std::string_view text, int indent) {
  const int left = page.left() + indent;
  page.device().TextInRect({left, page.y, page.right() + 1, page.y + page.line_height()}, text,
                           view::TextAlign::Left);
}

// Draws on a page that has already been started, since the pens and metrics come from Start. The
// texts are registered before the first lookup.
void PrintHeader(ReportPage& page, int channel) {
  report_text::RegisterReportTexts();
  const ResultsContext& ctx = page.ctx().results;
  const Channel& c = ctx.channels[channel];
  const ReportSettings& report = ReportFor(ctx, channel);
  page.UseFont(report.header_font);
  page.UsePen(page.pens().label);
  for (int item = 0; item < kReportHeaderItems; ++item) {
    // The operator is printed whenever logins are in force, even if its field is switched off.
    const bool on = report.header_fields[static_cast<size_t>(item)] != 0 ||
                    (item == kOperatorItem && page.ctx().logins_in_force);
    if (!on) continue;
    const std::string value = Value(ctx, c, item);
    std::vector<std::string> lines;
    // Only the comments are wrapped. The width runs from the value column to the right edge: with
    // left 0, right 999 and characters 10 wide, it is 1000 - 160 = 840 units.
    if (item == kCommentsItem)
      lines = WrapWords(page.device(), value,
                        page.right() + 1 - page.left() - kValueColumn * page.char_width());
    else
      lines.push_back(value);
    PrintItem(page, Label(c, item), lines);
    if (page.Stopped()) return;
  }
  if (report.header_temp_list) {
    const int title = c.temperature_type == 1   ? report_text::kPressureList
                      : c.temperature_type == 2 ? report_text::kGradientList
                                                : report_text::kTemperatureList;
    PrintList(page, title, PrintProgramTable, channel, report.header_font);
  }
  if (report.header_event_list)
    PrintList(page, report_text::kEventList, PrintEventRows, channel, report.header_font);
  if (report.header_comp_list)
    PrintList(page, report_text::kComponentList, PrintComponentRows, channel, report.header_font);
  page.NextLine();
  page.NextLine();
}

}  // namespace corv
