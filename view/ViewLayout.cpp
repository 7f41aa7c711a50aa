// Geometry of the view: the layout of panels, buttons and scroll bars, and
// the mappings between samples, values and pixels.

#include <algorithm>
#include <cmath>

#include "method/OverallSettings.h"
#include "view/ChromatogramView.h"
#include "view/ViewTexts.h"

namespace corv::view {

// Turns window size, font units and channel settings into panel rectangles, button and scroll bar
// places, and maps samples, times and values to pixels and back. The units must be set before
// RelayoutView, which divides the height among the displayed channels and fills a geometry entry
// for each of them. ApplyWindowToGeometry writes the sample and value window into that same entry,
// and the mapping functions read whatever window it holds at that moment. Code that puts an older
// run's window there has to restore the channel's own one before positions are mapped again.
ChromatogramView::ChromatogramView(ViewSources sources) : src_(std::move(sources)) {
  RegisterViewTexts();
}

void ChromatogramView::SetLayoutUnits(int char_width, int line_height) {
  cw_ = std::max(1, char_width);
  lh_ = std::max(1, line_height);
}

// Nine points become pixels through the 72 points of an inch, so 96 dots per inch gives a height
// of 12. The canvas keeps this font afterwards. New units reach the panels with the next relayout.
void ChromatogramView::MeasureLayoutUnits(Canvas& canvas) {
  canvas.SetFont(Font{"Arial", 9 * canvas.DotsPerInch() / 72, false});
  const TextMetrics m = canvas.Metrics();
  SetLayoutUnits(canvas.TextExtent("0").width, m.height + m.external_leading);
}

void ChromatogramView::RelayoutView(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  ChannelTable& channels = *src_.channels;
  int n = 0;
  for (const Channel& c : channels) n += c.display != 0;
  // Cleared before the early return, so hidden channels keep no visible buttons; PlaceButtons sets
  // the flag again for displayed ones.
  for (ButtonPlaces& b : buttons_) b.visible = false;
  if (n == 0) return;
  plot_left_ = 12 * cw_;
  plot_right_ = width_ - cw_;
  // A window narrower than its margins keeps a plot of one pixel, so no
  // mapping divides by zero.
  if (plot_right_ <= plot_left_) plot_right_ = plot_left_ + 1;
  plot_width_ = plot_right_ - plot_left_;
  // With a height of 600, text rows of 16 and two channels, g is 284: the panels run from 40 to
  // 268 and from 324 to 552. The gap holds the lower limit label of one panel and the two header
  // rows of the next. A low window can make p.height zero or negative, which painting and hit
  // testing check for.
  const int g = (height_ - 2 * lh_) / n;
  int i = 0;
  for (int k = 0; k < kChannelCount; ++k) {
    if (!channels[k].display) continue;
    PanelGeometry& p = geo_[static_cast<size_t>(k)];
    p.top = lh_ / 2 + lh_ + lh_ + i * g;
    p.bottom = (i + 1) * g - lh_;
    p.height = p.bottom - p.top;
    ++i;
    ApplyWindowToGeometry(k, 0);
    PlaceButtons(k);
  }
  PlaceScrollBars();
}

void ChromatogramView::PlaceButtons(int channel) {
  const PanelGeometry& p = geo_[static_cast<size_t>(channel)];
  ButtonPlaces& b = buttons_[static_cast<size_t>(channel)];
  const Channel& c = (*src_.channels)[channel];
  b.absorbance = c.absorbance_mode != 0;
  // A panel too small for one button shows none.
  b.visible = c.display && p.height >= 8;
  if (!b.visible) return;
  const int m = (p.top + p.bottom) / 2;
  const int x = plot_left_ - 24;
  // Three stacked buttons need 72 pixels. Below that, zero moves one column left: a panel from 100
  // to 160 has its zoom buttons at 100 to 124 and 136 to 160, with zero at 118 to 142 beside them.
  // Below 48 the zoom buttons shrink to half the panel each.
  if (p.height >= 72) {
    b.zoom_in = {x, m - 36, x + 24, m - 12};
    b.zero = {x, m - 12, x + 24, m + 12};
    b.zoom_out = {x, m + 12, x + 24, m + 36};
  } else if (p.height >= 48) {
    b.zoom_out = {x, p.top, x + 24, p.top + 24};
    b.zoom_in = {x, p.bottom - 24, x + 24, p.bottom};
    b.zero = {x - 24, m - 12, x, m + 12};
  } else {
    b.zoom_out = {x, p.top, x + 24, m};
    b.zoom_in = {x, m, x + 24, p.bottom};
    b.zero = {x - 24, m - 12, x, m + 12};
  }
}

int64_t ChromatogramView::LongestRunLength() const {
  int64_t longest = 0;
  for (const Channel& c : *src_.channels)
    if (c.active) longest = std::max<int64_t>(longest, c.run_length);
  return longest;
}

void ChromatogramView::PlaceScrollBars() {
  const int top = height_ - 2 * lh_;
  scroll_.left = {plot_left_, top, plot_left_ + 4 * cw_, top + lh_};
  scroll_.middle = {plot_left_ + 4 * cw_, top,
                    std::max(plot_left_ + 4 * cw_, plot_right_ - 4 * cw_), top + lh_};
  scroll_.right = {plot_right_ - 4 * cw_, top, plot_right_, top + lh_};
  const OverallSettings& o = *src_.overall;
  // The bar counts whole minutes, the window thousandths. A window of 0 to 10000 over a run of
  // 25000 gives a maximum of 15 and a page of 10. Taking the larger of run and window end keeps
  // the maximum from falling below the position when the window reaches past the run.
  const int64_t length = static_cast<int64_t>(o.display_end) - o.display_start;
  scroll_.minimum = 0;
  scroll_.maximum =
      static_cast<int>((std::max<int64_t>(LongestRunLength(), o.display_end) - length) / 1000);
  scroll_.position = o.display_start / 1000;
  scroll_.page = static_cast<int>(std::max<int64_t>(1, length / 1000));
}

Rect ChromatogramView::PlotRect(int channel) const {
  const PanelGeometry& p = geo_[static_cast<size_t>(channel)];
  return {plot_left_, p.top, plot_right_, p.bottom};
}

// Left and right carry the result; the rows are left at 0 for the caller to fill in. The 13
// characters in column 1 are the 12 of the left margin plus one of spacing: with cw_ 8 and a plot
// from 96 to 792 it spans 100 to 324, and column 2 starts at 332.
Rect ChromatogramView::Column(int n) const {
  const int c = (plot_right_ + 2 * plot_left_) / 3;
  const int e = (plot_left_ + 2 * plot_right_) / 3;
  switch (n) {
    case 1:
      return {plot_left_ + cw_ / 2, 0, plot_left_ + cw_ / 2 + (c - 13 * cw_), 0};
    case 2:
      return {c + cw_ / 2, 0, c + cw_ / 2 + (e - c - cw_), 0};
    default:
      return {e + cw_ / 2, 0, e + cw_ / 2 + (plot_right_ - e - cw_), 0};
  }
}

// The window of a trace at `depth`: the displayed channel's overlay factors
// and shifts applied `depth` times (a factor <= 0 counts as 1).
void ChromatogramView::ApplyWindowToGeometry(int channel, int depth) {
  // Overwrites the window fields in place and leaves the pixel bounds alone. A start of 8000 with
  // factor 2, shift 500 and depth 2 becomes 8000 / 4 - 1000 = 1000. At depth 0 the powers are 1
  // and the shifts vanish, which gives the channel's own window.
  const ChannelTable& channels = *src_.channels;
  const Channel& c = channels[channel];
  const OverallSettings& o = *src_.overall;
  PanelGeometry& p = geo_[static_cast<size_t>(channel)];
  const double fx = c.overlay_factor_x > 0 ? c.overlay_factor_x : 1.0;
  const double fy = c.overlay_factor_y > 0 ? c.overlay_factor_y : 1.0;
  const double gx = std::pow(fx, depth), gy = std::pow(fy, depth);
  const double start = o.display_start / gx - depth * c.overlay_shift_x;
  const double end = o.display_end / gx - depth * c.overlay_shift_x;
  p.first_sample = channels.MmToSamples(static_cast<int64_t>(start));
  p.last_sample = channels.MmToSamples(static_cast<int64_t>(end));
  p.sample_span = p.last_sample - p.first_sample;
  const double lo = c.display_min * 1000.0 / gy - depth * c.overlay_shift_y * 1000.0;
  const double hi = c.display_max * 1000.0 / gy - depth * c.overlay_shift_y * 1000.0;
  p.min_value = std::llround(lo);
  p.max_value = std::llround(hi);
  p.value_range = p.max_value - p.min_value;
}

int ChromatogramView::SampleToPixel(int channel, int64_t sample) const {
  const PanelGeometry& p = geo_[static_cast<size_t>(channel)];
  if (p.sample_span == 0) return plot_left_;
  // Multiplying first keeps the fraction: sample 25 of a 1000-sample window on 400 pixels lies at
  // offset 10.
  const int64_t x = (sample - p.first_sample) * plot_width_ / p.sample_span + plot_left_;
  return static_cast<int>(std::clamp<int64_t>(x, plot_left_, plot_right_ - 1));
}

// Left of the plot the window's first sample (not sample 0: a column at the
// left edge would otherwise take the largest sample since the run began).
int64_t ChromatogramView::PixelToSample(int channel, int x) const {
  const PanelGeometry& p = geo_[static_cast<size_t>(channel)];
  if (x <= plot_left_) return p.first_sample;
  if (x > plot_right_) return p.last_sample;
  if (plot_width_ == 0) return p.first_sample;
  // The division truncates, so neighbouring pixels can return the same sample when zoomed in and
  // step over samples when zoomed out. DrawTrace handles both.
  return static_cast<int64_t>(x - plot_left_) * p.sample_span / plot_width_ + p.first_sample;
}

int ChromatogramView::ValueToY(int channel, int64_t v) const {
  const PanelGeometry& p = geo_[static_cast<size_t>(channel)];
  // Y grows downward, so large values go to the top. An empty range has to be caught before the
  // division below.
  if (p.value_range == 0 || v >= p.max_value) return p.top;
  if (v <= p.min_value) return p.bottom;
  const int64_t y = p.bottom - (v - p.min_value) * p.height / p.value_range;
  return static_cast<int>(std::clamp<int64_t>(y, p.top, p.bottom));
}

int64_t ChromatogramView::YToValue(int channel, int y) const {
  const PanelGeometry& p = geo_[static_cast<size_t>(channel)];
  if (y >= p.bottom) return p.min_value;
  if (y <= p.top) return p.max_value;
  if (p.height <= 0) return p.min_value;
  const int64_t v = p.min_value + static_cast<int64_t>(p.bottom - y) * p.value_range / p.height;
  return std::clamp(v, p.min_value, p.max_value);
}

int ChromatogramView::HitTest(int x, int y) const {
  for (int k = 0; k < kChannelCount; ++k) {
    const Channel& c = (*src_.channels)[k];
    // Dataloggers show a number and no trace, so the pointer never selects them.
    if (!c.display || c.datalogger) continue;
    const PanelGeometry& p = geo_[static_cast<size_t>(k)];
    if (p.height <= 0) continue;
    if (x >= plot_left_ && x <= plot_left_ + plot_width_ && y >= p.top && y <= p.top + p.height)
      return k;
  }
  return -1;
}

int64_t ChromatogramView::PixelToTime(int channel, int x) const {
  return src_.channels->SamplesToMm(PixelToSample(channel, x));
}

}  // namespace corv::view
