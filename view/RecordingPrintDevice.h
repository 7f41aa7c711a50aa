#pragma once
// A print device that remembers what was printed, one line per operation in
// page coordinates (the drawing origin applied): the canvas operations as
// RecordingCanvas writes them, and "startdoc Title", "startpage", "endpage",
// "enddoc", "abortdoc", "pen 3 dash", "bitmap 10,20 30,40". For tests and
// benchmarks; it can be told to refuse a document or fail a page.

#include <string>
#include <vector>

#include "view/PrintDevice.h"
#include "view/RecordingCanvas.h"

namespace corv::view {

class RecordingPrintDevice : public PrintDevice {
 public:
  // A page of `caps`, text measured as `char_width` x `line_height`.
  explicit RecordingPrintDevice(DeviceCaps caps, int char_width = 10, int line_height = 20);

  std::vector<std::string> ops;
  bool recording = true;
  bool refuse_document = false;
  int fail_start_page = 0;  // the n-th StartPage (from 1) fails; 0 never
  int fail_end_page = 0;    // likewise EndPage
  std::vector<std::string> With(const std::string& prefix) const;
  int pages_started() const { return pages_; }

  DeviceCaps Caps() const override { return caps_; }
  std::string Name() const override { return "recording"; }
  bool StartDocument(std::string_view title) override;
  bool StartPage() override;
  bool EndPage() override;
  bool EndDocument() override;
  void AbortDocument() override;
  void SetPenStyle(int width, PenStyle style) override;
  void SetOrigin(int x, int y) override;
  void DrawBitmap(const Rect& dest, const Bitmap& bitmap) override;

  void FillRect(const Rect& r, Color brush) override;
  void Rectangle(const Rect& r, Color brush) override;
  void SetPen(Color pen) override { canvas_.SetPen(pen); }
  void MoveTo(int x, int y) override { canvas_.MoveTo(x + ox_, y + oy_); }
  void LineTo(int x, int y) override;
  void Ellipse(const Rect& r) override;
  void Text(int x, int y, std::string_view text) override;
  void TextInRect(const Rect& r, std::string_view text, TextAlign align) override;
  TextSize TextExtent(std::string_view text) override { return canvas_.TextExtent(text); }
  TextMetrics Metrics() override { return canvas_.Metrics(); }
  void SetFont(const Font& font) override { canvas_.SetFont(font); }
  Font CurrentFont() const override { return canvas_.CurrentFont(); }
  void SetTextColor(Color c) override { canvas_.SetTextColor(c); }
  void SetXor(bool on) override { canvas_.SetXor(on); }
  void SetClip(const Rect& r) override;
  void ClearClip() override;
  bool CopyToBitmap(const Rect&, Bitmap&) override { return false; }
  int DotsPerInch() const override { return caps_.dpi_y; }

 private:
  Rect Moved(const Rect& r) const {
    return {r.left + ox_, r.top + oy_, r.right + ox_, r.bottom + oy_};
  }
  void Add(std::string op);
  void Sync();

  DeviceCaps caps_;
  RecordingCanvas canvas_;
  int ox_ = 0, oy_ = 0;
  int pages_ = 0, ended_ = 0;
};

}  // namespace corv::view
