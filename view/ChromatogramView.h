#pragma once
// The chromatogram view without a window system: every displayed channel as
// a panel under one shared time window, its geometry, the pixel mappings,
// the drawing of traces, integration marks, labels, headers, retention
// windows and readouts on a Canvas, and what the scroll bars, the margin
// buttons and the mouse do to the view. The window (ui/) forwards its
// events here in plain coordinates and shows what was drawn.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Channel.h"
#include "view/Canvas.h"

namespace corv {
struct OverallSettings;
struct IntegrationContext;
struct QuantContext;
struct ResultsContext;
}  // namespace corv

namespace corv::view {

// What the view reads beyond the channels and the method's display settings.
// Every function may be empty.
struct ViewSources {
  ChannelTable* channels = nullptr;
  OverallSettings* overall = nullptr;
  // Integration before the marks are drawn, and the results pass of a
  // "quantitate again"; null draws the points as they are.
  IntegrationContext* integration = nullptr;
  // Retention factors and identification; null takes factor 1.
  const QuantContext* quant = nullptr;
  // The columns of the peak information box; null shows no box.
  const ResultsContext* results = nullptr;
  std::string decimal_separator = ".";
  bool full_path = true;                      // [Display] FullPath
  bool debug_times = false;                   // [Ostrand] DebugTimes
  std::function<std::string()> control_file;  // the current control file
  std::function<std::string()> working_dir;
  // The program readout of an acquiring channel (degrees, PSI, percent).
  std::function<std::optional<double>(int channel)> program_value;
  // The raw value last sent to the channel's output, shown instead of the
  // program value while the keys D and A are both held; unset otherwise.
  std::function<std::optional<int32_t>(int channel)> dac_value;
  std::function<double(int channel)> datalogger_value;
  std::function<bool()> software_loopback;
  std::function<bool()> manual_integration;  // the manual integration tool is on
  // TextCalc1 of the component for its peak at sample `apex`.
  std::function<std::string(const Channel&, const ComponentEntry&, int64_t apex)> text_calc1;
  // The alarm flash is in its red half: the window background shows solid red.
  std::function<bool()> alarm_red;
};

struct PanelGeometry {
  int top = 0, bottom = 0, height = 0;
  int64_t first_sample = 0, last_sample = 0, sample_span = 0;
  int64_t min_value = 0, max_value = 0, value_range = 0;
  int last_x = -1, last_y = -1;
  int64_t last_drawn_sample = -1;
  int64_t marks_from = 0;
  // The channel's `running` at the last full repaint: a run that ended has
  // been integrated afresh, and its marks are drawn again in full.
  int32_t painted_running = -1;
  // The channel's integration points when its marks were last drawn.
  size_t drawn_points = 0;
  // Readouts last drawn (reset by a full repaint so that they are redrawn).
  std::optional<int32_t> live_value;
  std::optional<std::string> program_text, run_time_text;
};

struct ZoomLevel {
  int32_t display_start = 0, display_end = 0;
  double display_min = 0, display_max = 0;
};

// Up to nine saved views of the zoomed channel, and the display flags from
// before the first zoom.
struct ZoomStack {
  static constexpr int kMaxLevels = 9;
  std::vector<ZoomLevel> levels;
  std::array<int32_t, kChannelCount> saved_display{};
  int channel = -1;
  bool full() const { return static_cast<int>(levels.size()) >= kMaxLevels; }
  bool empty() const { return levels.empty(); }
};

// A retention window as drawn, kept for the hit test.
struct RetentionBar {
  ComponentEntry* component = nullptr;
  int x0 = 0, x1 = 0, y = 0;
  bool left_mark = false, right_mark = false;
};

enum class DragKind { None, Retention, ZeroLine, ZoomRect, InfoBox };

struct DragState {
  DragKind kind = DragKind::None;
  int channel = -1;
  // Retention-window drag: mode 1 start, 2 end, 3 whole, 4 duplicate.
  RetentionBar bar;
  int mode = 0;
  int start_x = 0, offset = 0;
  // Zero-line drag.
  int start_y = 0, offset_y = 0;
  // Zoom rectangle corners.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Rect info_box;
};

// The margin buttons of one panel (hidden when `visible` is false).
struct ButtonPlaces {
  bool visible = false;
  bool absorbance = false;  // the zero 100%T button stands in the zero button's place
  Rect zoom_in, zoom_out, zero;
};

struct ScrollPlaces {
  Rect left, middle, right;
  int minimum = 0, maximum = 0, position = 0, page = 1;  // the middle bar, in minutes
};

enum class ScrollBarId { Left = 1010, Middle = 1020, Right = 1030 };
enum class ScrollAction { LineLeft, LineRight, PageLeft, PageRight, Thumb, Top, Bottom };
enum class MarginButton { Zero = 1000, ZoomOut = 1040, ZoomIn = 1050, Zero100T = 1060 };

enum class PointerShape {
  Arrow,
  ZeroLine,
  RetentionStart,
  RetentionEnd,
  RetentionMove,
  RetentionCopy,
  ManualIntegration,
  Zoom
};

struct Modifiers {
  bool shift = false, ctrl = false;
};

// What a double click asks the window to do.
enum class DoubleClickAction { None, ComponentDetails, HeaderFormat, QuantitateAll };
struct DoubleClick {
  DoubleClickAction action = DoubleClickAction::None;
  int channel = -1;
  ComponentEntry* component = nullptr;
};

// Where the right-click menu opens and for what.
struct PopupTarget {
  int channel = -1;
  ComponentEntry* component = nullptr;
  int64_t sample = 0;
  int64_t time_mm = 0;
};

class ChromatogramView {
 public:
  explicit ChromatogramView(ViewSources sources);

  ViewSources& sources() { return src_; }
  ChannelTable& channels() { return *src_.channels; }
  OverallSettings& overall() { return *src_.overall; }

  // Layout units from the default font: the width of "0" and the text
  // height with its external leading.
  void SetLayoutUnits(int char_width, int line_height);
  void MeasureLayoutUnits(Canvas& canvas);
  int char_width() const { return cw_; }
  int line_height() const { return lh_; }

  // Recomputes the geometry for a client area of `width` x `height`.
  void RelayoutView(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  int plot_left() const { return plot_left_; }
  int plot_right() const { return plot_right_; }
  int plot_width() const { return plot_width_; }
  PanelGeometry& geometry(int channel) { return geo_[static_cast<size_t>(channel)]; }
  const PanelGeometry& geometry(int channel) const { return geo_[static_cast<size_t>(channel)]; }
  const ButtonPlaces& buttons(int channel) const { return buttons_[static_cast<size_t>(channel)]; }
  const ScrollPlaces& scroll_places() const { return scroll_; }
  // The plot area of a channel (`plot_left` .. `plot_right`, `top` .. `bottom`).
  Rect PlotRect(int channel) const;

  // The mappings of one channel's panel.
  int SampleToPixel(int channel, int64_t sample) const;
  int64_t PixelToSample(int channel, int x) const;
  int ValueToY(int channel, int64_t value) const;
  int64_t YToValue(int channel, int y) const;

  // The displayed channel whose plot area holds the point (datalogger panels
  // excluded), or -1.
  int HitTest(int x, int y) const;

  // Full repaint of the client area.
  void PaintView(Canvas& canvas);
  // The window brush: the background colour, or red while the alarm flashes.
  Color WindowBackground() const;
  // Draws the new part of every growing trace (the acquisition tick).
  // False when a trace went back (a new run began): repaint in full then.
  bool ExtendTraces(Canvas& canvas);
  // Redraws the live value, program value and run time readouts; `full`
  // leaves the live value out (a full repaint draws it).
  void UpdateReadouts(Canvas& canvas, bool full);
  // One trace of panel `channel`: the channel's own at depth 0, an overlay or
  // a previous run at depth k >= 1.
  void DrawTrace(Canvas& canvas, int channel, const Channel& source, int depth, bool incremental,
                 int64_t incremental_from = 0);

  // The peak label text of a component's peak at `apex`.
  std::string LabelText(const Channel& channel, const ComponentEntry& component,
                        int64_t apex) const;
  const std::vector<RetentionBar>& retention_bars(int channel) const {
    return bars_[static_cast<size_t>(channel)];
  }

  // Scroll bars: true when the window changed (then repaint everything).
  bool Scroll(ScrollBarId bar, ScrollAction action, int position = 0);
  // Margin buttons: true when something changed (then redraw the channel).
  bool PressButton(MarginButton button, int channel, bool shift);

  // Mouse, in client pixels. Each returns true when the view must be
  // painted again in full (LayoutChanged() tells whether it was laid out).
  bool LeftDown(Canvas& canvas, int x, int y, Modifiers mods);
  void MouseMove(Canvas& canvas, int x, int y, Modifiers mods);
  bool LeftUp(Canvas& canvas, int x, int y);
  DoubleClick DoubleClicked(int x, int y);
  // A right press cancels a zoom rectangle (true: repaint) or names the
  // menu's target (nothing outside a plot area).
  std::optional<PopupTarget> RightDown(Canvas& canvas, int x, int y, bool* cancelled = nullptr);
  PointerShape Shape(int x, int y) const;
  const DragState& drag() const { return drag_; }
  int mouse_x() const { return mouse_x_; }
  int mouse_y() const { return mouse_y_; }

  // Zoom by rectangle (corners in pixels) and unzoom. Both lay out again.
  bool ZoomTo(int channel, int x0, int y0, int x1, int y1);
  bool Unzoom();
  const ZoomStack& zoom_stack() const { return zoom_; }

  // Channel selection: one channel alone (F9-F12), or one toggled (tool
  // bar); channel 1 stays when none would be displayed.
  void ShowOnlyChannel(int channel);
  void ToggleDisplay(int channel);

  // Quantitate again (the results pass) one channel, or all with -1.
  void Quantitate(int channel);

  // The 128 x 64 one-bit picture of the channel's trace, rows top to
  // bottom, 16 bytes a row, the leftmost pixel in the top bit, white set.
  std::array<uint8_t, 1024> RenderThumbnail(int channel);
  // Writes the thumbnail file; false when it could not be created.
  bool WriteThumbnail(int channel, const std::string& path);

  // Milli-minutes of the pointer's channel at x (channel 1's rate).
  int64_t PixelToTime(int channel, int x) const;
  // The component of `channel` whose window holds time `mm`, or null.
  ComponentEntry* ComponentAt(int channel, int64_t time_mm) const;

  // The last layout asked for by the mouse or a command.
  bool TakeLayoutRequest();

 private:
  struct Pens;
  void PaintPanel(Canvas& canvas, int channel);
  void DrawHeader(Canvas& canvas, int channel);
  void DrawLimits(Canvas& canvas, int channel);
  void DrawMarks(Canvas& canvas, int channel, int64_t from);
  void DrawLabel(Canvas& canvas, int channel, const ComponentEntry& component, int64_t apex, int xa,
                 int ya);
  void DrawTicks(Canvas& canvas, int channel);
  void DrawRetentionWindows(Canvas& canvas, int channel);
  void DrawBar(Canvas& canvas, int channel, const RetentionBar& bar);
  void DrawTimeLabels(Canvas& canvas);
  void DrawDatalogger(Canvas& canvas, int channel);
  void DrawPointerReadout(Canvas& canvas, int channel, int x, int y);
  void ClearPointerReadout(Canvas& canvas, int channel);
  void DrawInfoBox(Canvas& canvas, int channel, int64_t time_mm);
  void XorZoomRect(Canvas& canvas);
  void XorZeroLine(Canvas& canvas);
  void FinishRetentionDrag();
  RetentionBar ShiftedBar() const;
  void PlaceButtons(int channel);
  void PlaceScrollBars();
  Rect Column(int n) const;  // header column 1..3 of the upper row
  std::string Number(double value, int decimals) const;
  std::string RunTimeText(int channel, int64_t mm) const;
  int64_t LongestRunLength() const;
  bool SetWindow(int64_t start, int64_t end);
  double ScaleFactor(const Channel& c, const ComponentEntry& row) const;
  void ApplyWindowToGeometry(int channel, int depth);

  ViewSources src_;
  int cw_ = 8, lh_ = 16;
  int width_ = 0, height_ = 0;
  int plot_left_ = 0, plot_right_ = 0, plot_width_ = 0;
  std::array<PanelGeometry, kChannelCount> geo_{};
  std::array<ButtonPlaces, kChannelCount> buttons_{};
  std::array<std::vector<RetentionBar>, kChannelCount> bars_{};
  ScrollPlaces scroll_;
  ZoomStack zoom_;
  DragState drag_;
  int mouse_x_ = -1, mouse_y_ = -1;
  bool layout_requested_ = false;
  bool thumbnail_ = false;  // black trace pen, no marks
};

}  // namespace corv::view
