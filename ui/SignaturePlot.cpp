/*
 * Draws one signature as vertical sticks on a fixed scale of standardized time and relative area.
 * The background and zero line come first, then on the stored side the tolerance region, then the
 * sticks with marks and labels, so later parts lie on top. Stored times first pass through the
 * step's linear map, which puts them on the same axis as the sample's; the sample side uses the
 * identity.
 */
#include "ui/SignaturePlot.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace corv::ui {

namespace {

// Turns plot values into pixels, with y growing downwards. At width 400 the time 0 lies at left +
// 200; at height 280 the area 0.5 lies at top + 140. Values beyond the scale are not clamped and
// land outside the plot.
struct Scale {
  int left, top, width, height;
  int X(double u) const { return left + static_cast<int>((u + 2) / 4 * width); }
  int Y(double v) const { return top + height - static_cast<int>((v + 0.2) / 1.4 * height); }
};

// The defaults leave a time unchanged. With slope 1.5 and offset 0.5, time 1 is drawn at 2.
struct Map {
  double slope = 1.0, offset = 0;
  double operator()(double t) const { return slope * t + offset; }
};

// An ellipse filled row by row and outlined, both in `color`: the canvas
// has no filled ellipse, and the clip keeps both inside the frame.
void FilledEllipse(view::Canvas& canvas, const view::Rect& r, view::Color color) {
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  const double rx = r.width() / 2.0, ry = r.height() / 2.0;
  // An empty rectangle would make the divisions by the radii below fail.
  if (rx <= 0 || ry <= 0) return;
  for (int y = r.top; y < r.bottom; ++y) {
    // Measured at the middle of the pixel row. In a 10 by 10 box the first row has dy = -0.9 and
    // half about 2.18, so columns 3 up to 7 are filled.
    const double dy = (y + 0.5 - cy) / ry;
    if (dy * dy > 1) continue;
    const double half = rx * std::sqrt(1 - dy * dy);
    canvas.FillRect({static_cast<int>(std::lround(cx - half)), y,
                     static_cast<int>(std::lround(cx + half)), y + 1},
                    color);
  }
  canvas.SetPen(color);
  canvas.Ellipse(r);
}

// Draws an ellipse reaching 0.3 to either side of the target in time and area, cut at the mapped
// neighbour peaks and at the zero line. For time 0.5 and area 0.2 it spans 0.2 to 0.8 and -0.1 to
// 0.5, of which the part below 0 is clipped. The target time is used unmapped; only the
// neighbours' times go through the map. A negative before or after sets no limit on that side.
void ToleranceRegion(view::Canvas& canvas, const Scale& s, int right, const MatchStep& step,
                     const Signature& stored) {
  const double t = step.target_std_time, a = step.target_rel_area;
  const Map map{step.map_slope, step.map_offset};
  int lo = s.left, hi = right - 2;
  if (step.before >= 0)
    lo = std::max(lo, s.X(map(stored.peaks[static_cast<size_t>(step.before)].std_time)));
  if (step.after >= 0)
    hi = std::min(hi, s.X(map(stored.peaks[static_cast<size_t>(step.after)].std_time)));
  // Neighbours that fall on the same pixel column leave nothing to draw.
  if (hi <= lo) return;
  canvas.SetClip({lo, s.top, hi, s.Y(0)});
  FilledEllipse(canvas, {s.X(t - 0.3), s.Y(a + 0.3), s.X(t + 0.3), s.Y(a - 0.3)}, kToleranceColor);
  canvas.ClearClip();
}

// Gives the number of the current signature's peak paired with this stored peak, so partners carry
// the same label in both frames; 0 means unpaired and draws no label.
int32_t PairedNumber(const SignaturePlotInput& in, int32_t stored_peak) {
  for (const SignaturePair& p : in.pairs)
    if (p.second == stored_peak && in.current != nullptr)
      return in.current->peaks[static_cast<size_t>(p.first)].number;
  return 0;
}

bool InPairs(const SignaturePlotInput& in, int32_t peak) {
  for (const SignaturePair& p : in.pairs)
    if ((in.stored_side ? p.second : p.first) == peak) return true;
  return false;
}

// The selected step's own peak takes precedence: a large circle when paired, a cross when not.
// Other peaks in the pair table get a small circle.
void Mark(view::Canvas& canvas, int x, int y, bool own, bool paired, bool in_pairs) {
  if (own && paired) {
    canvas.SetPen(kPairedMark);
    canvas.Ellipse({x - 5, y - 5, x + 5, y + 5});
  } else if (own) {
    canvas.SetPen(kUnpairedMark);
    canvas.MoveTo(x - 5, y - 5);
    canvas.LineTo(x + 6, y + 6);
    canvas.MoveTo(x - 5, y + 5);
    canvas.LineTo(x + 6, y - 6);
  } else if (in_pairs) {
    canvas.SetPen(kPairedMark);
    canvas.Ellipse({x - 2, y - 2, x + 2, y + 2});
  }
}

void Peaks(view::Canvas& canvas, const Scale& s, const SignaturePlotInput& in, const Map& map,
           const SignaturePlotColors& colors) {
  // Without a step, own is -1, which no peak index equals, so no peak is marked as the step's own.
  const int32_t own = in.step == nullptr ? -1
                      : in.stored_side   ? in.step->stored_peak
                                         : in.step->current_peak;
  const bool paired = in.step != nullptr && in.step->paired;
  // Six points in pixels: 8 at 96 dots per inch.
  const int label_height = 6 * canvas.DotsPerInch() / 72;
  canvas.SetFont(view::Font{.face = "Arial", .pixel_height = label_height});
  canvas.SetTextColor({0, 0, 0});
  const std::vector<SignaturePeak>& peaks = in.signature->peaks;
  for (size_t i = 0; i < peaks.size(); ++i) {
    const auto index = static_cast<int32_t>(i);
    const int x = s.X(map(peaks[i].std_time)), y = s.Y(peaks[i].rel_area);
    canvas.SetPen(colors.peak);
    canvas.MoveTo(x, s.Y(0));
    canvas.LineTo(x, y);
    Mark(canvas, x, y, index == own, paired, InPairs(in, index));
    const int32_t number = in.stored_side ? PairedNumber(in, index) : peaks[i].number;
    if (number > 0)
      canvas.TextInRect({x - 10, y - 2 - label_height, x + 10, y - 2}, std::to_string(number),
                        view::TextAlign::Centre);
  }
}

}  // namespace

void PlotSignature(view::Canvas& canvas, const view::Rect& frame, int line_height,
                   const SignaturePlotInput& input, const SignaturePlotColors& colors) {
  const int top = frame.top + line_height;
  // A 300 by 200 frame at the origin with a line height of 16 gives top 16, width 299 and height
  // 183.
  const Scale s{frame.left, top, frame.right - frame.left - 1, frame.bottom - top - 1};
  if (s.width <= 0 || s.height <= 0) return;
  canvas.FillRect({s.left, s.top, s.left + s.width, s.top + s.height}, colors.background);
  canvas.SetPen(colors.base_line);
  canvas.MoveTo(s.X(-2), s.Y(0));
  canvas.LineTo(s.X(2), s.Y(0));
  if (input.signature == nullptr) return;
  Map map;
  if (input.stored_side && input.step != nullptr) {
    map = {input.step->map_slope, input.step->map_offset};
    if (input.step->tolerance)
      ToleranceRegion(canvas, s, frame.right, *input.step, *input.signature);
  }
  Peaks(canvas, s, input, map, colors);
}

}  // namespace corv::ui
