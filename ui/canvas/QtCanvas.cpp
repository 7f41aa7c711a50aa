/*
 * Turns the view's drawing calls into QPainter calls on an image or a paged device. Outside
 * exclusive-or mode LineTo only queues points; Flush sends them out as one polyline when the
 * position jumps, when pen, font, clip or drawing mode changes, or before another shape or text is
 * drawn. A new operation that paints or changes painter state must therefore flush first, or the
 * queued lines come out late and in the wrong style.
 */
#include "ui/canvas/QtCanvas.h"

#include <QFontMetrics>

namespace corv::ui {

QColor ToQColor(view::Color c) {
  return QColor(c.red, c.green, c.blue);
}

QRect ToQRect(const view::Rect& r) {
  return QRect(r.left, r.top, r.width(), r.height());
}

QtCanvas::QtCanvas(QImage& image) : image_(&image), painter_(&image) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  SetFont(font_);
}

// image_ stays null here, which is what makes CopyToBitmap return false.
QtCanvas::QtCanvas(QPaintDevice& device, int dpi) : dpi_(dpi), painter_(&device) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  SetFont(font_);
}

QtCanvas::~QtCanvas() {
  End();
}

// The active check lets a caller end the painting early and the destructor call this again. The
// flush comes first because an ended painter draws nothing.
void QtCanvas::End() {
  if (!painter_.isActive()) return;
  Flush();
  painter_.end();
}

void QtCanvas::SetPenStyle(int width, bool dashed) {
  if (width == pen_width_ && dashed == dashed_) return;
  Flush();
  pen_width_ = width;
  dashed_ = dashed;
  ApplyPen();
}

void QtCanvas::ApplyPen() {
  QPen p(ToQColor(pen_));
  // One device unit is the thinnest line a device draws: the cosmetic pen,
  // which a PDF viewer also keeps visible at every zoom.
  p.setWidth(pen_width_ <= 1 ? 0 : pen_width_);
  p.setStyle(dashed_ ? Qt::DashLine : Qt::SolidLine);
  painter_.setPen(p);
}

void QtCanvas::DrawImage(const view::Rect& dest, const QImage& image) {
  Flush();
  painter_.drawImage(ToQRect(dest), image);
}

// The current position is left alone, so a line continued after a pen change starts where the last
// one stopped.
void QtCanvas::Flush() {
  if (pending_.size() >= 2) painter_.drawPolyline(pending_);
  pending_.clear();
}

void QtCanvas::MoveTo(int x, int y) {
  // A move to the current position keeps the polyline going: LineTo(5, 5), MoveTo(5, 5), LineTo(9,
  // 5) stays one polyline.
  if (x != x_ || y != y_) Flush();
  x_ = x;
  y_ = y;
}

void QtCanvas::FillRect(const view::Rect& r, view::Color brush) {
  Flush();
  if (r.width() <= 0 || r.height() <= 0) return;
  painter_.fillRect(ToQRect(r), ToQColor(brush));
}

void QtCanvas::Rectangle(const view::Rect& r, view::Color brush) {
  Flush();
  if (r.width() <= 0 || r.height() <= 0) return;
  painter_.fillRect(ToQRect(r), ToQColor(brush));
  painter_.setBrush(Qt::NoBrush);
  // With a one-pixel pen drawRect covers one pixel more than the size it is given, hence the - 1:
  // left 10 and right 20 outline columns 10 to 19, inside the exclusive edge.
  painter_.drawRect(r.left, r.top, r.width() - 1, r.height() - 1);
}

void QtCanvas::SetPen(view::Color pen) {
  // The marks set their pens for every point: a pen that does not change
  // costs nothing.
  if (pen_set_ && pen == pen_) return;
  Flush();
  // pen_ starts out black, so without this flag a first black pen would pass for no change.
  pen_set_ = true;
  pen_ = pen;
  ApplyPen();
}

void QtCanvas::LineTo(int x, int y) {
  if (xor_) {
    // Each exclusive-or line is drawn at once, so that drawing it again
    // takes exactly its pixels away.
    if (x == x_ && y == y_)
      painter_.drawPoint(x, y);
    else
      painter_.drawLine(x_, y_, x, y);
  } else {
    // The polyline opens at the current position, so a single LineTo already queues the two points
    // Flush asks for.
    if (pending_.isEmpty()) pending_ << QPoint(x_, y_);
    pending_ << QPoint(x, y);
  }
  x_ = x;
  y_ = y;
}

void QtCanvas::Ellipse(const view::Rect& r) {
  Flush();
  painter_.setBrush(Qt::NoBrush);
  painter_.drawEllipse(r.left, r.top, r.width() - 1, r.height() - 1);
}

void QtCanvas::Text(int x, int y, std::string_view text) {
  Flush();
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // Text takes its colour from the painter's pen. The line pen must be put back afterwards,
  // because SetPen skips a colour equal to pen_ and later lines would keep the text colour.
  const QPen saved = painter_.pen();
  painter_.setPen(ToQColor(text_));
  // drawText places the baseline while callers give the top, so the ascent is added.
  const int ascent = painter_.fontMetrics().ascent();
  if (font_.rotated) {
    // Reading upwards from the start point, the glyphs' tops to the left.
    painter_.save();
    painter_.translate(x, y);
    // After this turn x runs up the surface and y runs to the right. With an ascent of 11, text at
    // (100, 200) has its baseline on column 111 and rises from row 200.
    painter_.rotate(-90);
    painter_.drawText(0, ascent, s);
    painter_.restore();
  } else {
    painter_.drawText(x, y + ascent, s);
  }
  painter_.setPen(saved);
}

void QtCanvas::TextInRect(const view::Rect& r, std::string_view text, view::TextAlign align) {
  Flush();
  if (r.width() <= 0 || r.height() <= 0) return;
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const Qt::Alignment h = align == view::TextAlign::Left    ? Qt::AlignLeft
                          : align == view::TextAlign::Right ? Qt::AlignRight
                                                            : Qt::AlignHCenter;
  const QPen saved = painter_.pen();
  painter_.save();
  // A clip set by the caller is narrowed, not replaced, and restore brings it back.
  painter_.setClipRect(ToQRect(r), painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  painter_.setPen(ToQColor(text_));
  painter_.drawText(ToQRect(r), static_cast<int>(h | Qt::AlignVCenter | Qt::TextSingleLine), s);
  painter_.restore();
  painter_.setPen(saved);
}

view::TextSize QtCanvas::TextExtent(std::string_view text) {
  const QFontMetrics m = painter_.fontMetrics();
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return {m.horizontalAdvance(s), m.height()};
}

view::TextMetrics QtCanvas::Metrics() {
  const QFontMetrics m = painter_.fontMetrics();
  return {m.height(), std::max(0, m.leading())};
}

void QtCanvas::SetFont(const view::Font& font) {
  Flush();
  font_ = font;
  QFont f(QString::fromStdString(font.face));
  f.setPixelSize(std::max(1, font.pixel_height));
  f.setStyleHint(QFont::SansSerif);
  // Weight 0 keeps Qt's normal weight; others are held to 100..900, so 50 becomes 100. Rotation is
  // not part of the QFont: Text reads it from font_, and TextExtent measures the text unrotated.
  if (font.weight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 100, 900)));
  f.setItalic(font.italic);
  painter_.setFont(f);
}

void QtCanvas::SetXor(bool on) {
  Flush();
  xor_ = on;
  // Applying the same colour twice restores the pixel: 0x0000FF on white 0xFFFFFF gives 0xFFFF00,
  // then 0xFFFFFF again.
  painter_.setCompositionMode(on ? QPainter::RasterOp_SourceXorDestination
                                 : QPainter::CompositionMode_SourceOver);
}

void QtCanvas::SetClip(const view::Rect& r) {
  Flush();
  painter_.setClipRect(ToQRect(r));
}

void QtCanvas::ClearClip() {
  Flush();
  painter_.setClipping(false);
}

bool QtCanvas::CopyToBitmap(const view::Rect& r, view::Bitmap& out) {
  Flush();
  if (!image_) return false;
  // The copy can be smaller than asked: columns 90 to 110 of an image 100 wide give a bitmap 10
  // wide. When nothing overlaps, `out` is left untouched.
  const QRect area = ToQRect(r).intersected(image_->rect());
  if (area.isEmpty()) return false;
  const QImage part = image_->copy(area).convertToFormat(QImage::Format_RGB32);
  out = {part.width(), part.height(), {}};
  out.pixels.reserve(static_cast<size_t>(part.width()) * static_cast<size_t>(part.height()));
  for (int y = 0; y < part.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(part.constScanLine(y));
    for (int x = 0; x < part.width(); ++x) out.pixels.push_back(line[x] & 0xFFFFFFu);
  }
  return true;
}

}  // namespace corv::ui
