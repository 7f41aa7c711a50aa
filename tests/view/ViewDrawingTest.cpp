/*
 * Checks what ChromatogramView draws by painting into a RecordingCanvas, which keeps drawing calls
 * as text, and searching that text for coordinates, colours and labels. Tests prepare channels and
 * settings, then call View(), which builds the view once but lays it out at 704 x 400 on every
 * call. With channel 0 alone on display, the plot then spans x 96 to 695 and y 40 to 352, the
 * source of most expected numbers. At 10 Hz over a 10-minute window, ten samples share one pixel
 * column.
 */
#include <algorithm>

#include "tests/view/ViewFixture.h"

namespace corv::view::test {
namespace {

// LineEnds picks lines by the colour at the end of their text, so giving the trace this pen
// separates it from axes and marks.
constexpr Rgb kTrace{0, 128, 0};

TEST_F(ViewFixture, EachColumnShowsItsLargestSampleSoANarrowDipBetweenColumnsStaysHidden) {
  overall.chrom_line_color = kTrace;
  Fill(0, 6000, 1000);
  channels[0].samples[55] = -50000;  // inside the column of samples 51..60
  channels[0].samples[105] = 5000;   // inside the column of samples 101..110
  ChromatogramView& v = View();
  RecordingCanvas canvas;
  v.PaintView(canvas);
  const auto ends = LineEnds(canvas, kTrace);
  ASSERT_EQ(ends.size(), 599u);  // one line per column after the first
  // With limits of -10 to 100 mV, the value 1000 lies 11000 of 110000 units above the bottom,
  // which is 31 of 312 pixels: 352 - 31 = 321.
  EXPECT_EQ(v.ValueToY(0, 1000), 321);
  EXPECT_NE(std::find(ends.begin(), ends.end(), std::pair{107, v.ValueToY(0, 5000)}), ends.end());
  // y grows downwards, so a column that followed the dip to -50000 would end below 321 and fail
  // here.
  for (const auto& [x, y] : ends) EXPECT_LE(y, 321) << "column " << x;
}

TEST_F(ViewFixture, MappingsStayInsideThePlotAndNeverDivideByZero) {
  ChromatogramView& v = View();
  // The geometry is overwritten by hand after the layout, giving one sample per pixel (600 over
  // 600) and ten value units per pixel (3120 over 312). Calling View() again would lay the panel
  // out anew, so the test keeps using the reference it has.
  PanelGeometry& p = v.geometry(0);
  p.first_sample = 100;
  p.last_sample = 700;
  p.sample_span = 600;
  p.min_value = 0;
  p.max_value = 3120;
  p.value_range = 3120;
  EXPECT_EQ(v.SampleToPixel(0, 100), 96);
  EXPECT_EQ(v.SampleToPixel(0, 400), 396);
  EXPECT_EQ(v.SampleToPixel(0, 5000), 695);  // clamped to plot_right - 1
  EXPECT_EQ(v.SampleToPixel(0, -5000), 96);
  EXPECT_EQ(v.PixelToSample(0, 0), 100);  // left of the plot: the window's first sample
  EXPECT_EQ(v.PixelToSample(0, 396), 400);
  EXPECT_EQ(v.PixelToSample(0, 900), 700);
  EXPECT_EQ(v.ValueToY(0, 1560), 352 - 156);
  EXPECT_EQ(v.ValueToY(0, 99999), 40);
  EXPECT_EQ(v.ValueToY(0, -5), 352);
  EXPECT_EQ(v.YToValue(0, 352 - 156), 1560);
  EXPECT_EQ(v.YToValue(0, 0), 3120);
  // An empty span or range must not reach a division: the x mapping falls back to the plot's left
  // edge and the y mapping to its top.
  p.sample_span = 0;
  p.value_range = 0;
  EXPECT_EQ(v.SampleToPixel(0, 400), 96);
  EXPECT_EQ(v.ValueToY(0, 5), 40);
}

TEST_F(ViewFixture, MinuteTicksRunFromOneTo24WithTallerTicksAtTensForA25MinuteWindow) {
  // A colour set for the labels alone lets the loop below recognise the ticks among the other
  // recorded lines.
  overall.label_color = {1, 2, 3};
  overall.display_end = 25000;
  Fill(0, 15000, 0);
  ChromatogramView& v = View();
  RecordingCanvas canvas;
  v.PaintView(canvas);
  std::vector<std::pair<int, int>> ticks;  // x, height
  for (const std::string& op : canvas.With("line ")) {
    int x0, y0, x1, y1;
    // A tick is a vertical line that rises from the plot's bottom at 352 in the label colour; its
    // height is y0 - y1.
    if (std::sscanf(op.c_str(), "line %d,%d %d,%d", &x0, &y0, &x1, &y1) == 4 && x0 == x1 &&
        y0 == 352 && y1 < y0 && op.find(Hex({1, 2, 3})) != std::string::npos)
      ticks.emplace_back(x0, y0 - y1);
  }
  // The window's edges, minutes 0 and 25, get no tick. Minutes are 24 pixels apart, so minute 10
  // stands at 96 + 240 = 336 and is 6 pixels high.
  ASSERT_EQ(ticks.size(), 24u);
  for (size_t i = 0; i < ticks.size(); ++i) {
    const int minute = static_cast<int>(i) + 1;
    EXPECT_EQ(ticks[i].first, 96 + minute * 600 / 25) << minute;
    EXPECT_EQ(ticks[i].second, minute % 10 == 0 ? 6 : 3) << minute;
  }
}

// Channel 1 with points start 0, drop 100, based 200 and peaks at 50 and
// 150 of component 3 "Ethane".
class MarksTest : public ViewFixture {
 protected:
  void SetUp() override {
    Channel& c = channels[0];
    Fill(0, 6000, 0);
    // A step signal: 40000 under the first peak, 20000 under the second and 0 from sample 200 on,
    // so each apex has its own height.
    for (int i = 0; i < 200; ++i) c.samples[static_cast<size_t>(i)] = i < 100 ? 40000 : 20000;
    c.integrate = 1;
    ComponentEntry row;
    row.number = 3;
    row.name = "Ethane";
    c.components.push_back(row);
    const auto point = [&](int32_t type, int32_t index, int32_t apex) {
      IntegrationPoint* p = c.ipoints.Create(index, c.samples[static_cast<size_t>(index)], type);
      p->baseline = 0;
      p->apex = apex;
    };
    // An apex is stored on the point that ends its peak: the drop at 100 carries apex 50 and the
    // last point carries 150, while the start has none.
    point(kBased, 0, 0);
    point(kDrop, 100, 50);
    point(kBased, 200, 150);
    for (int32_t apex : {50, 150}) {
      PeakRecord r;
      r.apex = apex;
      // Both records point at the channel's own table row, so the row is added before its address
      // is taken and no row may be added afterwards.
      r.component = &c.components.front();
      c.peak_results.Insert(r);
    }
    overall.label_by_number = 1;
    overall.label_by_name = 1;
    overall.peak_color = {200, 0, 0};
  }
};

TEST_F(MarksTest, BaselinesDropLinesCirclesAndNumberNameLabels) {
  ChromatogramView& v = View();
  RecordingCanvas canvas;
  v.PaintView(canvas);
  EXPECT_EQ(v.LabelText(channels[0], channels[0].components.front(), 50), "3 Ethane");
  // Value 0 is not the plot's bottom, since the lower limit is negative. The drop at sample 100
  // falls on x = 96 + 100 / 10 = 106.
  const int y0 = v.ValueToY(0, 0);
  // Baseline from the start to the drop, then the drop line with its tick.
  const auto base = LineEnds(canvas, overall.base_line_color);
  EXPECT_NE(std::find(base.begin(), base.end(), std::pair{106, y0}), base.end());
  EXPECT_NE(std::find(base.begin(), base.end(), std::pair{106, y0 + 3}), base.end());
  // A circle of radius 4 one pixel right of each apex.
  const int xa = v.SampleToPixel(0, 50) + 1, ya = v.ValueToY(0, 40000);
  const std::string circle = "ellipse " + std::to_string(xa - 4) + "," + std::to_string(ya - 4) +
                             " " + std::to_string(xa + 6) + "," + std::to_string(ya + 6);
  EXPECT_EQ(canvas.With(circle).size(), 1u);
  // The label stands above the apex: it fits below the panel's top.
  EXPECT_EQ(
      canvas.With("text " + std::to_string(xa - 4) + "," + std::to_string(ya - 16) + " 3 Ethane")
          .size(),
      1u);
}

// Copies merged from another channel follow the channel's own records in
// the list, whatever their apexes: the own peaks keep their circles and
// labels.
TEST_F(MarksTest, MergedCopiesAtTheEndOfTheListLeaveTheOwnPeaksMarked) {
  for (int32_t apex : {10, 5}) {
    PeakRecord copy;
    copy.apex = apex;
    copy.merged = 1;
    copy.source_channel = 1;
    // Appending directly leaves the apexes in the order 50, 150, 10, 5, so code that expects the
    // whole list to be sorted by apex would miss the channel's own peaks.
    channels[0].peak_results.records().push_back(copy);
  }
  ChromatogramView& v = View();
  RecordingCanvas canvas;
  v.PaintView(canvas);
  const int ya50 = v.ValueToY(0, 40000), ya150 = v.ValueToY(0, 20000);
  for (auto [apex, ya] : {std::pair{50, ya50}, std::pair{150, ya150}}) {
    const int xa = v.SampleToPixel(0, apex) + 1;
    const std::string circle = "ellipse " + std::to_string(xa - 4) + "," + std::to_string(ya - 4) +
                               " " + std::to_string(xa + 6) + "," + std::to_string(ya + 6);
    EXPECT_EQ(canvas.With(circle).size(), 1u) << apex;
  }
  // Exactly two circles in all: the copies at 10 and 5 must not be marked themselves.
  EXPECT_EQ(canvas.With("ellipse ").size(), 2u);
  const std::vector<std::string> texts = canvas.With("text ");
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [](const std::string& t) { return t.ends_with(" 3 Ethane"); }),
            2);
}

TEST_F(MarksTest, ALabelThatWouldCrossThePanelTopGoesBelowTheApex) {
  channels[0].display_max = 40.0;  // the first apex touches the top
  ChromatogramView& v = View();
  RecordingCanvas canvas;
  v.PaintView(canvas);
  const int xa = v.SampleToPixel(0, 50) + 1, ya = v.ValueToY(0, 40000);
  // A 16-pixel text line above the apex would start at y = 24, over the panel's top at 40, so the
  // label moves 8 pixels right of and below the mark.
  ASSERT_EQ(ya, 40);
  EXPECT_EQ(
      canvas.With("text " + std::to_string(xa + 8) + "," + std::to_string(ya + 8) + " 3 Ethane")
          .size(),
      1u);
}

TEST_F(ViewFixture, AnOverlayIsDrawnUnderThePanelsOwnLimitsInTheOverlayColour) {
  channels[1].display = 1;
  channels[1].display_min = 0;
  channels[1].display_max = 10;  // channel 1's own limits are -10..100
  channels[1].overlay = 0;
  Fill(0, 6000, 5000);
  Fill(1, 6000, 0);
  ChromatogramView& v = View();
  RecordingCanvas canvas;
  v.PaintView(canvas);
  const PanelGeometry& p = v.geometry(1);
  // Channel 1's range of 0 to 10 mV is 10000 units, so 5000 sits at half the panel's height.
  // Channel 0's own limits would put it much lower.
  const int expected = p.bottom - 5000 * p.height / 10000;
  const auto ends = LineEnds(canvas, overall.overlay_color);
  ASSERT_FALSE(ends.empty());
  for (const auto& [x, y] : ends) EXPECT_EQ(y, expected);
}

TEST_F(ViewFixture, ADataloggerPanelHasNoTraceNoZeroLineAndNoHits) {
  overall.chrom_line_color = kTrace;
  channels[0].datalogger = 1;
  Fill(0, 6000, 1000);
  ChromatogramView& v = View();
  RecordingCanvas canvas;
  v.PaintView(canvas);
  EXPECT_TRUE(LineEnds(canvas, kTrace).empty());
  EXPECT_TRUE(LineEnds(canvas, overall.zero_line_color).empty());
  EXPECT_EQ(v.HitTest(300, 200), -1);
  channels[0].datalogger = 0;
  // The same point now hits the panel, which proves that the -1 came from the datalogger flag and
  // not from the position.
  EXPECT_EQ(v.HitTest(300, 200), 0);
}

TEST_F(ViewFixture, ExtendTracesDrawsOnlyTheNewColumns) {
  overall.chrom_line_color = kTrace;
  Fill(0, 6000, 1000);
  // The buffer stays 6000 samples long; sample_count alone decides how much of it counts as
  // acquired.
  channels[0].sample_count = 100;
  ChromatogramView& v = View();
  RecordingCanvas full;
  v.PaintView(full);
  EXPECT_EQ(LineEnds(full, kTrace).size(), 9u);  // columns of samples 10..90
  channels[0].sample_count = 200;
  RecordingCanvas tick;
  // True means the new columns were added to what the last paint left; false tells the caller to
  // repaint in full.
  EXPECT_TRUE(v.ExtendTraces(tick));
  const auto ends = LineEnds(tick, kTrace);
  ASSERT_EQ(ends.size(), 10u);  // samples 100..190
  EXPECT_EQ(ends.front().first, 106);
  channels[0].sample_count = 50;  // a new run began
  RecordingCanvas again;
  EXPECT_FALSE(v.ExtendTraces(again));
  // A run that ends was integrated afresh by its post-run: repaint in full.
  channels[0].running = 1;
  // A full paint renews the state that ExtendTraces compares with, so each case below starts from
  // a paint and changes one thing.
  v.PaintView(again);
  EXPECT_TRUE(v.ExtendTraces(again));
  channels[0].running = 0;
  EXPECT_FALSE(v.ExtendTraces(again));
  // Points made afresh without new samples: repaint in full.
  v.PaintView(again);
  EXPECT_TRUE(v.ExtendTraces(again));
  channels[0].ipoints.Create(10, 1000, kBased);
  EXPECT_FALSE(v.ExtendTraces(again));
}

TEST_F(ViewFixture, TinyWindowsAndZeroHeightPanelsDrawNothingOutside) {
  for (int k = 0; k < kChannelCount; ++k) {
    channels[k].display = 1;
    Fill(k, 6000, 1000);
  }
  ChromatogramView& v = View();
  // View() has just laid the view out at full size, so the tiny size must be set after it. A width
  // of 20 is less than the left margin of 96.
  v.RelayoutView(20, 30);
  RecordingCanvas canvas;
  v.PaintView(canvas);
  EXPECT_TRUE(canvas.With("line ").empty() ||
              std::all_of(canvas.ops.begin(), canvas.ops.end(),
                          [](const std::string& op) { return op.rfind("line ", 0) != 0; }));
  for (int k = 0; k < kChannelCount; ++k) EXPECT_FALSE(v.buttons(k).visible);
}

TEST_F(ViewFixture, TheThumbnailIsWhiteWithTheTraceInBlack) {
  Fill(0, 6000, 32000);
  channels[0].display_min = 0;
  channels[0].display_max = 64;  // 32 mV sits on row 32
  ChromatogramView& v = View();
  const std::array<uint8_t, 1024> bits = v.RenderThumbnail(0);
  // The bitmap has 16 bytes per row and 64 rows, and a set bit is white. At 1 mV per row the flat
  // trace fills row 32, bytes 512 to 527, with zeros.
  for (size_t i = 0; i < bits.size(); ++i) EXPECT_EQ(bits[i], i / 16 == 32 ? 0x00 : 0xFF) << i;
  // The view's own geometry comes back.
  EXPECT_EQ(v.plot_left(), 96);
  EXPECT_EQ(v.geometry(0).top, 40);
}

}  // namespace
}  // namespace corv::view::test

namespace corv::view::test {
namespace {

TEST_F(ViewFixture, ReadoutsAreDrawnWhenTheyChangeOnly) {
  Channel& c = channels[0];
  c.acquiring = c.running = 1;
  c.last_value = 1234;
  c.run_elapsed = 1505;
  ChromatogramView& v = View();
  RecordingCanvas paint;
  v.PaintView(paint);
  RecordingCanvas tick;
  v.UpdateReadouts(tick, false);
  // Compares the end of the recorded text only, so the checks do not depend on where a readout is
  // placed.
  const auto has = [](const RecordingCanvas& canvas, const std::string& tail) {
    const auto texts = canvas.With("textrect ");
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& op) {
      return op.size() >= tail.size() &&
             op.compare(op.size() - tail.size(), tail.size(), tail) == 0;
    });
  };
  // The repaint draws the run time; the live value waits for the tick.
  EXPECT_TRUE(has(paint, " L 1.50 min"));
  EXPECT_FALSE(has(paint, " L RUNNING 1.234 mV"));
  EXPECT_TRUE(has(tick, " L RUNNING 1.234 mV"));
  RecordingCanvas again;
  v.UpdateReadouts(again, false);
  EXPECT_TRUE(again.With("textrect ").empty());
  c.last_value = 2000;
  v.UpdateReadouts(again, false);
  // This canvas was still empty after the unchanged update, so the single text is the live value;
  // the unchanged run time is not redrawn.
  EXPECT_EQ(again.With("textrect ").size(), 1u);

  // The program readout: the setpoint taken from component 420 says so, and
  // while D and A are held the raw output is drawn on every update.
  v.sources().program_value = [](int) { return std::optional<double>(42.5); };
  c.output_override = 1;
  RecordingCanvas program;
  v.UpdateReadouts(program, false);
  EXPECT_TRUE(has(program, " L 42.50 deg (from 420)"));
  v.sources().dac_value = [](int) { return std::optional<int32_t>(4250); };
  for (int update = 0; update < 2; ++update) {
    // A fresh canvas for each pass shows that the second update draws the text again although the
    // value is the same.
    RecordingCanvas raw;
    v.UpdateReadouts(raw, false);
    EXPECT_TRUE(has(raw, " L DAC=4250"));
  }
}

}  // namespace
}  // namespace corv::view::test
