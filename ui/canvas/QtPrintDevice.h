#pragma once
// A print device over any of Qt's paged devices (a PDF writer, a printer):
// the view's canvas drawing on it, pages started with newPage, and the
// device facts the report layout reads.

#include <QPagedPaintDevice>
#include <functional>
#include <memory>
#include <string>

#include "ui/canvas/QtCanvas.h"
#include "view/PrintDevice.h"

namespace corv::ui {

class QtPrintDevice : public view::PrintDevice {
 public:
  struct Finish {
    // After the painting ended well: makes the document final (a PDF is
    // renamed into place); false when it could not.
    std::function<bool()> commit;
    // Throws the document away (the printer's job, the half-written file).
    std::function<void()> abort;
  };
  QtPrintDevice(QPagedPaintDevice& device, std::string name, int colors, Finish finish);
  ~QtPrintDevice() override;

  view::DeviceCaps Caps() const override;
  std::string Name() const override { return name_; }
  bool StartDocument(std::string_view title) override;
  bool StartPage() override;
  bool EndPage() override;
  bool EndDocument() override;
  void AbortDocument() override;
  void SetPenStyle(int width, view::PenStyle style) override;
  void SetOrigin(int x, int y) override;
  void DrawBitmap(const view::Rect& dest, const view::Bitmap& bitmap) override;

  void FillRect(const view::Rect& r, view::Color brush) override { canvas().FillRect(r, brush); }
  void Rectangle(const view::Rect& r, view::Color brush) override { canvas().Rectangle(r, brush); }
  void SetPen(view::Color pen) override { canvas().SetPen(pen); }
  void MoveTo(int x, int y) override { canvas().MoveTo(x + ox_, y + oy_); }
  void LineTo(int x, int y) override { canvas().LineTo(x + ox_, y + oy_); }
  void Ellipse(const view::Rect& r) override { canvas().Ellipse(Moved(r)); }
  void Text(int x, int y, std::string_view text) override { canvas().Text(x + ox_, y + oy_, text); }
  void TextInRect(const view::Rect& r, std::string_view text, view::TextAlign align) override {
    canvas().TextInRect(Moved(r), text, align);
  }
  view::TextSize TextExtent(std::string_view text) override { return canvas().TextExtent(text); }
  view::TextMetrics Metrics() override { return canvas().Metrics(); }
  void SetFont(const view::Font& font) override { canvas().SetFont(font); }
  view::Font CurrentFont() const override {
    return canvas_ ? canvas_->CurrentFont() : view::Font{};
  }
  void SetTextColor(view::Color c) override { canvas().SetTextColor(c); }
  void SetXor(bool) override {}  // paper has no exclusive-or
  void SetClip(const view::Rect& r) override { canvas().SetClip(Moved(r)); }
  void ClearClip() override { canvas().ClearClip(); }
  bool CopyToBitmap(const view::Rect&, view::Bitmap&) override { return false; }
  int DotsPerInch() const override { return device_.logicalDpiY(); }

 private:
  // Before the document starts the canvas measures on a scratch image.
  QtCanvas& canvas();
  view::Rect Moved(const view::Rect& r) const {
    return {r.left + ox_, r.top + oy_, r.right + ox_, r.bottom + oy_};
  }

  QPagedPaintDevice& device_;
  std::string name_;
  int colors_;
  Finish finish_;
  std::unique_ptr<QtCanvas> canvas_;
  QImage scratch_;
  std::unique_ptr<QtCanvas> scratch_canvas_;
  int ox_ = 0, oy_ = 0;
  int pages_ = 0;
  bool open_ = false;
};

// Reads a picture file (any format Qt reads, by its content); false for a
// file that is not a picture or is larger than 10000 pixels a side.
bool LoadImageFile(const std::string& path, view::Bitmap& out);

}  // namespace corv::ui
