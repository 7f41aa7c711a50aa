// The calibration printout: the levels and the curve on linear axes, the
// statistics and the table of levels with their history.

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "postrun/ReportSections.h"
#include "postrun/ReportTexts.h"
#include "quant/CalibrationLevels.h"

namespace corv {

namespace {

using namespace report_text;

// Starts at 0..0 and only grows, so the range always contains 0 and both axes show the origin,
// whatever the levels hold.
struct Range {
  double low = 0, high = 0;
  void Take(double v) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  // 5 % more at both ends; a range of nothing becomes 0..1.
  void Widen() {
    // A range of 0..200 becomes -10..210. High ends above low in the empty case too, which keeps
    // the divisors in the graph's X and Y from being 0.
    const double span = high - low;
    if (span <= 0) {
      high = low + 1;
      return;
    }
    low -= span * 0.05;
    high += span * 0.05;
  }
};

// A time of 0 stands for a level set that has no calibration time and prints as not applicable;
// other values are shown in local time.
std::string CalibratedWhen(int64_t seconds) {
  if (seconds == 0) return LookupString(kNotApplicable);
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  // The fixed 24-character form: weekday, month, day, hh:mm:ss, year.
  const size_t n = std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", &tm);
  return std::string(text, n);
}

// Draws the graph from the current line down, a quarter of the page's height, with ten characters
// kept free at the left for the response figures. It leaves page.y below the axis texts, so the
// caller can go on printing lines.
void Graph(ReportPage& page, const ComponentCalibration& cal, const AmountScale& scale, int used) {
  view::PrintDevice& d = page.device();
  const int cw = page.char_width();
  const int lh = page.line_height();
  const int x0 = page.left() + 10 * cw;
  const int x1 = page.right() - cw;
  const int y0 = page.y + lh;
  const int y1 = y0 + page.bottom() / 4;
  Range amount, response;
  // Only the levels set the axis ranges. Curve points outside them are cut off by the clip set
  // further down.
  for (int level = 0; level < used; ++level) {
    amount.Take(LevelAmount(cal, level, scale));
    response.Take(AveragedResponse(cal, level));
  }
  amount.Widen();
  response.Widen();
  const auto X = [&](double a) {
    // With x0 100, x1 1100 and amounts from -10 to 210, an amount of 100 lies at 100 + 1000 * 110
    // / 220 = 600. Y works the same way but is taken off y1, because device rows count downwards.
    return x0 + static_cast<int>((x1 - x0) * (a - amount.low) / (amount.high - amount.low));
  };
  const auto Y = [&](double r) {
    return y1 - static_cast<int>((y1 - y0) * (r - response.low) / (response.high - response.low));
  };
  d.MoveTo(x0, y0);
  d.LineTo(x0, y1);
  d.LineTo(x1, y1);
  d.Text(x0 + cw, y0, LookupString(kAreaAxis));
  d.Text(x0, y0 - lh, FormatText("%.0f", {response.high}));
  d.Text(page.left(), y1 - lh, FormatText("%.0f", {response.low}));
  d.Text((x0 + x1) / 2 - 7 * cw, y1 + lh / 2, LookupString(kAmountAxis));
  d.Text(x0, y1 + lh / 2, FormatText("%8.3f", {amount.low}));
  d.TextInRect({x0, y1 + lh / 2, x1 + 1, y1 + lh / 2 + lh}, FormatText("%8.3f", {amount.high}),
               view::TextAlign::Right);
  // Set only after the axis texts, which lie outside the plot and would be cut. The added 1 keeps
  // the axis lines themselves inside.
  d.SetClip({x0, y0, x1 + 1, y1 + 1});
  for (int level = 0; level < used; ++level) {
    const int x = X(LevelAmount(cal, level, scale));
    const int y = Y(AveragedResponse(cal, level));
    d.MoveTo(x - cw / 2, y - cw / 2);
    d.LineTo(x + cw / 2, y + cw / 2);
    d.MoveTo(x - cw / 2, y + cw / 2);
    d.LineTo(x + cw / 2, y - cw / 2);
    d.Text(x + cw, y - lh, std::to_string(level + 1));
  }
  bool first = true;
  // A curve point holds the response in x and the amount in y, so the two are swapped here to put
  // the amount on the horizontal axis.
  for (const CurvePoint& p : cal.curve) {
    if (first)
      d.MoveTo(X(p.y), Y(p.x));
    else
      d.LineTo(X(p.y), Y(p.x));
    first = false;
  }
  d.ClearClip();
  page.y = y1 + lh;
  page.NextLine();
  page.NextLine();
}

std::string Value(double v) {
  return FormatText("%.3f", {v});
}

}  // namespace

PrintOutcome PrintCalibration(PrintContext& ctx, view::PrintDevice& device, int channel,
                              const ComponentEntry& component, const CalibrationStats& stats,
                              const CalibrationConversion& conversion) {
  // Has to come before the first LookupString, which is already needed for the status text ahead
  // of the document's start.
  RegisterReportTexts();
  ReportPage page(ctx, device);
  const Channel& c = ctx.results.channels[channel];
  const ComponentCalibration& cal = component.calibration;
  const AmountScale scale = AmountScaleOf(component, &c.components);
  // Graph and the table below both stop at this count, so the numbered crosses and the table rows
  // show the same levels.
  const int used = UsedLevels(cal);
  page.Status(LookupString(kCalibrationPoints));
  if (!page.Start("Corvantile")) return PrintOutcome::NotStarted;
  page.UsePen(page.pens().label);
  page.UseFont(ReportFor(ctx.results, channel).report_font);
  page.NextLine();
  PrintLine(page, LookupString(kCalibrationPoints));
  page.NextLine();
  PrintLine(page, Message(kCalibrationFile, {std::string_view(component.calibration_file.str())}));
  page.NextLine();
  Graph(page, cal, scale, used);

  for (const std::string& line :
       {Message(kAverageSlope, {stats.average_slope}), Message(kIntercept, {stats.y_intercept}),
        Message(kLinearity, {stats.linearity}), Message(kLevelCount, {int64_t{stats.levels}}),
        Message(kCfDeviation, {stats.cf_sd, stats.cf_rsd}), stats.formula, Message(kR2, {stats.r2}),
        Message(kLastCalibrated, {std::string_view(CalibratedWhen(cal.calib_time))})}) {
    PrintLine(page, line);
    page.NextLine();
  }
  page.NextLine();

  std::vector<std::string> heads;
  {
    const std::string text = LookupString(kCalibrationHeads);
    size_t start = 0;
    // Cuts the heads at each bar. The last head has no bar after it and is added after the loop,
    // so "A|B|C" gives three.
    for (size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
      heads.push_back(text.substr(start, bar - start));
    heads.push_back(text.substr(start));
  }
  // In characters, one per head, 84 in all. A row stops at the shorter of its texts and this list,
  // so a surplus text is dropped.
  const std::vector<int> widths{4, 12, 12, 20, 12, 12, 12};
  const auto row = [&](const std::vector<std::string>& texts) {
    int x = page.left();
    for (size_t i = 0; i < texts.size() && i < widths.size(); ++i) {
      const int w = widths[i] * page.char_width();
      page.device().TextInRect({x, page.y, x + w, page.y + page.line_height()}, texts[i],
                               view::TextAlign::Left);
      x += w;
    }
    page.NextLine();
  };
  row(heads);
  const std::string na = LookupString(kNotApplicable);
  for (int level = 0; level < used && !page.Stopped(); ++level) {
    const CalibrationLevel& l = cal.levels[static_cast<size_t>(level)];
    const double averaged = AveragedResponse(cal, level);
    const double amount = LevelAmount(cal, level, scale);
    // The fourth cell is response per amount: 500 over 20 prints 25.000, and an amount of 0 prints
    // 0 instead of dividing. The two history cells show a value only as far back as history_use
    // reaches.
    row({std::to_string(level + 1), Value(averaged), Value(amount),
         Value(amount != 0 ? averaged / amount : 0), Value(l.response),
         cal.history_use >= 1 ? Value(l.previous1) : na,
         cal.history_use >= 2 ? Value(l.previous2) : na});
  }
  // Both values above 0 also means the division has a divisor. The row has no level number, so it
  // is marked with a question mark.
  if (conversion.amount > 0 && conversion.response > 0)
    row({"?", Value(conversion.response), Value(conversion.amount),
         Value(conversion.response / conversion.amount), "", "", ""});
  return page.Finish();
}

}  // namespace corv
