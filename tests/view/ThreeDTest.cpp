/*
 * Checks the stacked display of several chromatograms without opening a window. Runs made in
 * memory are added to a list, the list and its settings become graph data, axis ranges are worked
 * out from that data, and a scene of points, lines and triangles is built from both. Adding an
 * entry also writes the settings' window, so the tests set their own window, scale or display type
 * before building the data. Building copies such settings into the graph data, which must be built
 * again after a change. Further tests cover zooming, scroll bars, colours, thinning of wide
 * windows, and list files, whose run loading is replaced by hooks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"
#include "view/ThreeD.h"
#include "view/ThreeDListFile.h"

namespace corv::view {
namespace {

// Samples are in microvolts, so 1000000 comes out as 1 in the graph data. The default path has a
// Windows folder in it, whatever the platform.
Channel MakeRun(std::vector<Sample> samples, const std::string& file = "C:\\runs\\A.CHR",
                const std::string& instrument = "GC") {
  Channel c;
  c.samples = std::move(samples);
  // The counts are read from the channel's own vector, because the parameter has just been moved
  // from and its size no longer means anything.
  c.capacity = c.sample_count = static_cast<int32_t>(c.samples.size());
  c.data_file = file;
  c.instrument = instrument;
  return c;
}

// The window counts sample points with the end exclusive: 100 points give 0 to 100. Adding a
// second run of 60 discards the user's 20 to 90 and gives 0 to 60, the stretch that both runs can
// fill.
TEST(ThreeDList, WindowFollowsTheShortestEntryAndAddingResetsIt) {
  ThreeDList list;
  ThreeDSettings s;
  AddThreeDEntry(list, MakeRun(std::vector<Sample>(100, 1000)), s);
  EXPECT_EQ(s.min_x, 0);
  EXPECT_EQ(s.max_x, 100);
  s.min_x = 20;
  s.max_x = 90;
  AddThreeDEntry(list, MakeRun(std::vector<Sample>(60, 2000)), s);
  EXPECT_EQ(s.min_x, 0);
  EXPECT_EQ(s.max_x, 60);

  // A window past the shortest entry is clamped for drawing only.
  s.min_x = 10;
  s.max_x = 100;
  // The requested 10 to 100 is cut to 10 to 60, which leaves 50 points. The settings keep their
  // 100, so drawing never rewrites what the user asked for.
  GraphData g = BuildGraphData(list, s);
  EXPECT_EQ(g.start, 10);
  EXPECT_EQ(g.end, 60);
  EXPECT_EQ(g.point_count, 50);
  EXPECT_EQ(s.max_x, 100);
  s.min_x = 70;  // the start too lies past the data
  // With the start at 70 no point of the 60 would be left, so the whole run is drawn instead of an
  // empty graph.
  g = BuildGraphData(list, s);
  EXPECT_EQ(g.start, 0);
  EXPECT_EQ(g.point_count, 60);
}

// The summary is an extra trace after the two runs, averaged point by point: (0 + 1) / 2 = 0.5, (2
// + 0) / 2 = 1 and (4 - 2) / 2 = 1. The two paths use different separators, and both must lose
// their folder in the labels.
TEST(ThreeDList, SummaryIsTheMeanAtTheBackWithLabelsAndAreas) {
  ThreeDList list;
  ThreeDSettings s;
  AddThreeDEntry(list, MakeRun({0, 2000000, 4000000}, "C:\\a\\ONE.CHR", "first"), s);
  AddThreeDEntry(list, MakeRun({1000000, 0, -2000000}, "/data/TWO.CHR", "second"), s);
  s.summary = 1;
  s.areas = 1;
  s.description = 1;
  const GraphData g = BuildGraphData(list, s);
  ASSERT_EQ(g.trace_count, 3);
  EXPECT_FLOAT_EQ(g.y(2, 0), 0.5f);
  EXPECT_FLOAT_EQ(g.y(2, 1), 1.0f);
  EXPECT_FLOAT_EQ(g.y(2, 2), 1.0f);
  EXPECT_FLOAT_EQ(g.x(1, 2), 2.0f);
  EXPECT_FLOAT_EQ(g.points[2], 0.1f);
  EXPECT_EQ(g.labels, (std::vector<std::string>{"ONE.CHR", "TWO.CHR", "<summary>"}));
  // Depth runs from 0.5 for the first trace to -0.5 for the last. A single trace sits at 0, a case
  // of its own since spreading over count - 1 would divide by zero.
  EXPECT_FLOAT_EQ(TraceDepth(2, 3), -0.5f);
  EXPECT_FLOAT_EQ(TraceDepth(0, 3), 0.5f);
  EXPECT_FLOAT_EQ(TraceDepth(0, 1), 0.0f);
  // Mean signals 2 V and -1/3 V: normalised to the larger.
  ASSERT_EQ(g.areas.size(), 2u);
  // The runs average (0 + 2 + 4) / 3 = 2 and (1 + 0 - 2) / 3 = -1/3. Dividing by 2 gives 1 and
  // -1/6, so a negative area keeps its sign. The summary trace gets no area of its own.
  EXPECT_FLOAT_EQ(g.areas[0], 1.0f);
  EXPECT_NEAR(g.areas[1], -1.0 / 6.0, 1e-6);

  s.description = 0;
  EXPECT_EQ(BuildGraphData(list, s).labels[1], "second");
  s.description = 2;
  EXPECT_EQ(BuildGraphData(list, s).labels[0], "");
}

// The means are -6 and 0 microvolts, so the largest is not positive. Dividing by it would give NaN
// or turn signs round; both areas must be 0 instead.
TEST(ThreeDList, AreasWithoutAPositiveMeanStayFlat) {
  ThreeDList list;
  ThreeDSettings s;
  s.areas = 1;
  AddThreeDEntry(list, MakeRun({-5, -7}), s);
  AddThreeDEntry(list, MakeRun({0, 0}), s);
  const GraphData g = BuildGraphData(list, s);
  EXPECT_EQ(g.areas, (std::vector<float>{0, 0}));
}

// The selection is an index that has to travel with the moved entry, and a move past either end
// returns false and changes nothing.
TEST(ThreeDList, MovesDeletesAndSelection) {
  ThreeDList list;
  ThreeDSettings s;
  for (const char* name : {"A", "B", "C"}) AddThreeDEntry(list, MakeRun({1}, name), s);
  const auto order = [&] {
    std::string o;
    for (const ThreeDEntry& e : list.entries()) o += e.data_file;
    return o;
  };
  list.Select(0);
  EXPECT_FALSE(list.MoveSelectedUp());
  EXPECT_TRUE(list.MoveSelectedDown());
  EXPECT_EQ(order(), "BAC");
  EXPECT_EQ(list.selected(), 1);
  list.Select(2);
  EXPECT_FALSE(list.MoveSelectedDown());
  EXPECT_TRUE(list.MoveSelectedUp());
  EXPECT_EQ(order(), "BCA");
  EXPECT_EQ(list.selected(), 1);
  // Deleting C from the middle leaves index 1 selected, now on A, the entry that took its place.
  // Deleting A, the last one, steps the selection back to 0 so that it stays inside the list.
  EXPECT_TRUE(list.DeleteSelected());
  EXPECT_EQ(order(), "BA");
  EXPECT_EQ(list.selected(), 1);
  EXPECT_TRUE(list.DeleteSelected());
  EXPECT_EQ(list.selected(), 0);
  list.Clear();
  EXPECT_EQ(list.selected(), -1);
  EXPECT_FALSE(list.DeleteSelected());
  EXPECT_EQ(list.SmallestCount(), 0);
}

// The step is 10^(trunc(log10 |v|) - 4): below 1 that keeps four digits.
TEST(ThreeDRanges, RoundingToFiveSignificantDigits) {
  // For 123456 the logarithm truncates to 5, so the step is 10 and the results are 123450 and
  // 123460. Down means towards minus infinity: -0.123456 goes to -0.1235. The first two rows show
  // that values very near zero give 0 both ways, outside the step rule.
  const struct {
    double v, down, up;
  } cases[] = {
      {0.000001, 0, 0},           {-0.000009, 0, 0},
      {123456, 123450, 123460},   {0.5, 0.5, 0.5},
      {0.123456, 0.1234, 0.1235}, {-0.123456, -0.1235, -0.1234},
      {59999, 59999, 59999},      {1.0, 1.0, 1.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(RoundDownSignificant(c.v), c.down, 1e-9) << c.v;
    EXPECT_NEAR(RoundUpSignificant(c.v), c.up, 1e-9) << c.v;
  }
}

// Four points span x from 0 to 3, the last index and not the count. The y range comes from the
// data, 0 to 700000 microvolts, or 0.7 V.
TEST(ThreeDRanges, AutoScaleFromDataAndSensibleRangesForFlatData) {
  ThreeDList list;
  ThreeDSettings s;
  AddThreeDEntry(list, MakeRun({0, 700000, 350000, 123456}), s);
  s.autoscale = 1;
  AxisRanges r = AxisRangesFor(BuildGraphData(list, s), {});
  EXPECT_DOUBLE_EQ(r.x_lo, 0);
  EXPECT_DOUBLE_EQ(r.x_hi, 3);
  EXPECT_DOUBLE_EQ(r.y_lo, 0);
  EXPECT_NEAR(r.y_hi, 0.7, 1e-12);

  s.autoscale = 0;  // the view keeps its y range
  r = AxisRangesFor(BuildGraphData(list, s), {0, 1, -0.1, 1.0});
  EXPECT_DOUBLE_EQ(r.y_lo, -0.1);
  EXPECT_DOUBLE_EQ(r.y_hi, 1.0);

  // All zero, a single point and an empty list: ranges that can be divided by.
  for (const auto& samples : {std::vector<Sample>{0, 0, 0}, std::vector<Sample>{5000}}) {
    // Flat data has equal lowest and highest values and one point has no width, so the ranges must
    // be widened before a scene divides by them.
    ThreeDList flat;
    ThreeDSettings f;
    f.autoscale = 1;
    AddThreeDEntry(flat, MakeRun(samples), f);
    const AxisRanges fr = AxisRangesFor(BuildGraphData(flat, f), {});
    EXPECT_LT(fr.y_lo, fr.y_hi);
    EXPECT_LT(fr.x_lo, fr.x_hi);
  }
  const GraphData empty = BuildGraphData(ThreeDList{}, s);
  EXPECT_FALSE(empty.has_data);
  const AxisRanges er = AxisRangesFor(empty, {});
  const SceneGeometry scene = BuildScene(empty, er, 0, 0);
  EXPECT_EQ(scene.triangles.size(), 6u);  // the floor only
  EXPECT_TRUE(scene.lines.empty());
}

// Zooming in halves both limits, which scales about zero and not about the middle: -0.1 goes to
// -0.05 and then -0.025, 1.0 to 0.5 and then 0.25. Autoscale has to go off, or the next ranges
// would be taken from the data again and the zoom lost.
TEST(ThreeDRanges, ZoomInTwiceHalvesTwiceAndStopsAutoScale) {
  AxisRanges r{0, 1, -0.1, 1.0};
  ThreeDSettings s;
  s.autoscale = 1;
  ZoomThreeD(r, s, true);
  ZoomThreeD(r, s, true);
  EXPECT_DOUBLE_EQ(r.y_lo, -0.025);
  EXPECT_DOUBLE_EQ(r.y_hi, 0.25);
  EXPECT_EQ(s.autoscale, 0);
  ZoomThreeD(r, s, false);
  EXPECT_DOUBLE_EQ(r.y_hi, 0.5);

  Channel ch1;
  ch1.display_min = -10;
  ch1.display_max = 170;
  ThreeDSettings open;
  open.min_y = 0;
  open.max_y = 0.4;
  // The channel's display limits are in millivolts and the settings' in volts. Here the bottom is
  // the channel's -10 mV, below the settings' 0, and the top is the settings' 0.4 V, above the
  // channel's 170 mV.
  const AxisRanges o = OpeningRanges(open, ch1);
  EXPECT_DOUBLE_EQ(o.y_lo, -0.01);
  EXPECT_DOUBLE_EQ(o.y_hi, 0.4);
}

TEST(ThreeDScroll, BarsAndActions) {
  const ThreeDBars bars = ThreeDScrollBars(
      [] {
        ThreeDSettings s;
        s.min_x = 100;
        s.max_x = 400;
        return s;
      }(),
      1000);
  // The window bar's page is the width shown, 400 - 100 = 300. The start may reach only 390 and
  // the end may drop only to 110, which keeps at least 10 points between them.
  EXPECT_EQ(bars.window.maximum, 1000);
  EXPECT_EQ(bars.window.page, 300);
  EXPECT_EQ(bars.window.position, 100);
  EXPECT_EQ(bars.start.maximum, 390);
  EXPECT_EQ(bars.end.minimum, 110);
  EXPECT_EQ(bars.end.position, 400);
  EXPECT_FALSE(ThreeDScrollBars(ThreeDSettings{}, 0).window.enabled);

  using A = ScrollAction;
  using B = ThreeDBar;
  // A line step is 10 points and a page step is the window's width. A step that does not fit is
  // refused whole, not shortened: a start at 5 stays at 5 and does not go to 0. The thumb column
  // matters only in the Thumb rows.
  const struct {
    B bar;
    A action;
    int thumb, start, end, m;
    int new_start, new_end;
  } cases[] = {
      {B::Start, A::LineLeft, 0, 5, 100, 200, 5, 100},       // start < 10
      {B::Start, A::LineLeft, 0, 50, 100, 200, 40, 100},     //
      {B::Start, A::LineRight, 0, 90, 100, 200, 90, 100},    // start >= end - 10
      {B::Start, A::LineRight, 0, 50, 100, 200, 60, 100},    //
      {B::Start, A::PageRight, 0, 50, 100, 200, 50, 100},    // page steps do nothing
      {B::Start, A::Thumb, 30, 50, 100, 200, 30, 100},       //
      {B::Window, A::LineLeft, 0, 5, 100, 200, 5, 100},      //
      {B::Window, A::LineRight, 0, 50, 100, 200, 60, 110},   //
      {B::Window, A::LineRight, 0, 50, 190, 200, 50, 190},   // end >= m - 10
      {B::Window, A::PageLeft, 0, 50, 100, 200, 50, 100},    // page >= start
      {B::Window, A::PageLeft, 0, 60, 110, 200, 10, 60},     //
      {B::Window, A::PageRight, 0, 50, 100, 200, 100, 150},  //
      {B::Window, A::PageRight, 0, 50, 160, 200, 50, 160},   // would pass m
      {B::Window, A::Thumb, 120, 50, 100, 200, 120, 170},    // keeps the width
      {B::End, A::LineLeft, 0, 95, 100, 200, 95, 100},       // end < start + 10
      {B::End, A::LineLeft, 0, 50, 100, 200, 50, 90},        //
      {B::End, A::LineRight, 0, 50, 195, 200, 50, 195},      //
      {B::End, A::LineRight, 0, 50, 100, 200, 50, 110},      //
      {B::End, A::Thumb, 150, 50, 100, 200, 50, 150},        //
  };
  for (const auto& c : cases) {
    ThreeDSettings s;
    s.min_x = c.start;
    s.max_x = c.end;
    const bool changed = ScrollThreeD(c.bar, c.action, c.thumb, s, c.m);
    EXPECT_EQ(s.min_x, c.new_start) << static_cast<int>(c.bar) << " " << static_cast<int>(c.action);
    EXPECT_EQ(s.max_x, c.new_end) << static_cast<int>(c.bar) << " " << static_cast<int>(c.action);
    // The return value must agree with what happened to the settings, so a refused step reports
    // false.
    EXPECT_EQ(changed, c.new_start != c.start || c.new_end != c.end);
  }
}

TEST(ThreeDScroll, TimeTexts) {
  ChannelTable channels;
  channels[0].rate_hz = 10;
  // 600 points at 10 Hz are 60 seconds, shown as 1.000 minutes.
  EXPECT_EQ(ThreeDTimeText(channels, 600, false), "1.000");
  EXPECT_EQ(ThreeDTimeText(channels, 600, true), "0.000");
}

// Colour runs linearly from blue through cyan, green and yellow to red, with a quarter of the
// height for each stretch: 0.125 is halfway from blue to cyan. Heights outside 0 to 1 take the end
// colours, and NaN, which fails every ordered comparison, must still end up as blue.
TEST(ThreeDScene, HeightColourBands) {
  const struct {
    double h;
    SceneColour c;
  } cases[] = {
      {-1, {0, 0, 1}},  {0.125, {0, 0.5f, 1}}, {0.25, {0, 1, 1}}, {0.375, {0, 1, 0.5f}},
      {0.5, {0, 1, 0}}, {0.625, {0.5f, 1, 0}}, {0.75, {1, 1, 0}}, {0.875, {1, 0.5f, 0}},
      {1, {1, 0, 0}},   {7, {1, 0, 0}},        {NAN, {0, 0, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(HeightColour(c.h), c.c) << c.h;
}

// At height 0.125 the plain colour is (0, 0.5, 1), so the selected trace shows (1, 0.5, 0). The
// summary is trace 3, after the three runs, and is green with the height as its red and blue
// parts.
TEST(ThreeDScene, SelectedAndSummaryTracesTakeTheirColours) {
  ThreeDList list;
  ThreeDSettings s;
  for (int k = 0; k < 3; ++k) AddThreeDEntry(list, MakeRun({0, 1000000}), s);
  s.summary = 1;
  list.Select(1);
  GraphData g = BuildGraphData(list, s);
  const SceneColour plain = HeightColour(0.125);
  const SceneColour inverted{1 - plain.r, 1 - plain.g, 1 - plain.b};
  EXPECT_EQ(PointColour(g, 0, 0.125), plain);
  EXPECT_EQ(PointColour(g, 1, 0.125), inverted);
  EXPECT_EQ(PointColour(g, 2, 0.125), plain);
  EXPECT_EQ(PointColour(g, 3, 0.125), (SceneColour{0.125f, 1, 0.125f}));
  g.display_type = 1;  // contours also mark the trace before each
  EXPECT_EQ(PointColour(g, 0, 0.125), inverted);
  EXPECT_EQ(PointColour(g, 2, 0.125), (SceneColour{0.125f, 1, 0.125f}));
}

// One cell covers a height difference of 0.02 and fractions are dropped, so 0.03 gives 1 cell.
// Across compares the two traces, along compares neighbouring points of one trace. In the last row
// only one corner is raised, by 1.0, and both directions still give 50, so the steeper of the two
// opposite edges decides.
TEST(ThreeDScene, ContourQuadsAreWholeOnlyWhenFlat) {
  const struct {
    float kj, kj1, k1j, k1j1;
    int across, along;
  } cases[] = {
      {0, 0, 0, 0, 0, 0},         {0, 0, 0.02f, 0.02f, 1, 0},          {0, 0.03f, 0, 0.03f, 0, 1},
      {0, 0, 0.04f, 0.04f, 2, 0}, {-0.5f, 0.5f, -0.5f, -0.5f, 50, 50},
  };
  for (const auto& c : cases) {
    const QuadCells cells = ContourCells(c.kj, c.kj1, c.k1j, c.k1j1);
    EXPECT_EQ(cells.across, c.across) << c.k1j;
    EXPECT_EQ(cells.along, c.along) << c.kj1;
  }
}

TEST(ThreeDScene, LinesContoursGridAndBars) {
  ThreeDList list;
  ThreeDSettings s;
  // Two flat traces, then a step up between the second and the third.
  AddThreeDEntry(list, MakeRun({0, 0, 0}), s);
  AddThreeDEntry(list, MakeRun({0, 0, 0}), s);
  AddThreeDEntry(list, MakeRun({0, 2000000, 2000000}), s);
  s.autoscale = 1;
  GraphData g = BuildGraphData(list, s);
  const AxisRanges r = AxisRangesFor(g, {});
  const SceneGeometry lines = BuildScene(g, r, 0.0, 2.2);
  EXPECT_EQ(lines.lines.size(), 3u * 4);  // minute ticks 0, 1 and 2 at both edges
  EXPECT_EQ(lines.points.size(), 9u);
  // Each segment ends on its first point, whose colour it takes.
  EXPECT_EQ(std::vector<uint32_t>(lines.trace_lines.begin(), lines.trace_lines.begin() + 4),
            (std::vector<uint32_t>{1, 0, 2, 1}));
  // Three traces of three points have two segments each, with two indices per segment: 3 * 2 * 2 =
  // 12.
  EXPECT_EQ(lines.trace_lines.size(), 12u);
  EXPECT_EQ(lines.labels.size(), 3u);
  // Points are stored trace by trace, so 7 is the second point of the third trace. Its 2 V is the
  // highest value, and the scene's cube ends at 0.5.
  EXPECT_FLOAT_EQ(lines.points[7].y, 0.5f);  // the top of the range

  s.display_type = 2;
  g = BuildGraphData(list, s);
  const AxisRanges zoomed{0, 2, 0, 1};  // the step leaves the cube and is flattened
  const SceneGeometry contours = BuildScene(g, zoomed, 0.0, 0.0);
  // Against a range of 0 to 1 the 2 V step would land at 1.5, so heights are cut at the top of the
  // cube.
  for (const SceneVertex& v : contours.points) EXPECT_LE(v.y, 0.5f);
  // Indices 0 to 2 belong to the first trace and 3 to 5 to the second. Each flat quad between them
  // becomes two triangles, six indices. The two quads that climb to the third trace go into the
  // height quads instead.
  EXPECT_EQ(contours.flat_quads, (std::vector<uint32_t>{3, 4, 0, 4, 1, 0, 4, 5, 1, 5, 2, 1}));
  EXPECT_EQ(contours.height_quads.size(), 12u);
  EXPECT_EQ(contours.grid_lines.size(), 4u * 4);  // along and (s = 1) across per quad
  EXPECT_EQ(contours.points[0].r, 0);             // blue at the bottom
  EXPECT_EQ(contours.points[0].b, 255);

  s.display_type = 0;
  s.areas = 1;
  ThreeDList one;
  // This also resets the shared window to the new run's two points; it still held the three of the
  // earlier list.
  AddThreeDEntry(one, MakeRun({0, 500000}), s);
  const GraphData single = BuildGraphData(one, s);
  const SceneGeometry bars = BuildScene(single, AxisRangesFor(single, {}), 0, 0);
  // Six vertices, two triangles, make the floor and six more the bar. With one trace there is no
  // spacing between traces to derive a bar's width from, hence the check for NaN below.
  ASSERT_EQ(bars.triangles.size(), 12u);  // floor and one bar
  for (const SceneVertex& v : bars.triangles)
    EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z));
  EXPECT_FLOAT_EQ(bars.triangles[6].x, 0.5f);
  EXPECT_FLOAT_EQ(bars.triangles[8].y, 0.5f);  // area 1 reaches the top
}

// Thinning to evenly spaced columns could step over a peak one sample wide. The columns are shared
// by all traces, so an extreme in any one run has to hold its column for every run.
TEST(ThreeDScene, WideWindowsKeepEveryPeakAndDipInFewerColumns) {
  ThreeDList list;
  ThreeDSettings s;
  std::vector<Sample> flat(10000, 1000), spiky(10000, 1000);
  spiky[4321] = 900000;  // one-sample peak and dip in the second run only
  spiky[7777] = -900000;
  AddThreeDEntry(list, MakeRun(flat), s);
  AddThreeDEntry(list, MakeRun(spiky), s);
  const GraphData g = BuildGraphData(list, s);
  std::vector<int32_t> columns;
  SceneColumns(g, 100, columns);
  EXPECT_LE(columns.size(), 100u);
  EXPECT_EQ(columns.front(), 0);
  EXPECT_EQ(columns.back(), 9999);
  EXPECT_TRUE(std::is_sorted(columns.begin(), columns.end()));
  EXPECT_NE(std::find(columns.begin(), columns.end(), 4321), columns.end());
  EXPECT_NE(std::find(columns.begin(), columns.end(), 7777), columns.end());
  // The scene's points are those columns of every trace, at their own x.
  const SceneGeometry scene = BuildScene(g, AxisRangesFor(g, {}), 0, 1, 100);
  ASSERT_EQ(scene.points.size(), 2 * columns.size());
  // The second trace's points begin after all columns of the first, so the peak's place within the
  // columns is added to that offset.
  const size_t peak =
      static_cast<size_t>(std::find(columns.begin(), columns.end(), 4321) - columns.begin());
  EXPECT_NEAR(scene.points[columns.size() + peak].x, 4321.0 / 9999.0 - 0.5, 1e-5);
  // Up to the limit every point is drawn.
  SceneColumns(g, 0, columns);
  // The vector still held the thinned columns, so an exact 10000 also shows that the call replaces
  // its contents.
  EXPECT_EQ(columns.size(), 10000u);
}

// A name ends at a comma or line end, while blanks and the bytes of UTF-8 names are kept. A
// leading tab gives an empty name.
TEST(ThreeDListFile, ScanRule) {
  const struct {
    const char* line;
    std::string name;
  } cases[] = {
      {"RUN1.CHR\r\n", "RUN1.CHR"}, {"C:\\data\\RUN 2.CHR,extra text", "C:\\data\\RUN 2.CHR"},
      {",only a comma first", ""},  {"\tTAB.CHR", ""},
      {"运行.CHR", "运行.CHR"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScanThreeDListLine(c.line), c.name) << c.line;
  // A name is cut at 99 bytes.
  EXPECT_EQ(ScanThreeDListLine(std::string(150, 'x')).size(), 99u);
}

TEST(ThreeDListFile, SaveLoadAndAutosave) {
  test::TempDir dir;
  HeadlessHost host;
  ThreeDList list;
  ThreeDSettings s;
  AddThreeDEntry(list, MakeRun({1, 2, 3}, "A.CHR"), s);
  AddThreeDEntry(list, MakeRun({4, 5}, "B.ASC"), s);
  ASSERT_TRUE(SaveThreeDList(dir.File("L.3D"), list, host));
  // The file starts with a UTF-8 byte order mark, and run lines end in two carriage returns and a
  // line feed, unlike the type line. The comparison is byte for byte, so a change of line ends
  // fails here.
  EXPECT_EQ(test::ReadFileBytes(dir.File("L.3D")),
            "\xEF\xBB\xBF<TYPE>=3D\r\nA.CHR\r\r\nB.ASC\r\r\n");

  // Loading goes through channel 6; a file that does not load is skipped.
  test::WriteFileBytes(dir.File("M.3D"),
                       "<TYPE>=3D\r\nA.CHR\r\r\nMISSING.CHR,note\r\r\n\r\nB.ASC\r\r\n");
  ChannelTable channels;
  std::vector<std::pair<std::string, bool>> loads;
  int released = 0;
  ThreeDFileHooks hooks;
  // Stands in for the real loader: it fills channel 6, index 5, from which the entry is then
  // taken. The recorded calls show which paths were asked for and whether as text.
  hooks.load_channel6 = [&](const std::string& path, bool ascii) {
    loads.emplace_back(path, ascii);
    if (path.find("MISSING") != std::string::npos) return false;
    channels[5].samples = {7, 8, 9, 10};
    channels[5].capacity = channels[5].sample_count = 4;
    channels[5].data_file = path;
    return true;
  };
  hooks.release_channel6 = [&] { ++released; };
  ASSERT_TRUE(LoadThreeDList(dir.File("M.3D"), dir.path(), list, s, channels, hooks, host));
  ASSERT_EQ(loads.size(), 2u);  // the empty line ends the list
  EXPECT_EQ(loads[0], std::make_pair(dir.File("A.CHR"), false));
  EXPECT_EQ(loads[1].first, dir.File("MISSING.CHR"));
  // The two earlier entries are replaced, not added to, and MISSING.CHR leaves no entry.
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(released, 1);
  // The window follows the four loaded points. Had the old two-point B.ASC stayed in the list,
  // this would be 2.
  EXPECT_EQ(s.max_x, 4);

  // A missing file and a file of another kind leave the list alone.
  EXPECT_FALSE(LoadThreeDList(dir.File("NONE.3D"), dir.path(), list, s, channels, hooks, host));
  test::WriteFileBytes(dir.File("X.3D"), "<TYPE>=AUTOSAMPLER\r\n");
  EXPECT_FALSE(LoadThreeDList(dir.File("X.3D"), dir.path(), list, s, channels, hooks, host));
  EXPECT_EQ(list.size(), 1u);
  // The count spans the whole test so far, including the load that skipped MISSING.CHR.
  EXPECT_EQ(host.Messages().size(), 2u);

  // Autosave at three entries: the first free name, three lines, list empty.
  s.autosave = 3;
  test::WriteFileBytes(dir.File("Autosave1.3D"), "taken");
  AddThreeDEntry(list, MakeRun({1}, "B.CHR"), s);
  // Two entries are below the limit of three, so nothing is saved and the list stays.
  EXPECT_FALSE(AutosaveThreeD(list, s, dir.path(), host));
  AddThreeDEntry(list, MakeRun({1}, "C.CHR"), s);
  EXPECT_TRUE(AutosaveThreeD(list, s, dir.path(), host));
  EXPECT_TRUE(list.empty());
  // The first entry carries its full path because the load hook set that as the data file; the
  // other two were added under bare names.
  EXPECT_EQ(test::ReadFileBytes(dir.File("Autosave2.3D")),
            "\xEF\xBB\xBF<TYPE>=3D\r\n" + dir.File("A.CHR") + "\r\r\nB.CHR\r\r\nC.CHR\r\r\n");
}

// HERE.CHR exists in the list's folder and is taken from there. ELSEWHERE.CHR does not, so its
// path is formed from the working directory given, which need not exist. The hook refuses both
// runs and the load still returns true, as the result speaks for the list file and not for its
// runs.
TEST(ThreeDListFile, RunsBesideTheListLoadFromThereOthersFromTheWorkingDirectory) {
  test::TempDir dir;
  HeadlessHost host;
  test::WriteFileBytes(dir.File("HERE.CHR"), "x");
  test::WriteFileBytes(dir.File("L.3D"), "<TYPE>=3D\r\nHERE.CHR\r\r\nELSEWHERE.CHR\r\r\n");
  std::vector<std::string> loads;
  ThreeDFileHooks hooks;
  hooks.load_channel6 = [&](const std::string& path, bool) {
    loads.push_back(path);
    return false;
  };
  ThreeDList list;
  ThreeDSettings s;
  ChannelTable channels;
  ASSERT_TRUE(LoadThreeDList(dir.File("L.3D"), "/work/dir", list, s, channels, hooks, host));
  EXPECT_EQ(loads, (std::vector<std::string>{dir.File("HERE.CHR"), "/work/dir/ELSEWHERE.CHR"}));
}

}  // namespace
}  // namespace corv::view
