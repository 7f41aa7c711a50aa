#pragma once
// A one-bit canvas without a window system, for thumbnails: lines and
// filled rectangles in black or white; text is not drawn.

#include <vector>

#include "view/Canvas.h"

namespace corv::view {

class MonoCanvas : public Canvas {
 public:
  MonoCanvas(int width, int height);

  // True where the pixel is white.
  bool White(int x, int y) const;
  // Rows top to bottom, the leftmost pixel in the top bit, white set.
  std::vector<uint8_t> Bits() const;

  void FillRect(const Rect& r, Color brush) override;
  void Rectangle(const Rect& r, Color brush) override;
  void SetPen(Color pen) override { pen_white_ = IsWhite(pen); }
  void MoveTo(int x, int y) override { x_ = x, y_ = y; }
  void LineTo(int x, int y) override;
  void Ellipse(const Rect&) override {}
  void Text(int, int, std::string_view) override {}
  void TextInRect(const Rect&, std::string_view, TextAlign) override {}
  TextSize TextExtent(std::string_view text) override;
  TextMetrics Metrics() override { return {font_.pixel_height, 0}; }
  void SetFont(const Font& font) override { font_ = font; }
  Font CurrentFont() const override { return font_; }
  void SetTextColor(Color) override {}
  void SetXor(bool on) override { xor_ = on; }
  void SetClip(const Rect& r) override;
  void ClearClip() override;
  bool CopyToBitmap(const Rect& r, Bitmap& out) override;

 private:
  static bool IsWhite(Color c) { return c.red + c.green + c.blue >= 3 * 128; }
  void Plot(int x, int y, bool white);

  int width_, height_;
  std::vector<uint8_t> white_;
  bool pen_white_ = false;
  bool xor_ = false;
  int x_ = 0, y_ = 0;
  Rect clip_;
  Font font_;
};

}  // namespace corv::view
