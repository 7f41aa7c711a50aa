// Drawing the view: panels, traces, integration marks, labels, headers,
// retention windows and readouts.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Messages.h"
#include "method/OverallSettings.h"
#include "quant/Identification.h"
#include "view/ChromatogramView.h"
#include "view/ViewTexts.h"

namespace corv::view {

namespace {

Color C(Rgb c) {
  return {c.red, c.green, c.blue};
}
constexpr Color kBlack{0, 0, 0};
constexpr Color kRed{255, 0, 0};

// The text goes through a fixed 512-byte buffer, so a longer result is cut at 511 characters. The
// arguments must match the conversions in `format`.
std::string Printf(const char* format, auto... args) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// The first `count` characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, int count) {
  size_t i = 0;
  // Each round takes one lead byte and then its continuation bytes (those of the form 10xxxxxx),
  // so the cut never falls inside a character. With `count` 2, "é12" yields "é1", which is three
  // bytes.
  for (int n = 0; i < text.size() && n < count; ++n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

// Pixels far outside the surface stay within int for any canvas.
int ToPixel(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, -1000000, 1000000));
}

bool IsAbsolute(const std::string& path) {
  return !path.empty() && (path[0] == '/' || path[0] == '\\');
}

}  // namespace

// Formats with a point first and then swaps in the configured separator, so 12.5 with two decimals
// and a comma becomes "12,50". Precision from the settings is clamped to 0..15, which also keeps
// the text bounded.
std::string ChromatogramView::Number(double value, int decimals) const {
  std::string s = Printf("%.*f", std::clamp(decimals, 0, 15), value);
  if (src_.decimal_separator == ".") return s;
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const bool between = s[i] == '.' && i > 0 && i + 1 < s.size() &&
                         std::isdigit(static_cast<unsigned char>(s[i - 1])) &&
                         std::isdigit(static_cast<unsigned char>(s[i + 1]));
    out += between ? src_.decimal_separator : std::string(1, s[i]);
  }
  return out;
}

// The alarm is asked on each call, so a readout box erased between full paints takes the colour in
// force at that moment.
Color ChromatogramView::WindowBackground() const {
  if (src_.alarm_red && src_.alarm_red()) return kRed;
  return C(src_.overall->background_color);
}

// Full repaint from a known canvas state: background, panels, then the parts shared by the whole
// view. With no channel displayed only the background is painted. The readouts come last because
// PaintPanel forgets their cached texts, which makes UpdateReadouts write them again.
void ChromatogramView::PaintView(Canvas& canvas) {
  const OverallSettings& o = *src_.overall;
  canvas.ClearClip();
  canvas.SetXor(false);
  canvas.FillRect({0, 0, width_, height_}, WindowBackground());
  bool any = false;
  for (const Channel& c : *src_.channels) any = any || c.display;
  if (!any) return;
  const Font saved = canvas.CurrentFont();
  // Nine points converted to pixels: at 96 dots per inch this is 9 * 96 / 72 = 12.
  canvas.SetFont(Font{"Arial", 9 * canvas.DotsPerInch() / 72, false});
  canvas.SetTextColor(C(o.label_color));
  for (int k = 0; k < kChannelCount; ++k)
    if ((*src_.channels)[k].display) PaintPanel(canvas, k);
  DrawTimeLabels(canvas);
  PlaceScrollBars();
  UpdateReadouts(canvas, true);
  canvas.SetFont(saved);
}

// Paints back to front: frame, zero line, header, limits, overlay, earlier runs, the channel's own
// trace, ticks, retention bars. The window must be applied to the geometry first, since the pixel
// mappings read it.
void ChromatogramView::PaintPanel(Canvas& canvas, int k) {
  const OverallSettings& o = *src_.overall;
  ChannelTable& channels = *src_.channels;
  const Channel& c = channels[k];
  PanelGeometry& p = geo_[static_cast<size_t>(k)];
  ApplyWindowToGeometry(k, 0);
  // ExtendTraces compares this with the channel's state on each tick; a run that has started or
  // ended since asks for a full repaint.
  p.painted_running = c.running;
  // The bars hold pointers to component rows and are rebuilt by DrawRetentionWindows. Clearing
  // here also leaves none behind when the windows are switched off or the panel returns early
  // below.
  bars_[static_cast<size_t>(k)].clear();
  p.live_value.reset();
  p.program_text.reset();
  p.run_time_text.reset();
  // A panel squeezed to nothing draws nothing at all.
  if (p.height <= 0) return;
  canvas.SetPen(C(o.label_color));
  // The outline runs through (plot_left - 1, top - 1) and (plot_right, bottom).
  canvas.Rectangle({plot_left_ - 1, p.top - 1, plot_right_ + 1, p.bottom + 1}, C(o.graph_color));
  if (c.datalogger) {
    DrawHeader(canvas, k);
    return;
  }
  canvas.SetPen(C(o.zero_line_color));
  const int zero = ValueToY(k, 0);
  canvas.MoveTo(plot_left_, zero);
  canvas.LineTo(plot_right_, zero);
  DrawHeader(canvas, k);
  DrawLimits(canvas, k);
  // Applying another depth's window and drawing its trace both overwrite this panel's geometry,
  // including the last drawn position. The copy is put back after each foreign trace, so the next
  // one starts from the channel's own scale.
  const PanelGeometry own = p;
  if (c.overlay >= 0 && c.overlay < kChannelCount) {
    ApplyWindowToGeometry(k, 1);
    DrawTrace(canvas, k, channels[c.overlay], 1, false);
    p = own;
  }
  std::vector<const Channel*> runs;
  for (const Channel* r = c.previous_runs.get(); r != nullptr; r = r->previous_runs.get())
    runs.push_back(r);
  // The chain runs from the latest earlier run backwards, so counting down draws the deepest first
  // and leaves newer runs on top. With three runs, depth 3 is runs[2] and depth 1 is runs[0].
  for (int depth = static_cast<int>(runs.size()); depth >= 1; --depth) {
    ApplyWindowToGeometry(k, depth);
    DrawTrace(canvas, k, *runs[static_cast<size_t>(depth - 1)], depth, false);
    p = own;
  }
  // Drawn after the others so that it lies on top and so that the last position left in the
  // geometry is its own, which is where ExtendTraces resumes.
  DrawTrace(canvas, k, c, 0, false);
  DrawTicks(canvas, k);
  if (o.show_retention_windows) DrawRetentionWindows(canvas, k);
  p.live_value.reset();
  p.program_text.reset();
  p.run_time_text.reset();
}

// Walks the plot one pixel column at a time and joins the columns' maxima. `source` supplies the
// samples while panel `k` supplies the scale, so overlays and earlier runs share this code.
// `depth` selects the pen, and only depth 0 gets integration marks. An incremental call continues
// the line from the position the previous call left in the geometry.
void ChromatogramView::DrawTrace(Canvas& canvas, int k, const Channel& source, int depth,
                                 bool incremental, int64_t incremental_from) {
  const OverallSettings& o = *src_.overall;
  PanelGeometry& p = geo_[static_cast<size_t>(k)];
  if (!incremental) {
    p.last_x = p.last_y = -1;
    p.last_drawn_sample = -1;
  }
  const int64_t start = incremental ? incremental_from : p.first_sample;
  if (start >= (*src_.channels)[k].capacity || p.height <= 0) return;
  canvas.SetPen(thumbnail_ ? kBlack : depth > 0 ? C(o.overlay_color) : C(o.chrom_line_color));
  // Bounded by both the declared count and the samples actually held, so the reads below stay
  // inside the vector.
  const int64_t count =
      std::min<int64_t>(source.sample_count, static_cast<int64_t>(source.samples.size()));
  const Sample* data = source.samples.data();
  int x, y;
  // Resuming at the last pixel joins the new piece to the old line. Otherwise the line begins at
  // the start sample, or at value 0 when there is no such sample.
  if (incremental && p.last_x >= 0 && p.last_y >= 0) {
    x = p.last_x;
    y = p.last_y;
  } else {
    x = SampleToPixel(k, start);
    y = ValueToY(k, start >= 0 && start < count ? data[start] : 0);
  }
  canvas.MoveTo(x, y);
  for (; x < plot_right_; ++x) {
    const int64_t s = PixelToSample(k, x);
    int64_t prev = PixelToSample(k, x - 1);
    // The column of the last drawn sample is visited again on resuming; raising `prev` keeps its
    // samples from being drawn twice.
    if (incremental && p.last_drawn_sample > prev) prev = p.last_drawn_sample;
    // A column waits until its own sample has arrived. With ten samples per pixel, a column ending
    // at sample 59 is not drawn while only 55 samples exist; the next tick picks it up.
    if (s >= count) break;
    // When the view is zoomed in, several pixels map to one sample. Only the first of them adds a
    // point, and the line bridges the rest.
    if (s < 0 || s < start || s <= prev) continue;
    Sample v = data[s];
    // Takes the highest sample since the previous column, so a peak narrower than a pixel still
    // shows: samples 3, 9, 4 in one column draw 9.
    for (int64_t i = std::max<int64_t>(prev + 1, 0); i < s; ++i) v = std::max(v, data[i]);
    const int yv = ValueToY(k, v);
    canvas.LineTo(x, yv);
    p.last_x = x;
    p.last_y = yv;
    p.last_drawn_sample = s;
  }
  if (depth == 0 && !thumbnail_) DrawMarks(canvas, k, start);
}

// Draws baselines, drops, skim lines, apex circles and labels for the integration points beyond
// `marks_from`, the sample up to which marks are already on the surface. A full repaint passes the
// first visible sample and so pulls that limit back; an incremental call draws only what has been
// resolved since.
void ChromatogramView::DrawMarks(Canvas& canvas, int k, int64_t from) {
  const OverallSettings& o = *src_.overall;
  const Channel& c = (*src_.channels)[k];
  PanelGeometry& p = geo_[static_cast<size_t>(k)];
  // The smaller limit wins because points may be resolved later than the trace is drawn: with
  // marks up to 500 and a trace resuming at 800, the points between still get their marks.
  p.marks_from = std::min(p.marks_from, from);
  // Recorded before the early returns, since ExtendTraces compares it with the current number of
  // points to detect a fresh integration.
  p.drawn_points = c.ipoints.size();
  if (!c.integrate) return;
  // Unresolved points gather at the end of the list.
  const IntegrationPoint* last_resolved = c.ipoints.tail();
  while (last_resolved != nullptr && last_resolved->baseline == UNRESOLVED)
    last_resolved = last_resolved->prev;
  // With no resolved point past the limit there is nothing to add, and the peaks need not be
  // collected and sorted.
  if (last_resolved == nullptr || last_resolved->index <= p.marks_from) return;
  // The channel's own records, by apex: copies merged from other channels
  // and time slices follow them in the list, in no order of apex.
  std::vector<const PeakRecord*> peaks;
  for (const PeakRecord& r : c.peak_results)
    if (!r.merged) peaks.push_back(&r);
  // The binary search in `peak_at` depends on this order. Being stable, the sort lets the earliest
  // record in the list win when two share an apex.
  std::stable_sort(peaks.begin(), peaks.end(),
                   [](const PeakRecord* a, const PeakRecord* b) { return a->apex < b->apex; });
  // Only an exact apex counts. With apexes 100, 250 and 400, asking for 260 lands on 400 and gives
  // null.
  const auto peak_at = [&](int32_t apex) -> const PeakRecord* {
    const auto it = std::lower_bound(peaks.begin(), peaks.end(), apex,
                                     [](const PeakRecord* r, int32_t a) { return r->apex < a; });
    return it != peaks.end() && (*it)->apex == apex ? *it : nullptr;
  };
  // Marks use the value mapping without its clamp: a baseline below the
  // panel still slopes the right way into it.
  // The quotients are taken in double: exact for these magnitudes (below
  // 2^53 a truncated double quotient equals the integer one) and much
  // cheaper than 64-bit division over tens of thousands of points.
  const double y_scale = p.value_range == 0 ? 0.0 : static_cast<double>(p.height);
  const double y_range = static_cast<double>(p.value_range);
  // With bottom 300, height 200, range 1000 and minimum 0, value 250 maps to 300 - 50 = 250, and
  // value -100 maps to 320, below the panel. A zero range maps everything to the top instead of
  // dividing by zero.
  const auto y_of = [&](int64_t v) {
    if (p.value_range == 0) return p.top;
    return ToPixel(p.bottom -
                   static_cast<int64_t>(static_cast<double>(v - p.min_value) * y_scale / y_range));
  };
  const double x_span = static_cast<double>(p.sample_span);
  // Unlike the vertical mapping this one is clamped, so points outside the window collapse onto
  // the nearest plot edge. With first sample 1000, span 2000, width 400 and left edge 50, sample
  // 1500 gives 100 + 50 = 150.
  const auto x_of = [&](int64_t sample) {
    if (p.sample_span == 0) return plot_left_;
    const int64_t x =
        static_cast<int64_t>(static_cast<double>(sample - p.first_sample) * plot_width_ / x_span) +
        plot_left_;
    return static_cast<int>(std::clamp<int64_t>(x, plot_left_, plot_right_ - 1));
  };
  // Needed because `y_of` can return positions outside the panel; the extra row keeps marks on the
  // bottom edge visible.
  canvas.SetClip({plot_left_, p.top, plot_right_, p.bottom + 1});
  const int64_t count = std::min<int64_t>(c.sample_count, static_cast<int64_t>(c.samples.size()));
  // The walk starts at the last point before `marks_from`, the one the first
  // new point joins; marks before it are on the surface already.
  const IntegrationPoint* q = c.ipoints.FindAtOrBefore(
      static_cast<int32_t>(std::clamp<int64_t>(p.marks_from, -1, INT32_MAX)));
  const IntegrationPoint* walked = q;
  // Dense points (the stay-below-data pass leaves one every few samples)
  // put many baseline pieces into one pixel column: they are gathered into
  // one vertical line per column, which draws the same pixels.
  struct Run {
    int x = -1, y0 = 0, y1 = 0;
  } run;
  const IntegrationPoint* q_at = nullptr;  // the point whose pixels xq, yvq, ybq are
  int xq = 0, yvq = 0, ybq = 0;
  const PeakRecord* q_peak = nullptr;
  // Must run before any other stroke, so the held column is painted in its turn. With nothing held
  // it returns without touching the pen, which is why callers set their own pen afterwards.
  const auto flush = [&] {
    if (run.x < 0) return;
    canvas.SetPen(C(o.base_line_color));
    canvas.MoveTo(run.x, run.y0);
    canvas.LineTo(run.x, run.y1);
    run.x = -1;
  };
  const auto baseline = [&](int x0, int y0, int x1, int y1) {
    const int lo = std::min(y0, y1), hi = std::max(y0, y1);
    // Pieces in one column merge when they overlap or touch. A held 10..14 takes in 15..18 and
    // becomes 10..18, while 17..20 would leave a gap, so the held line is flushed and a new one
    // begins.
    if (x0 == x1 && run.x == x0 && lo <= run.y1 + 1 && hi >= run.y0 - 1) {
      run.y0 = std::min(run.y0, lo);
      run.y1 = std::max(run.y1, hi);
      return;
    }
    flush();
    if (x0 == x1) {
      run = {x0, lo, hi};
      return;
    }
    canvas.SetPen(C(o.base_line_color));
    canvas.MoveTo(x0, y0);
    canvas.LineTo(x1, y1);
  };
  for (const IntegrationPoint* at = q != nullptr ? q->next : c.ipoints.head(); at != nullptr;
       at = at->next) {
    const IntegrationPoint& pt = *at;
    if (pt.baseline == UNRESOLVED) break;
    walked = &pt;
    // Marks join a point to its predecessor, so the first point of the list draws nothing and only
    // becomes `q`.
    if (q != nullptr && pt.index > p.marks_from) {
      const int x = x_of(pt.index), yv = y_of(pt.value);
      const int yb = pt.baseline == pt.value ? yv : y_of(pt.baseline);
      // The previous point's pixels, from the last round when it was drawn.
      if (q_at != q) {
        xq = x_of(q->index);
        yvq = y_of(q->value);
        ybq = y_of(q->baseline);
        q_peak = peak_at(q->apex);
      }
      const PeakRecord* peak = peak_at(pt.apex);
      // An inhibit point ends the baseline, so no piece leads from it to the next point.
      if (q->type != kInhibit) baseline(xq, ybq, x, yb);
      bool tick = false;
      // The excluded types either draw nothing in the switch or flush for themselves when they
      // must. Flushing for every based point would break up the columns being gathered.
      if (pt.type != kBased && pt.type != kInhibit && pt.type != kTrailSkim) {
        flush();
        canvas.SetPen(C(o.base_line_color));
      }
      switch (pt.type) {
        case kBased:
        case kInhibit:
          // A point whose value is off its baseline gets a vertical line that stops three pixels
          // above the baseline; the tick below then starts on it.
          if (yb != yv) {
            flush();
            canvas.SetPen(C(o.base_line_color));
            canvas.MoveTo(x, yv);
            canvas.LineTo(x, yb - 3);
          }
          tick = true;  // from (x, yb), below
          break;
        case kLeadSkim:
          canvas.MoveTo(xq, yvq);
          canvas.LineTo(x, yv);
          break;
        case kTrailSkim:
          break;
        default:
          canvas.MoveTo(x, yv);
          canvas.LineTo(x, yb);
          tick = true;
          break;
      }
      // A trailing skim runs from its point to the following one, so it is drawn here, once that
      // following point is known.
      if (q->type == kTrailSkim) {
        flush();
        canvas.SetPen(C(o.base_line_color));
        canvas.MoveTo(xq, yvq);
        canvas.LineTo(x, yv);
      }
      // Ticks appear only beside a recorded peak, either this point's or the previous one's.
      // Baseline points with no peak on either side stay unticked.
      if (tick && (peak != nullptr || q_peak != nullptr)) {
        flush();
        canvas.SetPen(C(o.base_line_color));
        canvas.MoveTo(x, yb);
        canvas.LineTo(x, yb + 3);
      }
      // The circle sits on the trace at the apex and scales with the character width: 7 gives a
      // radius of 3 and a box 8 pixels wide. An apex without a stored sample is placed at value 0.
      // Only an identified peak is labelled.
      if (peak != nullptr) {
        flush();
        const int r = cw_ / 2;
        const int xa = SampleToPixel(k, peak->apex) + 1;
        const int ya =
            ValueToY(k, peak->apex >= 0 && peak->apex < count ? c.samples[peak->apex] : 0);
        canvas.SetPen(C(o.peak_color));
        canvas.Ellipse({xa - r, ya - r, xa + r + 2, ya + r + 2});
        if (peak->component != nullptr) DrawLabel(canvas, k, *peak->component, peak->apex, xa, ya);
      }
      // Handed to the next round, where this point is the predecessor, so its pixels and peak are
      // not worked out again.
      xq = x;
      yvq = yv;
      ybq = yb;
      q_peak = peak;
      q_at = &pt;
      // Checked after drawing, so the first point beyond the window is still joined and the
      // baseline reaches the plot edge.
      if (pt.index > p.last_sample) break;
    }
    q = &pt;
  }
  flush();
  // Advances only over resolved points that were walked, so the unresolved ones at the end are
  // marked by a later call.
  if (walked != nullptr) p.marks_from = std::max<int64_t>(p.marks_from, walked->index);
  canvas.ClearClip();
}

// Each enabled part adds itself and a space, and the final space is removed. Number, name and
// retention together give a text like "3 Ethane 2.150" for an apex at 2150 thousandths of a
// minute. With no part enabled the text is empty and DrawLabel draws nothing.
std::string ChromatogramView::LabelText(const Channel& c, const ComponentEntry& row,
                                        int64_t apex) const {
  const OverallSettings& o = *src_.overall;
  std::string text;
  if (o.label_by_number) text += Printf("%d ", row.number);
  if (o.label_by_name) text += row.name.str() + " ";
  if (o.label_by_abbrev_name) text += FirstCharacters(row.name.str(), 4) + " ";
  if (o.label_by_retention) text += Number(src_.channels->SamplesToMmF(apex) / 1000.0, 3) + " ";
  if (o.label_by_textcalc1 && src_.text_calc1) text += src_.text_calc1(c, row, apex) + " ";
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void ChromatogramView::DrawLabel(Canvas& canvas, int k, const ComponentEntry& row, int64_t apex,
                                 int xa, int ya) {
  const OverallSettings& o = *src_.overall;
  const PanelGeometry& p = geo_[static_cast<size_t>(k)];
  const std::string text = LabelText((*src_.channels)[k], row, apex);
  if (text.empty()) return;
  canvas.SetTextColor(C(o.label_color));
  if (!o.label_vertical) {
    // The label goes above the apex when a line fits under the panel top, otherwise beside it.
    // With top 100 and line height 12, an apex at 150 puts the text at 138, and one at 110 puts it
    // at 116.
    if (lh_ + p.top < ya)
      canvas.Text(xa - cw_ / 2, ya - lh_, text);
    else
      canvas.Text(xa + cw_, ya + lh_ / 2, text);
    return;
  }
  const Font font = canvas.CurrentFont();
  // Measured before the font is rotated, because the horizontal width becomes the height the label
  // needs.
  const int w = canvas.TextExtent(text).width;
  Font rotated = font;
  rotated.rotated = true;
  canvas.SetFont(rotated);
  if (w + p.top < ya)
    canvas.Text(xa - cw_, ya - lh_ / 2, text);
  else
    canvas.Text(xa - cw_, ya + w + lh_ / 2, text);
  canvas.SetFont(font);
}

void ChromatogramView::DrawTicks(Canvas& canvas, int k) {
  const OverallSettings& o = *src_.overall;
  const PanelGeometry& p = geo_[static_cast<size_t>(k)];
  canvas.SetPen(C(o.label_color));
  // The thousandth taken off each end keeps ticks away from the panel's edges: a window of 0 to
  // 10000 gives minutes 1 to 9, and one starting at 2500 begins at minute 3. Every tenth minute
  // gets the longer tick.
  const double low = o.display_start / 1000.0 + 0.001, high = o.display_end / 1000.0 - 0.001;
  for (int64_t t = static_cast<int64_t>(std::ceil(low)); t < high; ++t) {
    const int x = SampleToPixel(k, src_.channels->MmToSamples(t * 1000));
    canvas.MoveTo(x, p.bottom);
    canvas.LineTo(x, p.bottom - (t % 10 == 0 ? 6 : 3));
  }
}

void ChromatogramView::DrawHeader(Canvas& canvas, int k) {
  const OverallSettings& o = *src_.overall;
  const Channel& c = (*src_.channels)[k];
  const PanelGeometry& p = geo_[static_cast<size_t>(k)];
  canvas.SetPen(C(o.label_color));
  canvas.SetTextColor(C(o.label_color));
  for (int y : {p.top, p.top - lh_, p.top - 2 * lh_}) {
    canvas.MoveTo(plot_left_ - 1, y);
    canvas.LineTo(plot_right_ + 1, y);
  }
  const Rect col1 = Column(1), col2 = Column(2), col3 = Column(3);
  for (int x : {plot_left_ - 1, plot_right_, col3.left - cw_ / 2}) {
    canvas.MoveTo(x, p.top);
    canvas.LineTo(x, p.top - 2 * lh_);
  }
  // This divider stops at the upper row because the file name in the lower row spans the first two
  // columns.
  canvas.MoveTo(col2.left - cw_ / 2, p.top - lh_);
  canvas.LineTo(col2.left - cw_ / 2, p.top - 2 * lh_);
  const int upper = p.top - 2 * lh_, lower = p.top - lh_;
  canvas.TextInRect({col1.left, upper, col1.right, lower}, FirstCharacters(c.instrument.str(), 27),
                    TextAlign::Left);
  std::string file = c.data_file.str();
  // A relative name gets the configured data folder in front, or the working folder when none is
  // set, with a slash added only if the folder lacks one.
  if (src_.full_path && !file.empty() && !IsAbsolute(file)) {
    std::string dir = o.data_file_path.str();
    if (dir.empty() && src_.working_dir) dir = src_.working_dir();
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    file = dir + file;
  }
  std::string control = src_.control_file ? src_.control_file() : std::string();
  if (const size_t slash = control.find_last_of("/\\"); slash != std::string::npos)
    control = control.substr(slash + 1);
  canvas.TextInRect({col1.left, lower, col2.right, p.top},
                    file + "/" + FirstCharacters(control, 20), TextAlign::Left);
  if (!c.sample_name.str().empty())
    canvas.TextInRect({0, upper, plot_left_ - 2, lower}, c.sample_name.str(), TextAlign::Right);
}

void ChromatogramView::DrawLimits(Canvas& canvas, int k) {
  const OverallSettings& o = *src_.overall;
  const Channel& c = (*src_.channels)[k];
  const PanelGeometry& p = geo_[static_cast<size_t>(k)];
  const int right = plot_left_ - cw_ / 2;
  canvas.SetTextColor(C(o.label_color));
  canvas.TextInRect({right - 8 * cw_, p.top - lh_, right, p.top},
                    Number(c.display_max * o.graph_label_scale_y, o.graph_label_precision_y),
                    TextAlign::Right);
  canvas.TextInRect({right - 8 * cw_, p.bottom, right, p.bottom + lh_},
                    Number(c.display_min * o.graph_label_scale_y, o.graph_label_precision_y),
                    TextAlign::Right);
}

double ChromatogramView::ScaleFactor(const Channel& c, const ComponentEntry& row) const {
  if (src_.quant == nullptr) return 1.0;
  const double f = RetentionFactor(*src_.quant, c, row.ref_peak, 0);
  // A factor of 0 is replaced by 1, the same neutral value as without quantitation.
  return f == 0 ? 1.0 : f;
}

// Collects a bar for each component whose window overlaps the displayed time. The limits are the
// stored ones, or the scaled ones when quantitation data is present.
void ChromatogramView::DrawRetentionWindows(Canvas& canvas, int k) {
  const OverallSettings& o = *src_.overall;
  Channel& c = (*src_.channels)[k];
  const PanelGeometry& p = geo_[static_cast<size_t>(k)];
  auto& bars = bars_[static_cast<size_t>(k)];
  int visible = 0;
  for (ComponentEntry& row : c.components) {
    double ws = row.window_start, we = row.window_end;
    if (src_.quant != nullptr) {
      const ScaledWindow w = ScaleWindow(*src_.quant, c, row);
      ws = w.start;
      we = w.end;
    }
    if (o.display_start >= we || o.display_end <= ws) continue;
    RetentionBar bar;
    // The bar points at the row itself, so the component must stay in place for as long as the bar
    // is kept.
    bar.component = &row;
    // An end mark is drawn only where the window really ends inside the view; a window that
    // continues past the view runs to the plot edge without one.
    bar.left_mark = ws >= o.display_start;
    bar.right_mark = we <= o.display_end;
    bar.x0 = bar.left_mark ? SampleToPixel(k, src_.channels->MmToSamples(static_cast<int64_t>(ws)))
                           : plot_left_;
    bar.x1 = bar.right_mark ? SampleToPixel(k, src_.channels->MmToSamples(static_cast<int64_t>(we)))
                            : plot_right_;
    // Every second visible bar sits one text line lower, so neighbouring windows that overlap can
    // be told apart.
    bar.y = (p.top + p.bottom) / 2 + (visible % 2 == 1 ? lh_ : 0);
    ++visible;
    DrawBar(canvas, k, bar);
    bars.push_back(bar);
  }
}

// Exclusive-or with the retention pen: drawn again, the bar is gone.
void ChromatogramView::DrawBar(Canvas& canvas, int k, const RetentionBar& bar) {
  (void)k;
  canvas.SetXor(true);
  canvas.SetPen(C(src_.overall->retention_color));
  canvas.MoveTo(bar.x0, bar.y);
  canvas.LineTo(bar.x1, bar.y);
  if (bar.left_mark) {
    canvas.MoveTo(bar.x0, bar.y - 2);
    canvas.LineTo(bar.x0, bar.y + 2);
  }
  if (bar.right_mark) {
    canvas.MoveTo(bar.x1, bar.y - 2);
    canvas.LineTo(bar.x1, bar.y + 2);
  }
  // Left on, exclusive-or would carry over to whatever is drawn next.
  canvas.SetXor(false);
}

void ChromatogramView::DrawTimeLabels(Canvas& canvas) {
  const OverallSettings& o = *src_.overall;
  const int top = height_ - lh_;
  const Rect left{plot_left_, top, plot_left_ + 10 * cw_, height_};
  const Rect right{plot_right_ - 10 * cw_, top, plot_right_, height_};
  // Both boxes are erased first, so a new label does not mix with the previous text.
  canvas.FillRect(left, WindowBackground());
  canvas.FillRect(right, WindowBackground());
  canvas.SetTextColor(C(o.label_color));
  canvas.TextInRect(
      left, Number(o.display_start / 1000.0 * o.graph_label_scale_x, o.graph_label_precision_x),
      TextAlign::Left);
  canvas.TextInRect(
      right, Number(o.display_end / 1000.0 * o.graph_label_scale_x, o.graph_label_precision_x),
      TextAlign::Right);
}

std::string ChromatogramView::RunTimeText(int k, int64_t mm) const {
  (void)k;
  // `mm` is in thousandths of a minute, and the last digit is dropped, not rounded: 12345 reads
  // 12.34 and 5030 reads 5.03.
  return Printf("%ld.%2.2ld %s", static_cast<long>(mm / 1000), static_cast<long>(mm % 1000 / 10),
                LookupString(text::kMinutes).c_str());
}

// Refreshes up to three header readouts per displayed channel: live value, program value and run
// time. Each is compared with what the panel last showed and redrawn only on a change.
void ChromatogramView::UpdateReadouts(Canvas& canvas, bool full) {
  const OverallSettings& o = *src_.overall;
  ChannelTable& channels = *src_.channels;
  const Font saved = canvas.CurrentFont();
  canvas.SetFont(Font{"Arial", 9 * canvas.DotsPerInch() / 72, false});
  for (int k = 0; k < kChannelCount; ++k) {
    const Channel& c = channels[k];
    PanelGeometry& p = geo_[static_cast<size_t>(k)];
    if (!c.display || p.height <= 0) continue;
    const int upper = p.top - 2 * lh_ + 1, lower = p.top - lh_ + 1;
    const Rect col2 = Column(2), col3 = Column(3);
    // A full paint skips the live value. PaintPanel has reset the cached one, so the next ordinary
    // update finds a difference and writes it.
    if (c.acquiring && !full && p.live_value != c.last_value) {
      p.live_value = c.last_value;
      const Rect box{col3.left, lower, plot_right_ - 1, p.top};
      canvas.FillRect(box, WindowBackground());
      std::string s = LookupString(c.running ? text::kRunning : text::kStandBy) + " " +
                      Number(c.last_value / 1000.0, 3) + " " + LookupString(text::kMillivolts);
      if (c.absorbance_mode)
        s += Message(text::kTransmittance, {100.0 * std::pow(10.0, -c.last_value / 1e6)});
      if (src_.software_loopback && src_.software_loopback())
        s += LookupString(text::kLoopbackSuffix);
      if (c.datalogger && c.autorange_state) s += LookupString(text::kHighRangeSuffix);
      canvas.SetTextColor(c.running ? kRed : kBlack);
      canvas.TextInRect(box, s, TextAlign::Left);
      canvas.SetTextColor(C(o.label_color));
      if (c.datalogger) DrawDatalogger(canvas, k);
    }
    if (c.acquiring && src_.program_value) {
      std::optional<double> value = src_.program_value(k);
      // Channel 2's gradient is the other solvent: 100 % less channel 1's.
      if (value && k == 1 && c.temperature_type == 2)
        value = 100.0 - src_.program_value(0).value_or(0.0);
      if (value) {
        std::string s;
        const std::optional<int32_t> dac = src_.dac_value ? src_.dac_value(k) : std::nullopt;
        if (dac)
          s = Printf("DAC=%d", *dac);
        else if (o.hardware_loopback)
          s = Message(text::kHardwareLoopback, {*value});
        else if (c.temperature_type == 1)
          s = Message(text::kPsi, {*value});
        else if (c.temperature_type == 2)
          s = Message(text::kPercent, {*value});
        else if (c.output_override)  // the setpoint post-run took from component 420
          s = Message(text::kDegreesFrom420, {*value});
        else
          s = Message(text::kDegrees, {*value});
        // The raw value is redrawn on every update while it is asked for.
        if (p.program_text != s || dac) {
          p.program_text = s;
          const Rect box{col2.left, upper, col2.right, p.top - lh_};
          canvas.FillRect(box, WindowBackground());
          canvas.TextInRect(box, s, TextAlign::Left);
        }
      }
    }
    if (c.running) {
      std::string s = RunTimeText(k, c.run_elapsed);
      if (src_.debug_times)
        s += Printf(" Samp=%ld sec=%d", static_cast<long>(c.sample_count),
                    static_cast<int>(c.run_elapsed * 60 / 1000));
      // Adds the component under the pointer, not the one at the current run time. As the whole
      // text is compared, moving to another component also triggers a redraw.
      if (HitTest(mouse_x_, mouse_y_) == k)
        if (const ComponentEntry* row = ComponentAt(k, PixelToTime(k, mouse_x_)))
          s += " [" + row->name.str() + "]";
      if (p.run_time_text != s) {
        p.run_time_text = s;
        const Rect box{col3.left, upper, plot_right_ - 1, p.top - lh_};
        canvas.FillRect(box, WindowBackground());
        canvas.TextInRect(box, s, TextAlign::Left);
      }
    }
  }
  canvas.SetFont(saved);
}

void ChromatogramView::DrawDatalogger(Canvas& canvas, int k) {
  const OverallSettings& o = *src_.overall;
  const Channel& c = (*src_.channels)[k];
  const PanelGeometry& p = geo_[static_cast<size_t>(k)];
  const double value = src_.datalogger_value ? src_.datalogger_value(k) : c.last_value / 1000.0;
  int decimals = c.datalogger_decimals;
  // A negative setting means automatic: about seven digits in all. 123.4 has three whole digits
  // and gets four decimals; from seven whole digits on, none are shown.
  if (decimals < 0) decimals = 7 - static_cast<int>(Printf("%.0f", std::fabs(value)).size());
  const std::string s = " " + Number(value, std::max(0, decimals)) + " ";
  // The font takes the smaller of about 80 % of the panel height and a quarter of about 80 % of
  // its width. A panel 300 wide and 100 high gives min(80, 60) = 60.
  const int font_height =
      std::max(1, std::min(p.height - p.height / 10 * 2, (plot_width_ - plot_width_ / 10 * 2) / 4));
  const Font saved = canvas.CurrentFont();
  canvas.SetFont(Font{"Arial", font_height, false});
  const TextSize size = canvas.TextExtent(s);
  const int x = plot_left_ + (plot_width_ - size.width) / 2;
  const int y = p.top + (p.height - size.height) / 2;
  canvas.SetClip({plot_left_, p.top, plot_right_, p.bottom});
  canvas.FillRect({x, y, x + size.width, y + size.height}, C(o.graph_color));
  canvas.SetTextColor(C(o.label_color));
  canvas.Text(x, y, s);
  canvas.ClearClip();
  canvas.SetFont(saved);
}

void ChromatogramView::ClearPointerReadout(Canvas& canvas, int k) {
  const PanelGeometry& p = geo_[static_cast<size_t>(k)];
  canvas.FillRect({Column(3).left, p.top - 2 * lh_ + 1, plot_right_ - 1, p.top - lh_},
                  WindowBackground());
}

// Uses the same box as the run time, so on a running channel the next changed run time replaces
// it. Time goes left and signal right; a zero from either mapping leaves that side blank.
void ChromatogramView::DrawPointerReadout(Canvas& canvas, int k, int x, int y) {
  const OverallSettings& o = *src_.overall;
  const PanelGeometry& p = geo_[static_cast<size_t>(k)];
  ClearPointerReadout(canvas, k);
  const Rect box{Column(3).left, p.top - 2 * lh_ + 1, plot_right_ - 1, p.top - lh_};
  const int64_t t = PixelToTime(k, x);
  canvas.SetTextColor(C(o.label_color));
  if (t != 0) {
    std::string s = RunTimeText(k, t);
    if (const ComponentEntry* row = ComponentAt(k, t)) s += " [" + row->name.str() + "]";
    canvas.TextInRect(box, s, TextAlign::Left);
  }
  const int64_t v = YToValue(k, y);
  if (v != 0)
    canvas.TextInRect(box,
                      Number(v / 1000.0 * o.graph_label_scale_y, o.graph_label_precision_y) +
                          LookupString(text::kMillivolts),
                      TextAlign::Right);
}

}  // namespace corv::view
