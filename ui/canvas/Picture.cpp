/*
 * Renders a chromatogram view off screen through the same canvas class the print code uses, then
 * cuts one channel's plot area out of the image. The crop reads its rectangle from the view, so
 * that view must still be laid out for the image it is applied to.
 */
#include "ui/canvas/Picture.h"

#include <QImageWriter>
#include <array>

#include "ui/canvas/QtCanvas.h"

namespace corv::ui {

QImage PlotAreaOf(const QImage& view_image, view::ChromatogramView& view, int channel) {
  const view::Rect r = view.PlotRect(channel);
  // QImage::copy fills pixels outside the image with zero, so the area is cut to the image first.
  const QRect area = QRect(r.left, r.top, r.width(), r.height()).intersected(view_image.rect());
  if (area.isEmpty()) return {};
  return view_image.copy(area);
}

QImage RenderView(view::ChromatogramView& view, int width, int height) {
  // A size of 0 becomes 1, since a null image cannot be painted on.
  QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  image.fill(Qt::white);
  QtCanvas canvas(image);
  view.MeasureLayoutUnits(canvas);
  view.RelayoutView(image.width(), image.height());
  view.PaintView(canvas);
  return image;
}

bool SaveChannelPicture(const view::ViewSources& sources, int channel, int width, int height,
                        const std::string& path) {
  ChannelTable& channels = *sources.channels;
  std::array<int32_t, kChannelCount> flags{};
  for (int k = 0; k < kChannelCount; ++k) {
    // The channel table is shared with the caller, so each flag is kept to be put back after
    // drawing.
    flags[static_cast<size_t>(k)] = channels[k].display;
    channels[k].display = k == channel;
  }
  view::ChromatogramView alone(sources);
  const QImage whole = RenderView(alone, width, height);
  for (int k = 0; k < kChannelCount; ++k) channels[k].display = flags[static_cast<size_t>(k)];
  return SaveJpeg(PlotAreaOf(whole, alone, channel), path);
}

bool SaveJpeg(const QImage& image, const std::string& path) {
  if (image.isNull()) return false;
  QImageWriter writer(QString::fromStdString(path), "jpeg");
  return writer.write(image);
}

}  // namespace corv::ui
