// A real HPLC run (hplc-py's sample, 2 Hz, 40 min, GPL-3.0; see the README
// beside it) drawn whole: the tallest column reaches the run's largest
// sample, every line stays in the plot, and each of the six peaks gets its
// circle.

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "integration/Reintegrate.h"
#include "tests/support/RealData.h"
#include "tests/support/TempDir.h"
#include "tests/view/ViewFixture.h"

namespace corv::view::test {
namespace {

TEST_F(ViewFixture, ARealRunDrawnWhole) {
  CORV_SKIP_WITHOUT_REAL_DATA();
  Channel& c = channels[0];
  c.samples = corv::test::ReadTextExport(corv::test::RealDataDir() + "/hplcpy_sample.txt");
  ASSERT_EQ(c.samples.size(), 4801u);
  c.rate_hz = 2;
  c.integrate = 1;
  c.capacity = c.sample_count = 4801;
  IntegrationContext integration;
  ASSERT_TRUE(Reintegrate(channels, 0, integration));
  sources.integration = &integration;
  const auto [lo, hi] = std::minmax_element(c.samples.begin(), c.samples.end());
  c.display_min = *lo / 1000.0 - 1;
  c.display_max = *hi / 1000.0 + 1;
  overall.display_end = 40000;
  overall.chrom_line_color = {0, 128, 0};
  ChromatogramView& v = View();
  RecordingCanvas canvas;
  v.PaintView(canvas);
  const auto ends = LineEnds(canvas, overall.chrom_line_color);
  ASSERT_FALSE(ends.empty());
  int top = v.geometry(0).bottom;
  for (const auto& [x, y] : ends) {
    EXPECT_GE(x, v.plot_left());
    EXPECT_LT(x, v.plot_right());
    EXPECT_GE(y, v.geometry(0).top);
    EXPECT_LE(y, v.geometry(0).bottom);
    top = std::min(top, y);
  }
  EXPECT_EQ(top, v.ValueToY(0, *hi));
  EXPECT_EQ(canvas.With("ellipse ").size(), c.peak_results.size());
  EXPECT_EQ(c.peak_results.size(), 6u);
}

}  // namespace
}  // namespace corv::view::test
