// The chromatogram as a strip chart running down the page: one row of
// device units per step in time, the signal drawn across, peak texts in the
// margins and beside the peaks, and each page's frame, minute labels,
// baselines, retention windows and overlay drawn once its rows are done.

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "core/Messages.h"
#include "postrun/ReportSections.h"
#include "postrun/ReportTexts.h"
#include "postrun/ResultsTable.h"
#include "quant/Identification.h"
#include "quant/ResultColumn.h"

namespace corv {

namespace {

// Rows far off the page are held here, so that the drawing never overflows.
constexpr int64_t kFarRow = 100000000;

// The characters a margin column list needs: its columns' widths and one
// between each two.
int ListWidth(const FieldList& fields) {
  // Widths of 8, 6 and 10 need 24 + 2 = 26 characters; the extra ones are for the slashes that
  // Fields and the headings put between columns. Unknown field numbers are left out here as they
  // are there.
  int width = 0;
  int count = 0;
  for (int32_t f : fields)
    if (const ResultColumn* col = ResultColumnAt(f)) {
      width += col->width;
      ++count;
    }
  return width + std::max(0, count - 1);
}

// Indexes outside the recorded samples read as 0, so callers need no range check of their own.
double SampleAt(const Channel& c, int64_t i) {
  return i >= 0 && i < c.sample_count ? c.samples[static_cast<size_t>(i)] : 0.0;
}

// The value at a fractional sample index, between its two neighbours.
double Interpolated(const Channel& c, double index) {
  const double whole = std::floor(index);
  const int64_t i0 = static_cast<int64_t>(whole);
  const double f = index - whole;
  // A whole index needs no mixing, and the last sample has no right neighbour to mix with.
  if (f == 0 || i0 + 1 >= c.sample_count) return SampleAt(c, i0);
  // The added half rounds a positive value to a whole count: 100 and 103 at a fraction of 0.25
  // give 100.75, which becomes 101.
  return std::trunc(SampleAt(c, i0) * (1 - f) + SampleAt(c, i0 + 1) * f + 0.5);
}

// Draws one channel's chart in one pass. Print calls Layout first, which sets the plot edges,
// signal limits and row scale that the other methods work with. Rows then walks down the chart and
// calls Decorate for each finished page. Rows are counted from the start of the chart across
// pages, so the page methods take their first row and top line as arguments.
class StripChart {
 public:
  StripChart(ReportPage& page, int channel)
      : page_(page),
        d_(page.device()),
        ctx_(page.ctx().results),
        c_(ctx_.channels[channel]),
        report_(ReportFor(ctx_, channel)),
        o_(ctx_.method.overall) {}

  void Print();

 private:
  void Layout();
  void ScaleLine();
  void MarginHeadings();
  void Rows();
  void Annotate(const PeakRecord& peak, int y);
  void Decorate(int64_t first_row, int64_t last_row, int top_y, int end_y);
  void Frame(int64_t first_row, int64_t last_row, int top_y, int end_y);
  void Baselines(int64_t first_row, int64_t last_row, int top_y);
  void RetentionWindows(int64_t first_row, int64_t last_row, int top_y);
  void Overlay(int64_t first_row, int64_t last_row, int top_y);

  // Values beyond the limits are held at the plot's edges, and equal limits put a value that
  // matches them at the left edge without a division. With a plot from 101 to 1100 and limits 0 to
  // 100000, 50000 gives 499.5, cut to 499, so column 600.
  int Column(double value) const {
    const int w = plot_right_ - plot_left_ + 1;
    int x = 0;
    if (value < min_)
      x = 0;
    else if (value > max_)
      x = w - 1;
    else if (max_ > min_)
      x = static_cast<int>(
          std::clamp((value - min_) * (w - 1) / (max_ - min_), 0.0, static_cast<double>(w - 1)));
    return plot_left_ + x;
  }
  // k_ is rows per sample. With k_ 0.5 and first_ 600, row 10 stands for sample 620, and IndexY
  // turns 620 back into row 10.
  double RowIndex(int64_t row) const { return static_cast<double>(row) / k_ + first_; }
  double RowTime(int64_t row) const { return ctx_.channels.SamplesToMmF(RowIndex(row)); }
  // The page line of a sample index, for a page starting at `first_row`.
  int IndexY(double index, int64_t first_row, int top_y) const {
    const int64_t row = static_cast<int64_t>((index - first_) * k_);
    return static_cast<int>(std::clamp<int64_t>(top_y + row - first_row, -kFarRow, kFarRow));
  }
  std::string Fields(const FieldList& fields, const PeakRecord& peak) const;
  void Pen(view::Color color, int width = 0, view::PenStyle style = view::PenStyle::Solid) {
    page_.UsePen(color, width, style);
  }

  ReportPage& page_;
  view::PrintDevice& d_;
  const ResultsContext& ctx_;
  const Channel& c_;
  const ReportSettings& report_;
  const OverallSettings& o_;

  view::Font chrom_font_, left_font_, peak_font_, right_font_;
  int left_cw_ = 1, right_cw_ = 1, peak_cw_ = 1, chrom_cw_ = 1, chrom_lh_ = 1;
  int plot_left_ = 0, plot_right_ = 0, right_box_ = 0;
  double min_ = 0, max_ = 0;
  int64_t first_ = 0, last_ = 0;
  double k_ = 1;
  int64_t rows_ = 0;
  std::set<int32_t> reported_apexes_;
};

// Each font has to be selected before its character width is read, and the margins are built from
// those widths. The limits and the row scale follow, and last the set of apexes that Baselines
// ticks.
void StripChart::Layout() {
  const int dpi = page_.caps().dpi_y;
  chrom_font_ = DeviceFont(report_.chrom_font, dpi);
  left_font_ = DeviceFont(report_.left_font, dpi);
  peak_font_ = DeviceFont(report_.peak_font, dpi);
  right_font_ = DeviceFont(report_.right_font, dpi);
  page_.UseFont(peak_font_);
  peak_cw_ = page_.char_width();
  page_.UseFont(right_font_);
  right_cw_ = page_.char_width();
  page_.UseFont(left_font_);
  left_cw_ = page_.char_width();
  page_.UseFont(chrom_font_);
  chrom_cw_ = page_.char_width();
  chrom_lh_ = page_.line_height();

  // The left margin also holds the minute labels, so it keeps at least 3 characters, or 5 when the
  // time scale makes the figures larger.
  int left_chars = std::max(ListWidth(report_.left_fields), o_.graph_label_scale_x > 1 ? 5 : 3);
  const int right_chars = ListWidth(report_.right_fields);
  plot_left_ = page_.left() + left_chars * left_cw_ + left_cw_ / 2;
  plot_right_ = page_.right() - right_chars * right_cw_ - right_cw_ / 2 - 1;
  right_box_ = plot_right_;
  // Margins wider than the page would turn the plot inside out; it is then kept two columns wide.
  // right_box_ was taken before this and keeps the margin's own position.
  if (plot_right_ <= plot_left_) plot_right_ = plot_left_ + 1;

  double start = report_.print_start, stop = report_.print_stop;
  min_ = report_.print_min;
  max_ = report_.print_max;
  if (report_.use_screen_limits) {
    min_ = c_.display_min;
    max_ = c_.display_max;
    start = o_.display_start;
    stop = o_.display_end;
  }
  start = std::max(start, 0.0);
  // The limits are given in thousands of sample units and are raised here to compare with raw
  // samples. ScaleLine divides by 1000 again for the printed figures.
  min_ *= 1000;
  max_ *= 1000;
  first_ = ctx_.channels.MmToSamples(static_cast<int64_t>(start));
  last_ = ctx_.channels.MmToSamples(static_cast<int64_t>(stop));
  const double speed = report_.chart_speed > 0 ? report_.chart_speed : 1.0;
  const int rate = std::max(1, ctx_.channels.timing_rate());
  // Rows per inch times inches per minute, over samples per minute. A page of 3000 rows and 10
  // inches at speed 1 and 5 samples a second gives 3000 / (5 * 60 * 10) = 1 row per sample; speed
  // 2 gives 2.
  k_ = page_.bottom() * speed / (rate * 60.0 * page_.PageHeightInches());
  // Written as a negation so that a result that is not a number is caught together with 0 and
  // negative ones; RowIndex divides by k_.
  if (!(k_ > 0)) k_ = 1;
  // A stop at or before the start gives no rows, and the row loop, which divides by rows_ for its
  // percentage, is then not entered.
  rows_ = last_ > first_ ? static_cast<int64_t>(static_cast<double>(last_ - first_) * k_) : 0;

  for (const PeakRecord& r : c_.peak_results)
    if (!IsNoValue(r.quant_area)) reported_apexes_.insert(r.apex);
}

void StripChart::ScaleLine() {
  page_.UseFont(chrom_font_);
  const int decimals = o_.graph_label_precision_y;
  const int lh = page_.line_height();
  d_.Text(plot_left_, page_.y,
          LocalizedNumber(ctx_, o_.graph_label_scale_y * min_ / 1000.0, decimals));
  d_.TextInRect({plot_left_, page_.y, plot_right_ + 1, page_.y + lh},
                LocalizedNumber(ctx_, o_.graph_label_scale_y * max_ / 1000.0, decimals),
                view::TextAlign::Right);
  page_.NextLine();
}

void StripChart::MarginHeadings() {
  const bool gradient = c_.temperature_type == 2;
  const auto headings = [&](const FieldList& fields) {
    std::string text;
    for (int32_t f : fields)
      if (const ResultColumn* col = ResultColumnAt(f)) {
        if (!text.empty()) text += "/";
        // The lookup above has accepted f as a known column before it is used as an index into the
        // titles.
        text += ColumnHeading(*col, gradient,
                              std::string_view(report_.column_titles[static_cast<size_t>(f)]));
      }
    return text;
  };
  bool printed = false;
  if (!report_.left_fields.empty()) {
    page_.UseFont(left_font_);
    d_.TextInRect({page_.left(), page_.y, plot_left_, page_.y + page_.line_height()},
                  headings(report_.left_fields), view::TextAlign::Left);
    printed = true;
  }
  if (!report_.right_fields.empty()) {
    page_.UseFont(right_font_);
    d_.TextInRect({right_box_, page_.y, page_.right() + 1, page_.y + page_.line_height()},
                  headings(report_.right_fields), view::TextAlign::Left);
    // Moves the peak texts half a character away from the frame, after the heading was drawn at
    // the edge. Annotate uses the moved value, so the headings have to come before the rows.
    right_box_ += right_cw_ / 2;
    printed = true;
  }
  if (printed) page_.NextLine();
}

// Joins the cells with slashes in the same order as the headings, skipping the same unknown
// fields, so that the texts line up in meaning with the heading above.
std::string StripChart::Fields(const FieldList& fields, const PeakRecord& peak) const {
  std::string text;
  const ResultRow row{&peak, peak.component};
  bool first = true;
  for (int32_t f : fields) {
    if (!ResultColumnAt(f)) continue;
    if (!first) text += "/";
    first = false;
    text += TableCell(ctx_, f, row, c_, ColumnDecimals(report_, f));
  }
  return text;
}

void StripChart::Annotate(const PeakRecord& peak, int y) {
  // A peak without a quantified area gets no texts in either margin or beside the trace.
  if (IsNoValue(peak.quant_area)) return;
  const auto box = [&](int left, int right, const std::string& text) {
    // Read at each call, because the font has just been changed and the text is centred on the row
    // by that font's height.
    const int lh = page_.line_height();
    d_.TextInRect({left, y - lh / 2, right, y - lh / 2 + lh}, text, view::TextAlign::Left);
  };
  if (!report_.left_fields.empty()) {
    page_.UseFont(left_font_);
    box(page_.left(), plot_left_, Fields(report_.left_fields, peak));
  }
  if (!report_.right_fields.empty()) {
    page_.UseFont(right_font_);
    box(right_box_, page_.right() + 1, Fields(report_.right_fields, peak));
  }
  if (!report_.peak_fields.empty()) {
    page_.UseFont(peak_font_);
    const std::string text = Fields(report_.peak_fields, peak);
    const int width = d_.TextExtent(text).width;
    int x = Column(SampleAt(c_, peak.apex)) + peak_cw_;
    // Starts one character to the right of the trace at the apex, but a text too long for the rest
    // of the plot is moved left until it ends inside the frame.
    x = std::min(x, plot_right_ - peak_cw_ / 2 - width);
    d_.Text(x, y - page_.line_height() / 2, text);
  }
}

// Each row first breaks the page if it is full, then reports progress, prints the texts of a peak
// just passed and extends the trace. The walk keeps one position in the peak list, which therefore
// has to be in apex order.
void StripChart::Rows() {
  auto next_peak = c_.peak_results.begin();
  while (next_peak != c_.peak_results.end() && next_peak->apex < first_) ++next_peak;
  int64_t page_first_row = 0;
  int page_top = page_.y;
  bool move = true;
  int percent = -1;
  Pen(page_.pens().trace, page_.pens().trace_width);
  int64_t r = 0;
  for (; r < rows_; ++r) {
    if (page_.Stopped()) break;
    if (page_.y > page_.bottom()) {
      // The finished page gets its frame and overlays before NewPage, since they can no longer be
      // drawn once the page has ended.
      Decorate(page_first_row, r - 1, page_top, page_.y);
      page_.NewPage();
      if (page_.Stopped()) return;
      page_first_row = r;
      page_top = page_.y;
      // The new page starts with a move, so that no line is drawn from the foot of the old page.
      // The pen is set again because Decorate has changed it.
      move = true;
      Pen(page_.pens().trace, page_.pens().trace_width);
    }
    const int done = static_cast<int>(r * 100 / rows_);
    // The status is sent only when the whole percentage changes: of 5000 rows, row 2550 reports 51
    // and the next 49 rows stay silent. Starting at -1 lets 0 be reported too.
    if (done != percent) {
      percent = done;
      page_.Status(Message(report_text::kChromPercent, {int64_t{done}}));
    }
    const double index = RowIndex(r);
    // Past the last sample the rows still advance without a trace, so the chart keeps its full
    // length up to the chosen stop time.
    if (index < c_.sample_count) {
      // Texts are printed at the first row past the apex, as rows can skip samples: with rows at
      // samples 620 and 622, a peak at 621 is printed at 622. One peak is taken per row, so peaks
      // closer than a row move on to the rows after.
      if (next_peak != c_.peak_results.end() && index > next_peak->apex) {
        Annotate(*next_peak, page_.y);
        ++next_peak;
        Pen(page_.pens().trace, page_.pens().trace_width);
      }
      const int x = Column(Interpolated(c_, index));
      if (move)
        d_.MoveTo(x, page_.y);
      else
        d_.LineTo(x, page_.y);
      move = false;
    }
    ++page_.y;
  }
  // r is one past the last row drawn. When no row was drawn on this page, the range is held at its
  // first row instead of ending before it.
  Decorate(page_first_row, std::max<int64_t>(page_first_row, r - 1), page_top, page_.y);
  Pen(page_.pens().label);
  d_.MoveTo(plot_left_, page_.y);
  d_.LineTo(plot_right_, page_.y);
  page_.Status(LookupString(report_text::kChromDone));
}

void StripChart::Decorate(int64_t first_row, int64_t last_row, int top_y, int end_y) {
  Frame(first_row, last_row, top_y, end_y);
  // The frame is drawn before the clip because its minute labels lie in the left margin. The
  // baselines, windows and overlay can reach beyond this page's rows and are cut to the plot.
  d_.SetClip({plot_left_, top_y, plot_right_ + 1, end_y + 1});
  if (c_.integrate) Baselines(first_row, last_row, top_y);
  if (report_.retention_windows) RetentionWindows(first_row, last_row, top_y);
  if (c_.overlay >= 0 && c_.overlay < kChannelCount) Overlay(first_row, last_row, top_y);
  d_.ClearClip();
}

void StripChart::Frame(int64_t first_row, int64_t last_row, int top_y, int end_y) {
  Pen(page_.pens().label);
  d_.MoveTo(plot_left_, top_y);
  d_.LineTo(plot_left_, end_y);
  d_.MoveTo(plot_right_, top_y);
  d_.LineTo(plot_right_, end_y);
  Pen(page_.pens().zero_line);
  // When 0 lies outside the limits, Column holds it at an edge and the zero line falls on the
  // frame.
  d_.MoveTo(Column(0), top_y);
  d_.LineTo(Column(0), end_y);

  Pen(page_.pens().label);
  d_.SetFont(chrom_font_);
  const double t0 = RowTime(first_row);
  const double t1 = RowTime(last_row);
  int previous_bottom = INT32_MIN;
  // Starts at the first whole minute after the page's first row: a page from 2.5 to 6.1 minutes
  // gets marks at 3, 4, 5 and 6.
  for (int64_t m = static_cast<int64_t>(std::floor(t0 / 1000.0)) + 1; m * 1000.0 < t1; ++m) {
    if (m * 1000.0 <= t0) continue;
    const double index = ctx_.channels.MmToSamplesF(static_cast<double>(m) * 1000.0);
    const int y = IndexY(index, first_row, top_y);
    const int top = y - chrom_lh_ / 2;
    // A label that would touch the one before is left out, but its tick is still drawn. With
    // labels 40 high and minutes 30 rows apart, every second minute is labelled.
    if (top > previous_bottom) {
      d_.TextInRect({page_.left(), top, plot_left_ - chrom_cw_ / 2, top + chrom_lh_},
                    LocalizedNumber(ctx_, o_.graph_label_scale_x * static_cast<double>(m), 0),
                    view::TextAlign::Right);
      previous_bottom = top + chrom_lh_;
    }
    d_.MoveTo(plot_left_, y);
    d_.LineTo(plot_left_ + chrom_cw_, y);
  }
}

// Walks the integration points in pairs, q being the one before p, and draws what lies between
// them. A pair that spans a page break is drawn on both pages, and the clip leaves each page its
// own part.
void StripChart::Baselines(int64_t first_row, int64_t last_row, int top_y) {
  Pen(page_.pens().baseline, 0, view::PenStyle::Dash);
  const double first_sample = std::floor(RowIndex(first_row));
  const double last_sample = std::ceil(RowIndex(last_row));
  const int half = chrom_cw_ / 2;
  const auto line = [&](int x0, int y0, int x1, int y1) {
    d_.MoveTo(x0, y0);
    d_.LineTo(x1, y1);
  };
  const IntegrationPoint* q = nullptr;
  for (const auto& [index, p] : c_.ipoints) {
    // The first point whose baseline is not settled ends the drawing, for the segments from there
    // on have no end to be drawn to.
    if (p.baseline == UNRESOLVED) break;
    if (q && p.index >= first_sample) {
      if (q->index > last_sample) break;
      const int yp = IndexY(p.index, first_row, top_y);
      const int yq = IndexY(q->index, first_row, top_y);
      const int pv = Column(p.value), pb = Column(p.baseline);
      const int qv = Column(q->value), qb = Column(q->baseline);
      // The short tick marks a boundary of a peak that is in the results, on either side of this
      // point.
      const bool tick = reported_apexes_.count(p.apex) != 0 || reported_apexes_.count(q->apex) != 0;
      const auto drop = [&] {
        if (pv != pb) line(pv, yp, pb, yp);
        if (tick) line(pb, yp, pb - half, yp);
      };
      // Joins the two baseline values; after an inhibit point there is no baseline to show up to
      // the next point.
      if (q->type != kInhibit) line(qb, yq, pb, yp);
      switch (p.type) {
        case kBased:
        case kInhibit:
          drop();
          break;
        // A skim runs from signal to signal instead of along the baseline. For a leading skim the
        // line belongs to the point that ends it, for a trailing one to the point that starts it,
        // hence the separate test on q after the switch.
        case kLeadSkim:
          line(qv, yq, pv, yp);
          break;
        case kTrailSkim:
          break;
        default:
          line(pv, yp, pb, yp);
          if (tick) line(pb, yp, pb - half, yp);
          break;
      }
      if (q->type == kTrailSkim) line(qv, yq, pv, yp);
    }
    q = &p;
  }
}

void StripChart::RetentionWindows(int64_t first_row, int64_t last_row, int top_y) {
  Pen(page_.pens().zero_line);
  // The main view's line height: 9-point text on this device.
  view::Font view_font;
  // Nine points at 72 to the inch: 300 dots per inch give 37 pixels, and a device that reports
  // none is taken as 96, giving 12.
  view_font.pixel_height = std::max(1, 9 * (page_.caps().dpi_y > 0 ? page_.caps().dpi_y : 96) / 72);
  d_.SetFont(view_font);
  const view::TextMetrics m = d_.Metrics();
  const int shift = 2 * (m.height + m.external_leading);
  const double t0 = RowTime(first_row);
  const double t1 = RowTime(last_row);
  const int middle = (plot_left_ + plot_right_) / 2;
  const int half = chrom_cw_ / 2;
  int n = 0;
  for (const ComponentEntry& row : c_.components) {
    // Counted before the page tests, so that a component keeps its side on each page it reaches.
    // Even ones are shifted right, which keeps neighbouring windows that overlap apart.
    ++n;
    const ScaledWindow w = ScaleWindow(ctx_.measure.quant, c_, row);
    if (w.end < t0) continue;
    // Leaving the loop here relies on the components being in order of window start; one that
    // starts earlier but stands later in the table is not drawn.
    if (w.start > t1) break;
    const int x = middle + (n % 2 == 0 ? shift : 0);
    const int ys = IndexY(ctx_.channels.MmToSamplesF(w.start), first_row, top_y);
    const int ye = IndexY(ctx_.channels.MmToSamplesF(w.end), first_row, top_y);
    d_.MoveTo(x, ys);
    d_.LineTo(x, ye);
    d_.MoveTo(x - half, ys);
    d_.LineTo(x - half + chrom_cw_, ys);
    d_.MoveTo(x - half, ye);
    d_.LineTo(x - half + chrom_cw_, ye);
  }
}

void StripChart::Overlay(int64_t first_row, int64_t last_row, int top_y) {
  const Channel& source = ctx_.channels[c_.overlay];
  page_.Status(LookupString(report_text::kOverlay));
  Pen(page_.pens().overlay, page_.pens().overlay_width);
  bool move = true;
  for (int64_t r = first_row; r <= last_row; ++r) {
    double t = RowTime(r);
    // Goes from chart time back to the source's own time, so the factor is divided out before the
    // shift is taken off: at 3000 with factor 2 and shift 500 the source is read at 1000. A factor
    // of 0 or less leaves the scale as it is.
    if (c_.overlay_factor_x > 0) t /= c_.overlay_factor_x;
    t -= c_.overlay_shift_x;
    const double index = ctx_.channels.MmToSamplesF(t);
    if (index < 0 || index >= source.sample_count) continue;
    // The shift is in thousands of sample units, like the print limits, and is added before the
    // factor, so the factor scales it too.
    double value = Interpolated(source, index) + c_.overlay_shift_y * 1000;
    if (c_.overlay_factor_y > 0) value *= c_.overlay_factor_y;
    const int x = Column(value);
    const int y = top_y + static_cast<int>(r - first_row);
    if (move)
      d_.MoveTo(x, y);
    else
      d_.LineTo(x, y);
    move = false;
  }
}

// The order matters: Layout sets the geometry, the scale line and headings move page.y down, and
// Rows takes the line it then finds as the top of the first page's plot. The label pen is set
// again at the end for what is printed next.
void StripChart::Print() {
  page_.Status(LookupString(report_text::kChromSetup));
  Layout();
  ScaleLine();
  MarginHeadings();
  Pen(page_.pens().label);
  d_.MoveTo(plot_left_, page_.y);
  d_.LineTo(plot_right_, page_.y);
  Rows();
  page_.UsePen(page_.pens().label);
}

}  // namespace

void PrintChromatogram(ReportPage& page, int channel) {
  // A new chart for each call, so no limits, margins or apexes carry over from one channel or copy
  // to the next.
  StripChart(page, channel).Print();
}

}  // namespace corv
