#include "ui/canvas/Picture.h"

#include <QImageWriter>
#include <algorithm>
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

namespace {

// The plot area of `channel` drawn with the other channels hidden, in a view
// whose size `view_size` chooses from the view laid out (but not painted).
template <typename ViewSize>
QImage ChannelAlone(const view::ViewSources& sources, int channel, ViewSize view_size) {
  ChannelTable& channels = *sources.channels;
  std::array<int32_t, kChannelCount> flags{};
  for (int k = 0; k < kChannelCount; ++k) {
    flags[static_cast<size_t>(k)] = channels[k].display;
    channels[k].display = k == channel;
  }
  view::ChromatogramView alone(sources);
  const QSize size = view_size(alone);
  const QImage whole = RenderView(alone, size.width(), size.height());
  for (int k = 0; k < kChannelCount; ++k) channels[k].display = flags[static_cast<size_t>(k)];
  return PlotAreaOf(whole, alone, channel);
}

// The view size whose plot area for `channel` is `width` x `height`. The
// margins do not depend on the size, so one layout measures them; a second
// checks, and a layout that still differs is corrected once more.
QSize ViewSizeForPlot(view::ChromatogramView& view, int channel, int width, int height) {
  QImage probe(1, 1, QImage::Format_RGB32);
  QtCanvas canvas(probe);
  view.MeasureLayoutUnits(canvas);
  QSize size(width, height);
  for (int pass = 0; pass < 3; ++pass) {
    view.RelayoutView(size.width(), size.height());
    const view::Rect r = view.PlotRect(channel);
    const int dw = width - r.width(), dh = height - r.height();
    if (dw == 0 && dh == 0) break;
    size = QSize(std::max(1, size.width() + dw), std::max(1, size.height() + dh));
  }
  return size;
}

}  // namespace

bool SaveChannelPicture(const view::ViewSources& sources, int channel, int width, int height,
                        const std::string& path) {
  return SaveJpeg(
      ChannelAlone(sources, channel, [&](view::ChromatogramView&) { return QSize(width, height); }),
      path);
}

bool SaveChannelPictureOfSize(const view::ViewSources& sources, int channel, int width, int height,
                              const std::string& path) {
  QImage picture = ChannelAlone(sources, channel, [&](view::ChromatogramView& view) {
    return ViewSizeForPlot(view, channel, width, height);
  });
  // A layout that cannot reach the size (a plot clipped to its view) is
  // scaled to it, so the picture is always the size asked for.
  if (!picture.isNull() && picture.size() != QSize(width, height))
    picture = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return SaveJpeg(picture, path);
}

bool SaveJpeg(const QImage& image, const std::string& path) {
  if (image.isNull()) return false;
  QImageWriter writer(QString::fromStdString(path), "jpeg");
  return writer.write(image);
}

}  // namespace corv::ui
