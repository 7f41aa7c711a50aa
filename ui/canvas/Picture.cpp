#include "ui/canvas/Picture.h"

#include <QImageWriter>

#include "ui/canvas/QtCanvas.h"

namespace corv::ui {

QImage PlotAreaOf(const QImage& view_image, view::ChromatogramView& view, int channel) {
  const view::Rect r = view.PlotRect(channel);
  const QRect area = QRect(r.left, r.top, r.width(), r.height()).intersected(view_image.rect());
  if (area.isEmpty()) return {};
  return view_image.copy(area);
}

QImage RenderView(view::ChromatogramView& view, int width, int height) {
  QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  image.fill(Qt::white);
  QtCanvas canvas(image);
  view.MeasureLayoutUnits(canvas);
  view.RelayoutView(image.width(), image.height());
  view.PaintView(canvas);
  return image;
}

bool SaveJpeg(const QImage& image, const std::string& path) {
  if (image.isNull()) return false;
  QImageWriter writer(QString::fromStdString(path), "jpeg");
  return writer.write(image);
}

}  // namespace corv::ui
