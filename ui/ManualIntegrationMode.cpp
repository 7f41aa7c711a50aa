/*
 * Turns presses, drags and releases in the chromatogram view into manual integration edits on the
 * channel under the pointer. ManualPress edits at once for the point tools, but for draw and
 * reverse it only starts a RubberLine, which ManualDrag moves and ManualRelease turns into a
 * baseline or a reversed range. Pixels become sample numbers and signal values through the view,
 * so its geometry must be current at each call. A successful edit records its channel in the mode,
 * where undo and redo find it.
 */
#include "ui/ManualIntegrationMode.h"

#include <algorithm>
#include <cstdint>

#include "integration/IntegrationContext.h"
#include "integration/ManualHistory.h"
#include "view/ChromatogramView.h"

namespace corv::ui {

namespace {

// Saturates where a plain cast would lose the high bits: 3000000000 becomes 2147483647.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Where the view draws each visible sample of panel `k`, for the snap.
SampleScreen ScreenOf(const view::ChromatogramView& view, const Channel& channel, int k) {
  SampleScreen screen;
  const view::PanelGeometry& p = view.geometry(k);
  screen.first_visible = Clamp32(p.first_sample);
  screen.last_visible = Clamp32(p.last_sample);
  screen.line_height = view.line_height();
  // The function holds references to the view and the channel, so a SampleScreen must not outlive
  // either; ManualPress uses it only within its own call.
  screen.position = [&view, &channel, k](int32_t i) {
    const int64_t value = channel.samples[static_cast<size_t>(i)];
    return ScreenPoint{view.SampleToPixel(k, i), view.ValueToY(k, value)};
  };
  return screen;
}

SignalPoint SignalAt(const view::ChromatogramView& view, int k, int x, int y) {
  return {Clamp32(view.PixelToSample(k, x)), Clamp32(view.YToValue(k, y))};
}

}  // namespace

void ManualIntegrationMode::Changed() {
  if (changed) changed();
}

void ManualIntegrationMode::SetOn(bool on) {
  on_ = on;
  Changed();
}

void ManualIntegrationMode::SetTool(ManualTool tool) {
  if (tool != ManualTool::kUndoAll) tool_ = tool;
  Changed();
}

void ManualIntegrationMode::SetValleysOnly(bool on) {
  valleys_only_ = on;
  Changed();
}

void ManualIntegrationMode::SetLastChannel(int channel) {
  last_channel_ = channel;
}

int ManualPress(ManualIntegrationMode& mode, view::ChromatogramView& view,
                const IntegrationContext& context, int x, int y, RubberLine& line) {
  line = {};
  if (!mode.Active()) return -1;
  const int k = view.HitTest(x, y);
  if (k < 0) return -1;
  switch (mode.tool()) {
    case ManualTool::kDraw:
    case ManualTool::kReverse:
      line = {k, x, y, x, y};
      return -1;
    case ManualTool::kOff:
    case ManualTool::kUndoAll:
      return -1;
    default:
      break;
  }
  ChannelTable& channels = view.channels();
  const SampleScreen screen = ScreenOf(view, channels[k], k);
  const int32_t at_x = Clamp32(view.PixelToSample(k, x));
  if (!PlaceManualPoint(channels, k, mode.tool(), screen, {x, y}, mode.valleys_only(), at_x,
                        context))
    return -1;
  mode.SetLastChannel(k);
  return k;
}

void ManualDrag(const view::ChromatogramView& view, int x, int y, RubberLine& line) {
  if (!line.active()) return;
  const view::PanelGeometry& p = view.geometry(line.channel);
  // std::clamp needs a lower bound that is not above the upper one, so max covers a plot without
  // width: with both edges at 50, x1 becomes 50.
  line.x1 = std::clamp(x, view.plot_left(), std::max(view.plot_left(), view.plot_right() - 1));
  line.y1 = std::clamp(y, p.top, std::max(p.top, p.bottom));
}

int ManualRelease(ManualIntegrationMode& mode, view::ChromatogramView& view,
                  const IntegrationContext& context, int x, int y, RubberLine& line) {
  if (!line.active()) return -1;
  ManualDrag(view, x, y, line);
  // Copied before the reset, so the line is over on each return below, also when the tool is no
  // longer draw or reverse.
  const RubberLine done = line;
  line = {};
  const int k = done.channel;
  const SignalPoint start = SignalAt(view, k, done.x0, done.y0);
  const SignalPoint end = SignalAt(view, k, done.x1, done.y1);
  bool changed = false;
  if (mode.tool() == ManualTool::kDraw)
    changed = DrawBaseline(view.channels(), k, start, end, context);
  else if (mode.tool() == ManualTool::kReverse)
    changed = ReverseRange(view.channels(), k, start.index, end.index, context);
  if (!changed) return -1;
  mode.SetLastChannel(k);
  return k;
}

}  // namespace corv::ui
