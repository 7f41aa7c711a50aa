/*
 * Paints one channel as a title line above a plot of its samples. It keeps no copy of the data:
 * each paint reads the colours and the channel record from the station, so a repaint is enough to
 * show new samples.
 */
#include "ui/ChannelPanel.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "core/Messages.h"
#include "station/Station.h"
#include "ui/UiTexts.h"

namespace corv::ui {

namespace {
QColor C(Rgb c) {
  return QColor(c.red, c.green, c.blue);
}
}  // namespace

ChannelPanel::ChannelPanel(Station& station, int channel, QWidget* parent)
    : QWidget(parent), station_(station), channel_(channel) {
  setMinimumHeight(80);
  // Qt then does not clear the background first, so paintEvent has to fill the whole widget
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChannelPanel::paintEvent(QPaintEvent*) {
  const OverallSettings& o = station_.method().overall;
  const Channel& c = station_.channels()[channel_];
  QPainter p(this);
  p.fillRect(rect(), C(o.background_color));
  const QFontMetrics fm(font());
  const int header = fm.height() + 6;
  const QRect plot = rect().adjusted(8, header, -8, -8);
  p.fillRect(plot, C(o.graph_color));
  p.setPen(C(o.label_color));
  std::string state =
      Message(c.running ? text::kPanelRunning : text::kPanelIdle, {int64_t{c.sample_count}});
  if (!c.acquiring) state += "  (" + LookupString(text::kNoAcquisition) + ")";
  const QString title =
      QString::fromStdString(Message(text::kChannelPanel, {int64_t{channel_ + 1}}) + "  " +
                             c.data_file.str() + "  " + state);
  p.drawText(QRect(8, 2, width() - 16, header - 2), Qt::AlignLeft | Qt::AlignVCenter, title);
  // The recorded count is capped at the samples really held, which keeps the reads below in
  // bounds.
  const int count = std::min<int>(c.sample_count, static_cast<int>(c.samples.size()));
  if (count < 2 || plot.width() < 2) return;
  const auto [lo, hi] = std::minmax_element(c.samples.begin(), c.samples.begin() + count);
  // At least 1, so a flat trace does not divide by zero.
  const double span = std::max<double>(1.0, static_cast<double>(*hi) - *lo);
  // The whole run length across, so the trace grows from the left.
  const int across = std::max(count, static_cast<int>(c.capacity));
  QPainterPath path;
  // Thins long traces: 10000 samples on 500 pixels give a step of 10, hence 1000 points. The
  // vertical scale still comes from all the samples counted.
  const int step = std::max(1, count / (plot.width() * 2));
  for (int i = 0; i < count; i += step) {
    const double x = plot.left() + plot.width() * static_cast<double>(i) / (across - 1);
    // Screen y grows downward, so the lowest sample lands 2 pixels above the bottom edge and the
    // highest just below the top.
    const double y =
        plot.bottom() - (plot.height() - 4) * (c.samples[static_cast<size_t>(i)] - *lo) / span - 2;
    if (i == 0)
      path.moveTo(x, y);
    else
      path.lineTo(x, y);
  }
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(C(o.chrom_line_color), 1.2));
  p.setClipRect(plot);
  p.drawPath(path);
}

}  // namespace corv::ui
