#pragma once
// A view over six plain channels and default display settings: 8-pixel
// characters, 16-pixel lines, a 600-pixel plot (client 704 x 400).

#include <gtest/gtest.h>

#include "method/OverallSettings.h"
#include "view/ChromatogramView.h"
#include "view/RecordingCanvas.h"

namespace corv::view::test {

class ViewFixture : public ::testing::Test {
 protected:
  ViewFixture() {
    for (int k = 0; k < kChannelCount; ++k) InitializeChannel(channels[k], k);
    channels[0].rate_hz = 10;
    channels[0].display = 1;
    overall.display_start = 0;
    overall.display_end = 10000;
    sources.channels = &channels;
    sources.overall = &overall;
  }

  ChromatogramView& View() {
    if (!view) {
      view = std::make_unique<ChromatogramView>(sources);
      view->SetLayoutUnits(8, 16);
    }
    view->RelayoutView(704, 400);
    return *view;
  }

  // Gives channel `k` `count` samples of value `value`.
  void Fill(int k, int count, Sample value) {
    Channel& c = channels[k];
    c.samples.assign(static_cast<size_t>(count), value);
    c.capacity = c.sample_count = count;
  }

  // The ends of the lines drawn in `pen`.
  std::vector<std::pair<int, int>> LineEnds(const RecordingCanvas& canvas, Rgb pen) const {
    std::vector<std::pair<int, int>> ends;
    const std::string colour = " " + Hex({pen.red, pen.green, pen.blue});
    for (const std::string& op : canvas.With("line ")) {
      if (op.size() < colour.size() || op.compare(op.size() - colour.size(), colour.size(), colour))
        continue;
      int x0, y0, x1, y1;
      if (std::sscanf(op.c_str(), "line %d,%d %d,%d", &x0, &y0, &x1, &y1) == 4)
        ends.emplace_back(x1, y1);
    }
    return ends;
  }

  ChannelTable channels;
  OverallSettings overall;
  ViewSources sources;
  std::unique_ptr<ChromatogramView> view;
};

}  // namespace corv::view::test
