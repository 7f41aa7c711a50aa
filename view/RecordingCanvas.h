#pragma once
// A canvas that only remembers what was drawn, one line of text per
// operation ("line 10,20 30,40 #000000"), for tests and benchmarks.

#include <string>
#include <vector>

#include "view/Canvas.h"

namespace corv::view {

class RecordingCanvas : public Canvas {
 public:
  // Text is measured as `char_width` pixels a character, `line_height` high.
  explicit RecordingCanvas(int char_width = 7, int line_height = 15)
      : cw_(char_width), lh_(line_height) {}

  std::vector<std::string> ops;
  bool recording = true;  // off: only the state is kept (benchmarks)

  // The operations that begin with `prefix`.
  std::vector<std::string> With(const std::string& prefix) const;

  void FillRect(const Rect& r, Color brush) override;
  void Rectangle(const Rect& r, Color brush) override;
  void SetPen(Color pen) override { pen_ = pen; }
  void MoveTo(int x, int y) override { x_ = x, y_ = y; }
  void LineTo(int x, int y) override;
  void Ellipse(const Rect& r) override;
  void Text(int x, int y, std::string_view text) override;
  void TextInRect(const Rect& r, std::string_view text, TextAlign align) override;
  TextSize TextExtent(std::string_view text) override;
  TextMetrics Metrics() override { return {lh_, 0}; }
  void SetFont(const Font& font) override { font_ = font; }
  Font CurrentFont() const override { return font_; }
  void SetTextColor(Color c) override { text_ = c; }
  void SetXor(bool on) override { xor_ = on; }
  void SetClip(const Rect& r) override;
  void ClearClip() override;
  bool CopyToBitmap(const Rect&, Bitmap&) override { return false; }

 private:
  void Add(std::string op);
  int cw_, lh_;
  Color pen_, text_;
  Font font_;
  bool xor_ = false;
  int x_ = 0, y_ = 0;
};

std::string Hex(Color c);

}  // namespace corv::view
