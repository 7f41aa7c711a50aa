// The printouts of the method's tables: the program, event and component
// tables (also printed in the report header's lists), and the alarm page.

#include <algorithm>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/Paths.h"
#include "method/EventTable.h"
#include "postrun/ReportSections.h"
#include "postrun/ReportTexts.h"
#include "postrun/ResultsTable.h"

namespace corv {

namespace {

// Both columns are counted in character widths, so they follow the font in use when the table is
// printed.
constexpr int kProgramColumn = 12;  // character widths
constexpr int kEventColumn = 12;

// Empty pieces are kept, so the positions stay fixed: "a||b" gives three heads, the second one
// empty. Text without a bar gives a single head.
std::vector<std::string> SplitHeads(int number) {
  std::vector<std::string> heads;
  const std::string text = LookupString(number);
  size_t start = 0;
  while (true) {
    const size_t bar = text.find('|', start);
    heads.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return heads;
}

// A text with too few pieces leaves its column blank instead of reading past the end of the list.
std::string Head(const std::vector<std::string>& heads, size_t i) {
  return i < heads.size() ? heads[i] : std::string();
}

// Texts in columns of the given widths (character widths) on the cursor line.
void PrintColumns(ReportPage& page, const std::vector<std::string>& texts,
                  const std::vector<int>& widths) {
  int x = page.left();
  // The shorter of the two lists ends the row, so texts without a width are not drawn.
  for (size_t i = 0; i < texts.size() && i < widths.size(); ++i) {
    const int w = widths[i] * page.char_width();
    // A column that would cross the right edge is cut there. right() is the last usable unit,
    // hence the + 1.
    page.device().TextInRect(
        {x, page.y, std::min(x + w, page.right() + 1), page.y + page.line_height()}, texts[i],
        view::TextAlign::Left);
    x += w;
  }
}

std::string Number(ReportPage& page, double value, int decimals) {
  return LocalizedNumber(page.ctx().results, value, decimals);
}

// Builds the kind's name, a space and at most one argument, picked by the first test that matches.
// Event texts are padded or cut to 15 characters. Relay names are read from the channel passed as
// `first`, which need not be the channel that owns the event.
std::string EventText(const Channel& first, const EventEntry& e, ReportPage& page) {
  std::string text = EventKindName(e.kind) + " ";
  if (IsSensitivityEvent(e.kind))
    text += Number(page, e.value, 2);
  else if (IsPumpEvent(e.kind))
    text += std::to_string(e.pump);
  else if (IsTextEvent(e.kind))
    text += FormatText("%-15.15s", {std::string_view(e.text.str())});
  else if (IsRelayEvent(e.kind))
    text += "(" + first.event_descriptions[static_cast<size_t>(RelayOfEvent(e.kind))].str() + ")";
  return text;
}

// Starts a document of its own with the label pen and `font`; false when
// the device refused it.
bool StartDocument(ReportPage& page, int status_text, const LogicalFont& font) {
  // The texts must be registered before the status text is looked up. The pen and font are set
  // after Start, because Start reads the device resolution that the font size depends on and also
  // selects a font of its own.
  report_text::RegisterReportTexts();
  page.Status(LookupString(status_text));
  if (!page.Start("Corvantile")) return false;
  page.UsePen(page.pens().label);
  page.UseFont(font);
  return true;
}

// Two line advances, a title line and two more.
void TitleLine(ReportPage& page, const std::string& text) {
  page.NextLine();
  page.NextLine();
  PrintLine(page, text);
  page.NextLine();
  page.NextLine();
}

// Type 1 is pressure, type 2 gradient, and any other value falls back to temperature. The two
// functions below choose in the same way, so title, file line and axis agree.
int ProgramTitle(int type) {
  return type == 1   ? report_text::kPressureProgram
         : type == 2 ? report_text::kGradientProgram
                     : report_text::kTemperatureProgram;
}

int ProgramFileText(int type) {
  return type == 1   ? report_text::kPressureFile
         : type == 2 ? report_text::kGradientFile
                     : report_text::kTemperatureFile;
}

int ProgramAxis(int type) {
  return type == 1   ? report_text::kPressureAxis
         : type == 2 ? report_text::kGradientAxis
                     : report_text::kTemperatureAxis;
}

// Draws value against time in a frame a quarter as high as bottom(), starting one line below the
// cursor. Four character widths at the left are kept for the scale numbers. The segments are read
// once for the ranges and again to draw the curve.
void PrintProgramPlot(ReportPage& page, const Channel& c) {
  view::PrintDevice& d = page.device();
  const int cw = page.char_width();
  const int lh = page.line_height();
  const int x0 = page.left() + 4 * cw;
  const int x1 = page.right() - cw;
  const int y0 = page.y + lh;
  const int y1 = y0 + page.bottom() / 4;
  // Hundredths of a unit and milli-minutes.
  int64_t lower = 255;
  int64_t upper = 355;
  int64_t total = 0;
  if (!c.program.empty()) {
    lower = INT64_MAX;
    upper = INT64_MIN;
    for (const ProgramSegment& s : c.program) {
      lower = std::min<int64_t>({lower, s.start_value, s.end_value});
      upper = std::max<int64_t>({upper, s.start_value, s.end_value});
      total += int64_t{s.hold_time} + s.ramp_time;
    }
    lower = std::clamp<int64_t>(lower, 0, 255);
    // Adds a twentieth of the range as headroom: 0 to 20000 becomes 0 to 21000. A flat program
    // gets a range of 100 instead, so that Y does not divide by zero.
    upper = upper > lower ? upper + (upper - lower) / 20 : lower + 100;
  }
  // A program without duration gets a one-minute axis, because X divides by the total.
  if (total <= 0) total = 1000;
  // Maps time 0 to x0 and the total to x1: with x0 = 40, x1 = 1040 and a total of 20000, time 5000
  // falls at 290. The product is formed in 64 bits.
  const auto X = [&](int64_t t) { return static_cast<int>(x0 + (x1 - x0) * t / total); };
  // Device y grows downwards, so the lower value maps to the bottom edge y1 and the upper one to
  // y0.
  const auto Y = [&](int64_t v) {
    return static_cast<int>(y1 + (y0 - y1) * (v - lower) / (upper - lower));
  };
  d.Text(x0, page.y, LookupString(ProgramAxis(c.temperature_type)));
  d.Text((x0 + x1) / 2 - 3 * cw, y1 + lh / 2, LookupString(report_text::kTimeAxis));
  d.Text(page.left(), y0, Number(page, upper / 100.0, 2));
  d.Text(page.left(), y1 - lh, Number(page, lower / 100.0, 2));
  d.Text(x1 - 9 * cw, y1 + lh / 2, FormatText("%8.3f", {total / 1000.0}));
  d.MoveTo(x0, y0);
  d.LineTo(x1, y0);
  d.LineTo(x1, y1);
  d.LineTo(x0, y1);
  d.LineTo(x0, y0);
  // One tick per whole minute, leaving out the right edge: a total of 2500 gets ticks at 1000 and
  // 2000.
  for (int64_t m = 1000; m < total; m += 1000) {
    d.MoveTo(X(m), y1);
    d.LineTo(X(m), y1 - lh / 2);
  }
  int64_t s = 0;
  for (const ProgramSegment& seg : c.program) {
    // Each segment starts with a move, so a jump from the last end value to a new start value is
    // not joined by a line. A level stretch for the hold follows, then a slope for the ramp.
    d.MoveTo(X(s), Y(seg.start_value));
    d.LineTo(X(s + seg.hold_time), Y(seg.start_value));
    d.LineTo(X(s + seg.hold_time + seg.ramp_time), Y(seg.end_value));
    s += int64_t{seg.hold_time} + seg.ramp_time;
  }
  // The time caption and the total begin half a line below the frame, so the cursor has to go
  // three lines down to clear them.
  page.y = y1;
  for (int i = 0; i < 3; ++i) page.NextLine();
}

}  // namespace

void PrintProgramTable(ReportPage& page, int channel) {
  report_text::RegisterReportTexts();
  const ResultsContext& ctx = page.ctx().results;
  const Channel& c = ctx.channels[channel];
  page.UseFont(ReportFor(ctx, channel).report_font);
  const std::vector<std::string> ends = SplitHeads(report_text::kProgramEnds);
  const std::vector<std::string> middle = SplitHeads(report_text::kHoldRamp);
  // The end heads are stored in pairs, start then end, one pair per type: type 1 uses entries 2
  // and 3. The clamp keeps the index within the three pairs.
  const size_t kind = static_cast<size_t>(std::clamp(c.temperature_type, 0, 2)) * 2;
  const std::vector<int> widths(4, kProgramColumn);
  PrintColumns(page, {Head(ends, kind), Head(middle, 0), Head(middle, 1), Head(ends, kind + 1)},
               widths);
  page.NextLine();
  for (const ProgramSegment& s : c.program) {
    if (page.Stopped()) return;
    // Values and rates are stored in hundredths and times in thousandths of a minute: 5000 is 50
    // units and a hold of 1500 is 1.5 minutes.
    PrintColumns(page,
                 {Number(page, s.start_value / 100.0, 2), Number(page, s.hold_time / 1000.0, 3),
                  Number(page, s.ramp_rate / 100.0, 3), Number(page, s.end_value / 100.0, 2)},
                 widths);
    page.NextLine();
  }
}

// The report texts must be registered before the call, which PrintHeader and StartDocument both
// do. The report font stays selected on return.
void PrintEventRows(ReportPage& page, int channel) {
  const ResultsContext& ctx = page.ctx().results;
  const Channel& c = ctx.channels[channel];
  page.UseFont(ReportFor(ctx, channel).report_font);
  const int indent = kEventColumn * page.char_width();
  // PrintLine does not move the cursor, so two calls with different indents fill one row, and
  // NextLine then ends it.
  PrintLine(page, LookupString(report_text::kTime));
  PrintLine(page, LookupString(report_text::kEvent), indent);
  page.NextLine();
  for (const EventEntry& e : c.events) {
    if (page.Stopped()) return;
    PrintLine(page, Number(page, e.time / 1000.0, 3));
    // Relay descriptions are taken from channel 0, whichever channel is printed.
    PrintLine(page, EventText(ctx.channels[0], e, page), indent);
    page.NextLine();
  }
}

void PrintComponentRows(ReportPage& page, int channel) {
  report_text::RegisterReportTexts();
  const ResultsContext& ctx = page.ctx().results;
  const Channel& c = ctx.channels[channel];
  page.UseFont(ReportFor(ctx, channel).report_font);
  // Seven widths for seven cells, 75 characters in total. They must stay in step with the heads
  // text and with the cells below.
  const std::vector<int> widths{7, 16, 9, 9, 18, 9, 7};
  PrintColumns(page, SplitHeads(report_text::kComponentHeads), widths);
  page.NextLine();
  for (const ComponentEntry& row : c.components) {
    if (page.Stopped()) return;
    std::string number = std::to_string(row.number);
    // Marks internal standards: component 3 with a standard amount prints as "3*", and one that
    // refers to standard peak 2 prints as "3(2)". The amount is tested first, so a row with both
    // gets the star.
    if (row.istd_amount > 0)
      number += "*";
    else if (row.istd_peak != 0)
      number += "(" + std::to_string(row.istd_peak) + ")";
    PrintColumns(page,
                 {number, row.name.str(), Number(page, row.window_start / 1000.0, 3),
                  Number(page, row.window_end / 1000.0, 3), FileNamePart(row.calibration_file),
                  Number(page, row.istd_amount, 3), row.units.str()},
                 widths);
    page.NextLine();
  }
}

PrintOutcome PrintEventTable(PrintContext& ctx, view::PrintDevice& device, int channel) {
  ReportPage page(ctx, device);
  const Channel& c = ctx.results.channels[channel];
  if (!StartDocument(page, report_text::kEvents, ReportFor(ctx.results, channel).header_font))
    return PrintOutcome::NotStarted;
  TitleLine(page, Message(report_text::kEventFile, {std::string_view(c.event_file.str())}));
  PrintEventRows(page, channel);
  // Finish runs even if the rows stopped early, because it is what abandons a cancelled document
  // and reports the outcome.
  return page.Finish();
}

PrintOutcome PrintProgram(PrintContext& ctx, view::PrintDevice& device, int channel) {
  ReportPage page(ctx, device);
  const Channel& c = ctx.results.channels[channel];
  const ReportSettings& report = ReportFor(ctx.results, channel);
  if (!StartDocument(page, ProgramTitle(c.temperature_type), report.header_font))
    return PrintOutcome::NotStarted;
  TitleLine(page,
            Message(ProgramFileText(c.temperature_type), {std::string_view(c.temp_file.str())}));
  // The plot takes its spacing from the current character width and line height, so the report
  // font must be selected before it, not just before the table.
  page.UseFont(report.report_font);
  PrintProgramPlot(page, c);
  PrintProgramTable(page, channel);
  return page.Finish();
}

PrintOutcome PrintComponentTable(PrintContext& ctx, view::PrintDevice& device, int channel) {
  ReportPage page(ctx, device);
  const Channel& c = ctx.results.channels[channel];
  if (!StartDocument(page, report_text::kComponentTable,
                     ReportFor(ctx.results, channel).header_font))
    return PrintOutcome::NotStarted;
  TitleLine(page, LookupString(report_text::kComponentTable));
  PrintLine(page, Message(report_text::kComponentFile, {std::string_view(c.component_file.str())}));
  page.NextLine();
  page.NextLine();
  PrintComponentRows(page, channel);
  return page.Finish();
}

PrintOutcome PrintAlarmMessage(PrintContext& ctx, view::PrintDevice& device,
                               const std::string& message) {
  ReportPage page(ctx, device);
  // An alarm belongs to no channel here, so the header font of the first report is used.
  if (!StartDocument(page, report_text::kAlarmMessage, ctx.results.method.reports[0].header_font))
    return PrintOutcome::NotStarted;
  TitleLine(page, LookupString(report_text::kAlarmMessage));
  PrintLine(page, message);
  page.NextLine();
  return page.Finish();
}

}  // namespace corv
