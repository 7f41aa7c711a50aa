/*
 * Runs a print document on a Qt paged device and reads picture files into bitmaps. StartDocument
 * opens a canvas on the device, drawing calls reach it through canvas(), and EndDocument or
 * AbortDocument closes it before calling the matching Finish function. The device is held by
 * reference and must outlive this object.
 */
#include "ui/canvas/QtPrintDevice.h"

#include <QImageReader>

namespace corv::ui {

QtPrintDevice::QtPrintDevice(QPagedPaintDevice& device, std::string name, int colors, Finish finish)
    : device_(device), name_(std::move(name)), colors_(colors), finish_(std::move(finish)) {}

QtPrintDevice::~QtPrintDevice() {
  // A document never ended is thrown away, not left half written.
  if (open_) AbortDocument();
}

QtCanvas& QtPrintDevice::canvas() {
  if (canvas_) return *canvas_;
  if (!scratch_canvas_) {
    scratch_ = QImage(8, 8, QImage::Format_RGB32);
    // Qt wants dots per metre, and an inch is 0.0254 m: 300 dpi gives 11811.
    scratch_.setDotsPerMeterX(static_cast<int>(device_.logicalDpiX() / 0.0254));
    scratch_.setDotsPerMeterY(static_cast<int>(device_.logicalDpiY() / 0.0254));
    scratch_canvas_ = std::make_unique<QtCanvas>(scratch_);
  }
  return *scratch_canvas_;
}

view::DeviceCaps QtPrintDevice::Caps() const {
  view::DeviceCaps caps;
  caps.width = device_.width();
  caps.height = device_.height();
  caps.width_mm = device_.widthMM();
  caps.height_mm = device_.heightMM();
  caps.dpi_x = device_.logicalDpiX();
  caps.dpi_y = device_.logicalDpiY();
  caps.colors = colors_;
  caps.bitmaps = true;
  return caps;
}

bool QtPrintDevice::StartDocument(std::string_view) {
  if (open_) return false;
  // This is a fresh canvas: fonts, pens and colours set earlier went to the scratch canvas and
  // must be set again.
  canvas_ = std::make_unique<QtCanvas>(device_, device_.logicalDpiY());
  open_ = true;
  pages_ = 0;
  return true;
}

bool QtPrintDevice::StartPage() {
  if (!open_) return false;
  // The first page is there when the painting begins; every later one is asked for.
  if (pages_++ > 0 && !device_.newPage()) return false;
  return true;
}

bool QtPrintDevice::EndPage() {
  return open_;
}

bool QtPrintDevice::EndDocument() {
  if (!open_) return false;
  // Cleared before the commit, so a commit that fails is not followed by an abort from the
  // destructor.
  open_ = false;
  // The painter has to finish with the device before commit makes the document final.
  canvas_->End();
  canvas_.reset();
  // Without a commit function the document counts as finished well.
  return !finish_.commit || finish_.commit();
}

void QtPrintDevice::AbortDocument() {
  if (!open_) return;
  open_ = false;
  if (canvas_) canvas_->End();
  canvas_.reset();
  if (finish_.abort) finish_.abort();
}

void QtPrintDevice::SetPenStyle(int width, view::PenStyle style) {
  canvas().SetPenStyle(width, style == view::PenStyle::Dash);
}

void QtPrintDevice::SetOrigin(int x, int y) {
  // The origin replaces the last one and affects later calls only: with (100, 50), MoveTo(10, 20)
  // reaches the canvas as (110, 70).
  ox_ = x;
  oy_ = y;
}

void QtPrintDevice::DrawBitmap(const view::Rect& dest, const view::Bitmap& bitmap) {
  if (bitmap.width <= 0 || bitmap.height <= 0 ||
      bitmap.pixels.size() < static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height))
    return;
  QImage image(bitmap.width, bitmap.height, QImage::Format_RGB32);
  for (int y = 0; y < bitmap.height; ++y) {
    // Bitmap pixels carry no alpha, while Format_RGB32 expects the top byte to be 0xFF.
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < bitmap.width; ++x)
      line[x] =
          0xFF000000u | bitmap.pixels[static_cast<size_t>(y) * static_cast<size_t>(bitmap.width) +
                                      static_cast<size_t>(x)];
  }
  canvas().DrawImage(Moved(dest), image);
}

bool LoadImageFile(const std::string& path, view::Bitmap& out) {
  constexpr int kLargest = 10000;
  QImageReader reader(QString::fromStdString(path));
  reader.setDecideFormatFromContent(true);
  // The size is asked for before read() decodes the pixels, so a picture reporting a side above
  // 10000 is refused early.
  const QSize size = reader.size();
  if (!reader.canRead() || size.width() > kLargest || size.height() > kLargest) return false;
  const QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
  // A failed read gives a null image, which stays null through the conversion, so one check covers
  // both.
  if (image.isNull()) return false;
  out = {image.width(), image.height(), {}};
  out.pixels.reserve(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) out.pixels.push_back(line[x] & 0xFFFFFFu);
  }
  return true;
}

}  // namespace corv::ui
