#pragma once
// The drawing surface of the chromatogram view. The view draws only through
// these operations, so one drawing serves the screen, a picture file and a
// thumbnail. Coordinates are whole pixels, y growing downwards.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corv::view {

struct Color {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Color&) const = default;
};

// Left and top inclusive, right and bottom exclusive.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const Rect&) const = default;
};

struct TextSize {
  int width = 0, height = 0;
};

// The font's height with its external leading: what a text line needs.
struct TextMetrics {
  int height = 0;
  int external_leading = 0;
};

// A font: a face at a pixel height, optionally turned 90 degrees so that its
// text reads upwards from the start point.
struct Font {
  std::string face = "Arial";
  int pixel_height = 12;
  bool rotated = false;
  int weight = 0;  // 0 normal, 100..900 as the method's fonts give it
  bool italic = false;
  bool operator==(const Font&) const = default;
};

enum class TextAlign { Left, Right, Centre };

// Pixels of a copied rectangle, row by row, 0xRRGGBB each.
struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  // Fills with a brush and no outline.
  virtual void FillRect(const Rect& r, Color brush) = 0;
  // The outline in the current pen, filled with `brush`.
  virtual void Rectangle(const Rect& r, Color brush) = 0;
  virtual void SetPen(Color pen) = 0;
  virtual void MoveTo(int x, int y) = 0;
  // A line from the current position to (x, y) in the current pen; the end
  // point becomes the current position.
  virtual void LineTo(int x, int y) = 0;
  // Outline of the ellipse inside `r` in the current pen, hollow.
  virtual void Ellipse(const Rect& r) = 0;
  // Text with a transparent background in the current text colour; (x, y)
  // is the top-left corner of the text (of a rotated text: its start).
  virtual void Text(int x, int y, std::string_view text) = 0;
  // One line, vertically centred in `r`, clipped to it.
  virtual void TextInRect(const Rect& r, std::string_view text, TextAlign align) = 0;
  virtual TextSize TextExtent(std::string_view text) = 0;
  virtual TextMetrics Metrics() = 0;
  virtual void SetFont(const Font& font) = 0;
  virtual Font CurrentFont() const = 0;
  virtual void SetTextColor(Color c) = 0;
  // Exclusive-or drawing: lines drawn twice leave the surface as it was.
  virtual void SetXor(bool on) = 0;
  // Clips every operation to `r`; ClearClip removes it.
  virtual void SetClip(const Rect& r) = 0;
  virtual void ClearClip() = 0;
  // Copies a rectangle of the surface; false when it cannot.
  virtual bool CopyToBitmap(const Rect& r, Bitmap& out) = 0;
  // The vertical dots per inch (9-point fonts are -9 x dpi / 72 high).
  virtual int DotsPerInch() const { return 96; }
};

}  // namespace corv::view
