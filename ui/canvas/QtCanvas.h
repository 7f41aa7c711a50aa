#pragma once
// The view's canvas on a QImage through QPainter. Exclusive-or drawing uses
// the raster operation that gives the same visible result, which needs a
// raster surface: the window paints into an image and shows that.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include "view/Canvas.h"

namespace corv::ui {

class QtCanvas : public view::Canvas {
 public:
  // Paints on `image` (32-bit RGB) until the canvas is destroyed.
  explicit QtCanvas(QImage& image);
  // Paints on any device (a PDF, a printer) of `dpi` dots per inch; such a
  // canvas cannot copy what it drew.
  QtCanvas(QPaintDevice& device, int dpi);
  ~QtCanvas() override;

  void FillRect(const view::Rect& r, view::Color brush) override;
  void Rectangle(const view::Rect& r, view::Color brush) override;
  void SetPen(view::Color pen) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Ellipse(const view::Rect& r) override;
  void Text(int x, int y, std::string_view text) override;
  void TextInRect(const view::Rect& r, std::string_view text, view::TextAlign align) override;
  view::TextSize TextExtent(std::string_view text) override;
  view::TextMetrics Metrics() override;
  void SetFont(const view::Font& font) override;
  view::Font CurrentFont() const override { return font_; }
  void SetTextColor(view::Color c) override { text_ = c; }
  void SetXor(bool on) override;
  void SetClip(const view::Rect& r) override;
  void ClearClip() override;
  bool CopyToBitmap(const view::Rect& r, view::Bitmap& out) override;
  int DotsPerInch() const override { return dpi_; }

  // Width in device units and style of the pen; SetPen keeps them.
  void SetPenStyle(int width, bool dashed);
  // Draws `bitmap` stretched into `dest`.
  void DrawImage(const view::Rect& dest, const QImage& image);
  // Draws what is still pending and ends the painting.
  void End();

 private:
  void ApplyPen();
  QImage* image_ = nullptr;
  int dpi_ = 96;
  int pen_width_ = 0;
  bool dashed_ = false;
  QPainter painter_;
  view::Font font_;
  view::Color pen_, text_;
  // Joined lines in one pen are drawn as one polyline: a trace or a baseline
  // is thousands of short lines, and one call draws them far faster.
  void Flush();
  QPolygon pending_;

  int x_ = 0, y_ = 0;
  bool pen_set_ = false;
  bool xor_ = false;
};

QColor ToQColor(view::Color c);
QRect ToQRect(const view::Rect& r);

}  // namespace corv::ui
