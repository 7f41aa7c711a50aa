/*
 * Draws into a plain array with one byte per pixel, 0 for black and 1 for white, all black at the
 * start. Fills and lines change pixels through Plot, which applies the clip and the xor mode. Bits
 * and CopyToBitmap read back through White, which ignores the clip.
 */
#include "view/MonoCanvas.h"

#include <algorithm>
#include <cstdlib>

namespace corv::view {

MonoCanvas::MonoCanvas(int width, int height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      white_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0),
      clip_{0, 0, width_, height_} {}

bool MonoCanvas::White(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return white_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

std::vector<uint8_t> MonoCanvas::Bits() const {
  // Each row starts on a new byte, so a width of 10 takes (10 + 7) / 8 = 2 bytes; pixel 9 is then
  // in byte 1, as 0x80 >> 1 = 0x40.
  const int row_bytes = (width_ + 7) / 8;
  std::vector<uint8_t> bits(static_cast<size_t>(row_bytes) * static_cast<size_t>(height_), 0);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (White(x, y))
        bits[static_cast<size_t>(y * row_bytes + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return bits;
}

void MonoCanvas::Plot(int x, int y, bool white) {
  if (!clip_.Contains(x, y)) return;
  uint8_t& p =
      white_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
  p = xor_ ? static_cast<uint8_t>(p ^ (white ? 1 : 0)) : static_cast<uint8_t>(white);
}

void MonoCanvas::FillRect(const Rect& r, Color brush) {
  const bool white = IsWhite(brush);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) Plot(x, y, white);
}

void MonoCanvas::Rectangle(const Rect& r, Color brush) {
  FillRect(r, brush);
  // LineTo moves the pen position, so the caller's position is kept here and put back at the end.
  // The right and bottom edges are exclusive, hence the - 1 below.
  const int x0 = x_, y0 = y_;
  MoveTo(r.left, r.top);
  LineTo(r.right - 1, r.top);
  LineTo(r.right - 1, r.bottom - 1);
  LineTo(r.left, r.bottom - 1);
  LineTo(r.left, r.top);
  MoveTo(x0, y0);
}

// Bresenham, both ends drawn.
void MonoCanvas::LineTo(int x1, int y1) {
  int x = x_, y = y_;
  const int dx = std::abs(x1 - x), sx = x < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y), sy = y < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Plot(x, y, pen_white_);
    if (x == x1 && y == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
  x_ = x1;
  y_ = y1;
}

TextSize MonoCanvas::TextExtent(std::string_view text) {
  return {static_cast<int>(text.size()) * std::max(1, font_.pixel_height / 2), font_.pixel_height};
}

void MonoCanvas::SetClip(const Rect& r) {
  // Cut to the canvas, because Plot indexes the array with no other bounds check.
  clip_ = {std::max(0, r.left), std::max(0, r.top), std::min(width_, r.right),
           std::min(height_, r.bottom)};
}

void MonoCanvas::ClearClip() {
  clip_ = {0, 0, width_, height_};
}

bool MonoCanvas::CopyToBitmap(const Rect& r, Bitmap& out) {
  out = {r.width(), r.height(), {}};
  if (r.width() <= 0 || r.height() <= 0) return false;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) out.pixels.push_back(White(x, y) ? 0xFFFFFFu : 0u);
  return true;
}

}  // namespace corv::view
