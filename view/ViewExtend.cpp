// The trace growing on every acquisition tick, and the thumbnail.

#include <algorithm>

#include "core/FileIO.h"
#include "method/OverallSettings.h"
#include "view/ChromatogramView.h"
#include "view/MonoCanvas.h"

namespace corv::view {

bool ChromatogramView::ExtendTraces(Canvas& canvas) {
  ChannelTable& channels = *src_.channels;
  bool kept = true;
  for (int k = 0; k < kChannelCount; ++k) {
    const Channel& c = channels[k];
    PanelGeometry& p = geo_[static_cast<size_t>(k)];
    if (!c.display || c.datalogger || p.height <= 0) continue;
    if ((p.last_drawn_sample >= c.sample_count && p.last_drawn_sample > 0) ||
        (p.painted_running >= 0 && p.painted_running != c.running)) {
      kept = false;  // a new run, or the end of one: a full repaint draws it
      continue;
    }
    // Points grow with a run; otherwise a changed count means the channel was
    // integrated afresh (post-run, a refresh) and every mark may have moved.
    const size_t points = c.ipoints.size();
    if (points != p.drawn_points && (!c.running || points < p.drawn_points)) {
      kept = false;
      continue;
    }
    if (p.last_drawn_sample >= c.sample_count - 1) continue;
    const int64_t from = std::max<int64_t>({0, p.first_sample, p.last_drawn_sample - 1});
    DrawTrace(canvas, k, c, 0, true, from);
  }
  return kept;
}

std::array<uint8_t, 1024> ChromatogramView::RenderThumbnail(int k) {
  MonoCanvas canvas(128, 64);
  canvas.FillRect({0, 0, 128, 64}, {255, 255, 255});
  const int saved_left = plot_left_, saved_right = plot_right_, saved_width = plot_width_;
  const PanelGeometry saved = geo_[static_cast<size_t>(k)];
  plot_left_ = 0;
  plot_right_ = plot_width_ = 128;
  PanelGeometry& p = geo_[static_cast<size_t>(k)];
  p.top = 0;
  p.bottom = p.height = 64;
  ApplyWindowToGeometry(k, 0);
  thumbnail_ = true;
  DrawTrace(canvas, k, (*src_.channels)[k], 0, false);
  thumbnail_ = false;
  geo_[static_cast<size_t>(k)] = saved;
  plot_left_ = saved_left;
  plot_right_ = saved_right;
  plot_width_ = saved_width;
  std::array<uint8_t, 1024> out{};
  const std::vector<uint8_t> bits = canvas.Bits();
  std::copy(bits.begin(), bits.end(), out.begin());
  return out;
}

bool ChromatogramView::WriteThumbnail(int k, const std::string& path) {
  const std::array<uint8_t, 1024> bits = RenderThumbnail(k);
  // Like every file the system writes: in place whole or not at all.
  OutputFile file;
  if (!file.Open(path, "wb")) return false;
  return file.WriteRaw(bits.data(), bits.size()) && file.Commit();
}

}  // namespace corv::view
