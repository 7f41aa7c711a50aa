// What the user does to the view: scrolling, the margin buttons, the mouse,
// zooming and the choice of displayed channels.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "acquisition/Zeroing.h"
#include "integration/IntegrationContext.h"
#include "integration/PeakResults.h"
#include "method/OverallSettings.h"
#include "postrun/ResultsFile.h"
#include "quant/ComponentTable.h"
#include "quant/Identification.h"
#include "view/ChromatogramView.h"

namespace corv::view {

namespace {
constexpr Color kWhite{255, 255, 255};
constexpr Color kInfoYellow{255, 255, 200};
Color C(Rgb c) {
  return {c.red, c.green, c.blue};
}
}  // namespace

// Gives the bar where the drag has taken it; drag_.bar itself keeps the place of the press. Mode 1
// moves the start, 2 the end, 3 both, and 4 both for a copy: a bar from 100 to 160 with offset 10
// becomes 110 to 160, 100 to 170, or 110 to 170.
RetentionBar ChromatogramView::ShiftedBar() const {
  RetentionBar bar = drag_.bar;
  if (drag_.mode != 2) bar.x0 += drag_.offset;
  if (drag_.mode != 1) bar.x1 += drag_.offset;
  return bar;
}

// Keeps the end at least 1000 after the start, so -500 to 300 becomes 0 to 1000. The two upper
// limits are 1000 apart for the same reason and make the int32_t casts fit. False means that
// nothing changed.
bool ChromatogramView::SetWindow(int64_t start, int64_t end) {
  OverallSettings& o = *src_.overall;
  start = std::max<int64_t>(start, 0);
  end = std::max(end, start + 1000);
  start = std::min<int64_t>(start, INT32_MAX - 1000);
  end = std::min<int64_t>(end, INT32_MAX);
  if (start == o.display_start && end == o.display_end) return false;
  o.display_start = static_cast<int32_t>(start);
  o.display_end = static_cast<int32_t>(end);
  PlaceScrollBars();
  return true;
}

bool ChromatogramView::Scroll(ScrollBarId bar, ScrollAction action, int position) {
  const OverallSettings& o = *src_.overall;
  int64_t s = o.display_start, e = o.display_end;
  const int64_t length = e - s;
  // The middle bar moves the window and keeps its length.
  const auto move = [&](int64_t by) {
    // Cut so the start stops at zero: from 400 a step of -1000 becomes -400, and the end moves by
    // the same amount.
    if (s + by < 0) by = -s;
    return SetWindow(s + by, e + by);
  };
  switch (bar) {
    case ScrollBarId::Middle:
      switch (action) {
        case ScrollAction::LineLeft:
          return s > 0 && move(-1000);
        case ScrollAction::LineRight:
          return move(1000);
        case ScrollAction::PageLeft:
          return move(-length);
        case ScrollAction::PageRight:
          return move(length);
        case ScrollAction::Thumb:
          return SetWindow(int64_t{position} * 1000, int64_t{position} * 1000 + length);
        case ScrollAction::Top:
          return SetWindow(0, length);
        case ScrollAction::Bottom: {
          const int64_t longest = LongestRunLength();
          return e < longest && SetWindow(longest - length, longest);
        }
      }
      return false;
    case ScrollBarId::Left:
      if (action == ScrollAction::LineLeft) return SetWindow(s - 1000, e);
      // The ends stay 1000 apart: with 0 to 1500 the start moves to 500, not 1000.
      if (action == ScrollAction::LineRight) return SetWindow(std::min(s + 1000, e - 1000), e);
      return false;
    case ScrollBarId::Right:
      if (action == ScrollAction::LineLeft) return SetWindow(s, std::max(e - 1000, s + 1000));
      if (action == ScrollAction::LineRight) return SetWindow(s, e + 1000);
      return false;
  }
  return false;
}

bool ChromatogramView::PressButton(MarginButton button, int channel, bool shift) {
  Channel& c = (*src_.channels)[channel];
  switch (button) {
    case MarginButton::Zero:
      ZeroCommand(c, shift);
      return true;
    case MarginButton::Zero100T:
      ZeroAbsorbanceCommand(c, shift);
      return true;
    case MarginButton::ZoomOut:
      // Beyond +-5000 mV the detector cannot go: refused silently.
      if (2 * c.display_max > 5000 || 2 * c.display_min < -5000) return false;
      // Both limits are scaled by the same factor, so zero stays at the same height in the panel.
      c.display_min *= 2;
      c.display_max *= 2;
      return true;
    case MarginButton::ZoomIn:
      if (c.display_max < 0.02) return false;
      c.display_min /= 2;
      c.display_max /= 2;
      return true;
  }
  return false;
}

// With a quant source Identify alone decides, and its null is final; the row windows are searched
// only without one. There the first match wins and both limits are exclusive: 2000 is not in a
// window from 2000 to 3000.
ComponentEntry* ChromatogramView::ComponentAt(int channel, int64_t time_mm) const {
  Channel& c = (*src_.channels)[channel];
  // Clamped before the narrowing, so that a far-off time cannot wrap to a valid index.
  const int32_t index = static_cast<int32_t>(
      std::clamp<int64_t>(src_.channels->MmToSamples(time_mm), INT32_MIN, INT32_MAX));
  if (src_.quant != nullptr)
    return const_cast<ComponentEntry*>(Identify(*src_.quant, c, index, false, false));
  for (ComponentEntry& row : c.components)
    if (row.window_start < time_mm && time_mm < row.window_end) return &row;
  return nullptr;
}

void ChromatogramView::Quantitate(int channel) {
  if (src_.integration == nullptr) return;
  for (int k = 0; k < kChannelCount; ++k)
    if (channel < 0 || k == channel) BuildPeakResults(*src_.channels, k, *src_.integration);
}

// Drawing the same rectangle a second time in xor mode removes it. So each change of the corners
// in drag_ needs one call before, to erase, and one after, to draw.
void ChromatogramView::XorZoomRect(Canvas& canvas) {
  canvas.SetXor(true);
  canvas.SetPen(kWhite);
  canvas.MoveTo(drag_.x0, drag_.y0);
  canvas.LineTo(drag_.x1, drag_.y0);
  canvas.LineTo(drag_.x1, drag_.y1);
  canvas.LineTo(drag_.x0, drag_.y1);
  canvas.LineTo(drag_.x0, drag_.y0);
  canvas.SetXor(false);
}

void ChromatogramView::XorZeroLine(Canvas& canvas) {
  const int y = drag_.start_y + drag_.offset_y;
  canvas.SetXor(true);
  canvas.SetPen(C(src_.overall->zero_line_color));
  canvas.MoveTo(plot_left_, y);
  canvas.LineTo(plot_right_, y);
  canvas.SetXor(false);
}

// Shows the report columns of the component at this time, even when it has no peak. info_box is
// emptied first, so that after an early return LeftUp finds no box.
void ChromatogramView::DrawInfoBox(Canvas& canvas, int k, int64_t time_mm) {
  drag_.info_box = {};
  if (src_.results == nullptr) return;
  Quantitate(k);
  const ComponentEntry* row = ComponentAt(k, time_mm);
  if (row == nullptr) return;
  Channel& c = (*src_.channels)[k];
  const PeakRecord* peak = nullptr;
  for (const PeakRecord& r : c.peak_results)
    if (r.component == row && !IsNoValue(r.quant_area)) {
      peak = &r;
      break;
    }
  const ReportSettings& report = ReportFor(*src_.results, k);
  std::string text;
  const ResultRow result{peak, row};
  for (int column : report.report_fields) {
    if (column < 0 || column >= kResultColumnCount) continue;
    const int stored = report.decimals[static_cast<size_t>(column)];
    std::string cell = ResultCell(*src_.results, column, result, c, stored >= 0 ? stored : 3);
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
      cell = cell.substr(1, cell.size() - 2);
    if (!text.empty()) text += ' ';
    text += cell;
  }
  // Nine points in device pixels: 9 * 96 / 72 = 12. The product comes first, since 96 / 72 alone
  // would round down to 1.
  canvas.SetFont(Font{"Arial", 9 * canvas.DotsPerInch() / 72, false});
  const TextSize size = canvas.TextExtent(text);
  const int w = size.width + 2 * cw_;
  const int left = (width_ - w) / 2;
  // With a canvas height of 400, lh_ = 16 and text 12 high, the box runs from 372 to 392 and the
  // text sits 4 pixels inside it.
  const Rect box{left, height_ - lh_ - size.height, left + w, height_ - lh_ / 2};
  canvas.SetPen(C(src_.overall->label_color));
  canvas.Rectangle(box, kInfoYellow);
  canvas.SetTextColor({0, 0, 0});
  canvas.Text(box.left + cw_, box.top + lh_ / 4, text);
  drag_.info_box = box;
}

// Picks the drag by priority: a retention bar, then the zero line, then a zoom rectangle or just
// the info box. A press is ignored while another drag runs, outside the panels and during manual
// integration. The settings change only in LeftUp.
bool ChromatogramView::LeftDown(Canvas& canvas, int x, int y, Modifiers mods) {
  const OverallSettings& o = *src_.overall;
  mouse_x_ = x;
  mouse_y_ = y;
  if (drag_.kind != DragKind::None) return false;
  const int k = HitTest(x, y);
  if (k < 0) return false;
  const bool manual = src_.manual_integration && src_.manual_integration();
  if (manual) return false;
  if (o.show_retention_windows) {
    for (const RetentionBar& bar : bars_[static_cast<size_t>(k)]) {
      if (std::abs(bar.y - y) > 2) continue;
      // The thirds of the bar: from 100 to 160, g = 120 and e = 140. The middle moves the whole
      // window; an outer part moves its end, but only if that end has its mark. Otherwise the next
      // bar is tried.
      const int g = (bar.x1 + 2 * bar.x0) / 3, e = (bar.x0 + 2 * bar.x1) / 3;
      int mode = 0;
      if (x >= g && x <= e)
        mode = 3;
      else if (x >= e && x <= bar.x1 && bar.right_mark)
        mode = 2;
      else if (x >= bar.x0 && x <= g && bar.left_mark)
        mode = 1;
      if (mode == 0) continue;
      drag_ = {};
      drag_.kind = DragKind::Retention;
      drag_.channel = k;
      drag_.bar = bar;
      drag_.mode = mods.ctrl ? 4 : mode;
      drag_.start_x = x;
      return false;
    }
  }
  if (o.can_drag_zero_axis && std::abs(y - ValueToY(k, 0)) <= 2) {
    drag_ = {};
    drag_.kind = DragKind::ZeroLine;
    drag_.channel = k;
    drag_.start_y = ValueToY(k, 0);
    XorZeroLine(canvas);
    return false;
  }
  // Cleared before DrawInfoBox, which stores the box in drag_; clearing later would lose it. The
  // box stays stored during a zoom drag too.
  drag_ = {};
  drag_.channel = k;
  DrawInfoBox(canvas, k, PixelToTime(k, x));
  drag_.kind = DragKind::InfoBox;
  if (o.can_zoom_by_rectangle && !zoom_.full()) {
    drag_.kind = DragKind::ZoomRect;
    drag_.x0 = drag_.x1 = x;
    drag_.y0 = drag_.y1 = y;
    XorZoomRect(canvas);
  }
  return false;
}

// The moving drags share one order: erase at the old place, update drag_, draw at the new one.
// Updating first would leave the old drawing on the canvas. Without a drag the pointer readout is
// moved instead.
void ChromatogramView::MouseMove(Canvas& canvas, int x, int y, Modifiers) {
  mouse_x_ = x;
  mouse_y_ = y;
  switch (drag_.kind) {
    case DragKind::Retention: {
      DrawBar(canvas, drag_.channel, ShiftedBar());  // takes the last place away
      const RetentionBar& b = drag_.bar;
      drag_.offset = x - drag_.start_x;
      // The start stays left of the end, and the end right of the start.
      if (drag_.mode == 1) drag_.offset = std::min(drag_.offset, b.x1 - b.x0 - 1);
      // A bar from 100 to 160 cannot go below -59 here, nor above 59 in mode 1.
      if (drag_.mode == 2) drag_.offset = std::max(drag_.offset, b.x0 - b.x1 + 1);
      DrawBar(canvas, drag_.channel, ShiftedBar());
      return;
    }
    case DragKind::ZeroLine: {
      XorZeroLine(canvas);
      const PanelGeometry& p = geo_[static_cast<size_t>(drag_.channel)];
      drag_.offset_y = std::clamp(y, p.top, p.bottom) - drag_.start_y;
      XorZeroLine(canvas);
      return;
    }
    case DragKind::ZoomRect: {
      XorZoomRect(canvas);
      const PanelGeometry& p = geo_[static_cast<size_t>(drag_.channel)];
      drag_.x1 = std::clamp(x, plot_left_, plot_right_);
      drag_.y1 = std::clamp(y, p.top, p.bottom);
      XorZoomRect(canvas);
      return;
    }
    case DragKind::InfoBox:
      return;
    case DragKind::None:
      break;
  }
  const int over = HitTest(x, y);
  for (int k = 0; k < kChannelCount; ++k) {
    const Channel& c = (*src_.channels)[k];
    if (!c.display || c.running || c.datalogger || geo_[static_cast<size_t>(k)].height <= 0)
      continue;
    if (k == over)
      DrawPointerReadout(canvas, k, x, y);
    else
      ClearPointerReadout(canvas, k);
  }
}

// The pixels the bar moved become milli-minutes, applied through the
// component's relative-retention factor.
void ChromatogramView::FinishRetentionDrag() {
  const int k = drag_.channel;
  Channel& c = (*src_.channels)[k];
  const PanelGeometry& p = geo_[static_cast<size_t>(k)];
  const int pixels = drag_.offset;
  // No movement changes nothing, so a plain Ctrl click adds no copy.
  if (pixels == 0 || plot_width_ == 0) return;
  const double samples = static_cast<double>(pixels) * p.sample_span / plot_width_;
  const double offset = src_.channels->SamplesToMmF(samples);
  ComponentEntry* row = drag_.bar.component;
  if (row == nullptr) return;
  const double f = ScaleFactor(c, *row);
  // The offset applies to the scaled time old * f: with f = 2, an old value of 1000 and an offset
  // of 300 give (2000 + 300) / 2 = 1150.
  const auto moved = [&](double old) { return (old * f + offset) / f; };
  if (drag_.mode == 4) {
    ComponentEntry copy = *row;
    copy.window_start = moved(copy.window_start);
    copy.window_end = moved(copy.window_end);
    InsertComponent(c, copy);
    return;
  }
  if (drag_.mode != 2) row->window_start = moved(row->window_start);
  if (drag_.mode != 1) row->window_end = moved(row->window_end);
}

// Ends the drag and makes its change. True for a finished retention drag, a moved zero line, a
// zoom, or a press that had opened an info box.
bool ChromatogramView::LeftUp(Canvas& canvas, int x, int y) {
  mouse_x_ = x;
  mouse_y_ = y;
  const DragState d = drag_;
  drag_.kind = DragKind::None;
  const bool box = d.info_box.width() > 0;
  switch (d.kind) {
    case DragKind::Retention:
      FinishRetentionDrag();
      Quantitate(d.channel);
      drag_ = {};
      return true;
    case DragKind::ZeroLine: {
      drag_ = d;
      // Drawn once more to erase it, before drag_ and the place it holds are cleared.
      XorZeroLine(canvas);
      drag_ = {};
      const PanelGeometry& p = geo_[static_cast<size_t>(d.channel)];
      if (d.offset_y == 0 || p.height <= 0) return false;
      // The value of d pixels: dragging the line down lowers the values shown.
      const double mv = -static_cast<double>(d.offset_y) * p.value_range / p.height / 1000.0;
      Channel& c = (*src_.channels)[d.channel];
      // mv is negative for a drag downward: 20 pixels in a panel 400 high with a range of 200000
      // give -10, so limits of -100 to 100 become -90 to 110 and zero is drawn 20 pixels lower.
      c.display_min -= mv;
      c.display_max -= mv;
      return true;
    }
    case DragKind::ZoomRect: {
      drag_ = d;
      XorZoomRect(canvas);
      drag_ = {};
      // A rectangle neither higher than lh_ nor wider than 2 * cw_ counts as a click.
      if (std::abs(d.y1 - d.y0) > lh_ || std::abs(d.x1 - d.x0) > 2 * cw_) {
        ZoomTo(d.channel, d.x0, d.y0, d.x1, d.y1);
        return true;
      }
      return box;
    }
    case DragKind::InfoBox:
      drag_ = {};
      return box;
    case DragKind::None:
      return false;
  }
  return false;
}

// Pushes the present window and limits, then sets those of the rectangle, whose corners may come
// in any order. The pixels are converted first, while the old window and limits still stand.
bool ChromatogramView::ZoomTo(int k, int x0, int y0, int x1, int y1) {
  if (zoom_.full()) return false;
  Channel& c = (*src_.channels)[k];
  OverallSettings& o = *src_.overall;
  const int left = std::min(x0, x1), right = std::max(x0, x1);
  const int top = std::min(y0, y1), bottom = std::max(y0, y1);
  const int64_t s0 = PixelToSample(k, left);
  int64_t s1 = PixelToSample(k, right);
  if (s0 >= s1) s1 = s0 + 2;
  // y grows downward, so the lower edge gives the smaller value. A value of 37500 becomes a limit
  // of 37.5.
  const double new_min = YToValue(k, bottom) / 1000.0;
  const double new_max = YToValue(k, top) / 1000.0;
  // Only the first level saves which channels were shown and hides the others; deeper levels must
  // not overwrite that.
  if (zoom_.empty()) {
    for (int i = 0; i < kChannelCount; ++i)
      zoom_.saved_display[static_cast<size_t>(i)] = (*src_.channels)[i].display;
    for (int i = 0; i < kChannelCount; ++i) (*src_.channels)[i].display = i == k;
  }
  zoom_.levels.push_back({o.display_start, o.display_end, c.display_min, c.display_max});
  zoom_.channel = k;
  // Set directly, not through SetWindow, so a zoomed window may be shorter than 1000.
  o.display_start = static_cast<int32_t>(std::max<int64_t>(0, src_.channels->SamplesToMm(s0)));
  o.display_end =
      static_cast<int32_t>(std::max<int64_t>(o.display_start + 1, src_.channels->SamplesToMm(s1)));
  c.display_min = new_min;
  c.display_max = new_max;
  layout_requested_ = true;
  return true;
}

// Goes back one level. The other channels return only when the last level is gone, and
// zoom_.channel is reset after the limits have been restored through it.
bool ChromatogramView::Unzoom() {
  if (zoom_.empty()) return false;
  const ZoomLevel level = zoom_.levels.back();
  zoom_.levels.pop_back();
  OverallSettings& o = *src_.overall;
  o.display_start = level.display_start;
  o.display_end = level.display_end;
  if (zoom_.channel >= 0) {
    Channel& c = (*src_.channels)[zoom_.channel];
    c.display_min = level.display_min;
    c.display_max = level.display_max;
  }
  if (zoom_.empty()) {
    for (int i = 0; i < kChannelCount; ++i)
      (*src_.channels)[i].display = zoom_.saved_display[static_cast<size_t>(i)];
    zoom_.channel = -1;
  }
  layout_requested_ = true;
  return true;
}

// Tries a component in a panel first, then the headers, and takes any other place as a request to
// quantitate all.
DoubleClick ChromatogramView::DoubleClicked(int x, int y) {
  mouse_x_ = x;
  mouse_y_ = y;
  const int k = HitTest(x, y);
  if (k >= 0)
    if (ComponentEntry* row = ComponentAt(k, PixelToTime(k, x)))
      return {DoubleClickAction::ComponentDetails, k, row};
  for (int i = 0; i < kChannelCount; ++i) {
    const PanelGeometry& p = geo_[static_cast<size_t>(i)];
    if (!(*src_.channels)[i].display) continue;
    // The header strip is one line high and lies above the panel: with top 100 and lh_ 15, y runs
    // from 70 to 85.
    if (x >= 0 && x <= plot_left_ + plot_width_ && y >= p.top - 2 * lh_ && y <= p.top - lh_)
      return {DoubleClickAction::HeaderFormat, i, nullptr};
  }
  return {DoubleClickAction::QuantitateAll, -1, nullptr};
}

// During a zoom drag the right button only cancels it, and *cancelled lets the caller tell this
// from a click that hit nothing. Other drags go on undisturbed.
std::optional<PopupTarget> ChromatogramView::RightDown(Canvas& canvas, int x, int y,
                                                       bool* cancelled) {
  mouse_x_ = x;
  mouse_y_ = y;
  if (cancelled != nullptr) *cancelled = false;
  if (drag_.kind == DragKind::ZoomRect) {
    XorZoomRect(canvas);
    drag_ = {};
    if (cancelled != nullptr) *cancelled = true;
    return std::nullopt;
  }
  if (drag_.kind != DragKind::None) return std::nullopt;
  const int k = HitTest(x, y);
  if (k < 0) return std::nullopt;
  PopupTarget target;
  target.channel = k;
  target.sample = PixelToSample(k, x);
  target.time_mm = src_.channels->SamplesToMm(target.sample);
  target.component = ComponentAt(k, target.time_mm);
  return target;
}

// A moving drag keeps its own shape wherever the pointer goes. Otherwise the tests follow those of
// LeftDown in the same order; change both together, or the pointer would promise a drag that does
// not start.
PointerShape ChromatogramView::Shape(int x, int y) const {
  switch (drag_.kind) {
    case DragKind::ZeroLine:
      return PointerShape::ZeroLine;
    case DragKind::ZoomRect:
      return PointerShape::Zoom;
    case DragKind::Retention:
      return drag_.mode == 1   ? PointerShape::RetentionStart
             : drag_.mode == 2 ? PointerShape::RetentionEnd
             : drag_.mode == 3 ? PointerShape::RetentionMove
                               : PointerShape::RetentionCopy;
    default:
      break;
  }
  const int k = HitTest(x, y);
  if (k < 0) return PointerShape::Arrow;
  if (src_.manual_integration && src_.manual_integration()) return PointerShape::ManualIntegration;
  const OverallSettings& o = *src_.overall;
  if (o.show_retention_windows) {
    for (const RetentionBar& bar : bars_[static_cast<size_t>(k)]) {
      if (std::abs(bar.y - y) > 2 || x < bar.x0 || x > bar.x1) continue;
      const int g = (bar.x1 + 2 * bar.x0) / 3, e = (bar.x0 + 2 * bar.x1) / 3;
      if (x >= g && x <= e) return PointerShape::RetentionMove;
      if (x > e && bar.right_mark) return PointerShape::RetentionEnd;
      if (x < g && bar.left_mark) return PointerShape::RetentionStart;
    }
  }
  if (o.can_drag_zero_axis && std::abs(y - ValueToY(k, 0)) <= 2) return PointerShape::ZeroLine;
  return PointerShape::Arrow;
}

void ChromatogramView::ShowOnlyChannel(int channel) {
  for (int k = 0; k < kChannelCount; ++k) (*src_.channels)[k].display = k == channel;
  // A channel out of range has just hidden them all, so channel 0 is shown instead of an empty
  // view.
  if (channel < 0 || channel >= kChannelCount) (*src_.channels)[0].display = 1;
  layout_requested_ = true;
}

void ChromatogramView::ToggleDisplay(int channel) {
  Channel& c = (*src_.channels)[channel];
  c.display = c.display ? 0 : 1;
  // Hiding the last channel shown brings up channel 0; if that was the last one, it stays on.
  bool any = false;
  for (const Channel& other : *src_.channels) any = any || other.display;
  if (!any) (*src_.channels)[0].display = 1;
  layout_requested_ = true;
}

// Hands out the request once and clears it, so several changes between two calls give a single
// true.
bool ChromatogramView::TakeLayoutRequest() {
  const bool requested = layout_requested_;
  layout_requested_ = false;
  return requested;
}

}  // namespace corv::view
