/*
 * Drives a ChromatogramView with button presses, mouse drags and scroll actions, then checks the
 * channel limits, display window and component rows they change. The view works on the fixture's
 * own channels and settings through pointers, so a test may rewrite them between calls. A mouse
 * gesture is a press, a move and a release, and its pixel positions come from the current layout
 * or the last paint. Expected numbers follow from a plot 600 pixels wide and 312 high whose lower
 * left corner is at 96,352.
 */
#include "tests/view/ViewFixture.h"

namespace corv::view::test {
namespace {

// Both limits are scaled together, by 2 or by 0.5, and either one can cause the refusal. The edges
// are inclusive: 2500 may double to exactly 5000, and 0.02 may halve to 0.01 while 0.015 may not
// become 0.0075. A refused press must leave the limits untouched, hence the factor 1.
TEST_F(ViewFixture, VerticalZoomButtonsRefuseBeyondTheirLimits) {
  struct Case {
    double min, max;
    MarginButton button;
    bool changes;
  } cases[] = {
      {-10, 3000, MarginButton::ZoomOut, false},  // 6000 mV is beyond 5000
      {-3000, 10, MarginButton::ZoomOut, false}, {-10, 2500, MarginButton::ZoomOut, true},
      {0, 0.015, MarginButton::ZoomIn, false},   {0, 0.02, MarginButton::ZoomIn, true},
  };
  ChromatogramView& v = View();
  for (const Case& c : cases) {
    channels[0].display_min = c.min;
    channels[0].display_max = c.max;
    EXPECT_EQ(v.PressButton(c.button, 0, false), c.changes) << c.min << " " << c.max;
    const double f = !c.changes ? 1 : c.button == MarginButton::ZoomOut ? 2 : 0.5;
    EXPECT_DOUBLE_EQ(channels[0].display_max, c.max * f);
  }
}

TEST_F(ViewFixture, ZeroSetsTheOffsetAndZeroWithShiftClearsIt) {
  ChromatogramView& v = View();
  channels[0].zero_offset = 100;
  channels[0].last_value = 400;
  v.PressButton(MarginButton::Zero, 0, false);
  // The new offset is the old one less the last value, 100 - 400, so a press builds on the offset
  // already in force instead of setting -400.
  EXPECT_EQ(channels[0].zero_offset, -300);
  v.PressButton(MarginButton::Zero, 0, true);
  EXPECT_EQ(channels[0].zero_offset, 0);
}

TEST_F(ViewFixture, ASmallDragDoesNotZoomNineLevelsAtMostAndUnzoomRestoresHiddenChannels) {
  channels[1].display = 1;
  channels[2].display = 0;
  overall.can_drag_zero_axis = 0;
  ChromatogramView& v = View();
  RecordingCanvas canvas;
  const int top = v.geometry(0).top;
  v.LeftDown(canvas, 200, top + 20, {});
  v.MouseMove(canvas, 203, top + 23, {});
  EXPECT_FALSE(v.LeftUp(canvas, 203, top + 23));
  EXPECT_TRUE(v.zoom_stack().empty());
  // The rectangle is erased by drawing it once more in exclusive-or.
  EXPECT_EQ(canvas.With("xorline ").size() % 2, 0u);

  // Each zoom can change which channels are displayed, so the layout is redone and the top of the
  // plot read again before the next drag.
  for (int level = 1; level <= ZoomStack::kMaxLevels; ++level) {
    v.RelayoutView(704, 400);
    const int t = v.geometry(0).top;
    v.LeftDown(canvas, 150, t + 10, {});
    v.MouseMove(canvas, 450, t + 100, {});
    EXPECT_TRUE(v.LeftUp(canvas, 450, t + 100));
    EXPECT_EQ(static_cast<int>(v.zoom_stack().levels.size()), level);
    EXPECT_FALSE(channels[1].display);  // only the zoomed channel is shown
  }
  v.RelayoutView(704, 400);
  v.LeftDown(canvas, 150, v.geometry(0).top + 10, {});
  EXPECT_NE(v.drag().kind, DragKind::ZoomRect);  // no tenth rectangle
  v.LeftUp(canvas, 150, v.geometry(0).top + 10);

  // Unzoom returns false once no level is left, which ends the loop at the state before the first
  // zoom. Channel index 2 was hidden then and must stay hidden, so the saved flags are restored
  // rather than every channel being shown.
  while (v.Unzoom()) {
  }
  EXPECT_EQ(overall.display_start, 0);
  EXPECT_EQ(overall.display_end, 10000);
  EXPECT_DOUBLE_EQ(channels[0].display_max, 100.0);
  EXPECT_TRUE(channels[1].display);
  EXPECT_FALSE(channels[2].display);
}

TEST_F(ViewFixture, AZoomRectangleSetsTheWindowAndTheLimitsOfItsChannel) {
  ChromatogramView& v = View();
  // The 300 pixels from 96 to 396 are half the plot width, hence 5000 of 10000. The upper edge
  // lies 156 of 312 pixels above the bottom, so the maximum becomes -10 + 110 / 2 = 45.
  ASSERT_TRUE(v.ZoomTo(0, 396, 352 - 156, 96, 352));  // corners in any order
  EXPECT_EQ(overall.display_start, 0);
  EXPECT_EQ(overall.display_end, 5000);
  EXPECT_DOUBLE_EQ(channels[0].display_min, -10.0);
  EXPECT_DOUBLE_EQ(channels[0].display_max, 45.0);
}

// Middle moves the whole window and keeps its width, by a tenth for a line and a full width for a
// page, stopping at 0. Left and Right move one edge and keep at least 1000 between them: from
// 0..1500 the left edge stops at 500, and 0..1000 cannot shrink.
TEST_F(ViewFixture, ScrollBarActions) {
  struct Case {
    ScrollBarId bar;
    ScrollAction action;
    int32_t start, end;  // before
    int32_t new_start, new_end;
    bool changes;
  } cases[] = {
      {ScrollBarId::Middle, ScrollAction::LineLeft, 0, 10000, 0, 10000, false},
      {ScrollBarId::Middle, ScrollAction::LineLeft, 2000, 12000, 1000, 11000, true},
      {ScrollBarId::Middle, ScrollAction::PageRight, 0, 10000, 10000, 20000, true},
      {ScrollBarId::Middle, ScrollAction::PageLeft, 4000, 14000, 0, 10000, true},
      {ScrollBarId::Middle, ScrollAction::Bottom, 0, 10000, 20000, 30000, true},
      {ScrollBarId::Middle, ScrollAction::Bottom, 25000, 35000, 25000, 35000, false},
      {ScrollBarId::Middle, ScrollAction::Top, 5000, 8000, 0, 3000, true},
      {ScrollBarId::Left, ScrollAction::LineRight, 0, 1500, 500, 1500, true},
      {ScrollBarId::Right, ScrollAction::LineLeft, 0, 1000, 0, 1000, false},
      {ScrollBarId::Right, ScrollAction::LineRight, 0, 1000, 0, 2000, true},
  };
  channels[0].active = 1;
  // Bottom puts the window's end on this run length, so a width of 10000 starts at 20000. A window
  // already ending at 35000 is not pulled back.
  channels[0].run_length = 30000;  // the longest run
  ChromatogramView& v = View();
  for (const Case& c : cases) {
    overall.display_start = c.start;
    overall.display_end = c.end;
    EXPECT_EQ(v.Scroll(c.bar, c.action), c.changes) << static_cast<int>(c.action);
    EXPECT_EQ(overall.display_start, c.new_start);
    EXPECT_EQ(overall.display_end, c.new_end);
  }
}

TEST_F(ViewFixture, DraggingARetentionWindowMovesItByThePixelsInMilliMinutes) {
  overall.show_retention_windows = 1;
  ComponentEntry row;
  row.name = "Methane";
  row.window_start = 1000;
  row.window_end = 4000;
  channels[0].components.push_back(row);
  ChromatogramView& v = View();
  RecordingCanvas canvas;
  // The bars are read after a paint. At 600 pixels for 10000 units, 1000 lies 60 pixels into the
  // plot, at 156, and 4000 lies 240 in, at 336.
  v.PaintView(canvas);
  ASSERT_EQ(v.retention_bars(0).size(), 1u);
  const RetentionBar bar = v.retention_bars(0).front();
  EXPECT_EQ(bar.x0, 156);
  EXPECT_EQ(bar.x1, 336);
  v.LeftDown(canvas, 246, bar.y, {});  // the middle third: the whole window
  v.MouseMove(canvas, 306, bar.y, {});
  EXPECT_TRUE(v.LeftUp(canvas, 306, bar.y));
  EXPECT_DOUBLE_EQ(channels[0].components.front().window_start, 2000);
  EXPECT_DOUBLE_EQ(channels[0].components.front().window_end, 5000);
  // With Ctrl the drag adds a moved copy.
  v.PaintView(canvas);
  // The moved window now spans 216 to 396, so 306 is its middle. Going back 60 pixels gives a copy
  // starting at 1000, expected at the front of the list.
  v.LeftDown(canvas, 306, v.retention_bars(0).front().y, {false, true});
  v.MouseMove(canvas, 246, bar.y, {});
  v.LeftUp(canvas, 246, bar.y);
  ASSERT_EQ(channels[0].components.size(), 2u);
  EXPECT_DOUBLE_EQ(channels[0].components.front().window_start, 1000);
}

TEST_F(ViewFixture, DraggingTheZeroLineShiftsBothLimits) {
  channels[0].display_min = -10;
  channels[0].display_max = 100;
  ChromatogramView& v = View();
  RecordingCanvas canvas;
  v.PaintView(canvas);
  const int zero = v.ValueToY(0, 0);
  v.LeftDown(canvas, 300, zero, {});
  ASSERT_EQ(v.drag().kind, DragKind::ZeroLine);
  v.MouseMove(canvas, 300, zero - 78, {});
  EXPECT_TRUE(v.LeftUp(canvas, 300, zero - 78));
  // 78 of 312 pixels is a quarter of 110 mV: zero moves up, the limits down.
  EXPECT_DOUBLE_EQ(channels[0].display_min, -10 - 27.5);
  EXPECT_DOUBLE_EQ(channels[0].display_max, 100 - 27.5);
}

TEST_F(ViewFixture, ChannelSelectionKeepsChannelOneWhenNoneWouldRemain) {
  channels[2].display = 1;
  ChromatogramView& v = View();
  v.ShowOnlyChannel(2);
  EXPECT_FALSE(channels[0].display);
  EXPECT_TRUE(channels[2].display);
  // Hiding the last displayed channel would leave the view empty, so channel index 0 comes back in
  // its place.
  v.ToggleDisplay(2);
  EXPECT_TRUE(channels[0].display);
  EXPECT_FALSE(channels[2].display);
  EXPECT_TRUE(v.TakeLayoutRequest());
}

}  // namespace
}  // namespace corv::view::test
