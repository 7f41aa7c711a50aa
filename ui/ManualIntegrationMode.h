#pragma once
// The state of manual integration in the desktop program (on or off, the
// chosen tool, valleys only, the channel last edited) and what a press,
// a drag and a release in the chromatogram view do with it. Plain C++ on
// top of the view's mappings, so that the clicks can be tested without a
// window.

#include <functional>

#include "integration/ManualIntegration.h"

namespace corv {
struct IntegrationContext;
}
namespace corv::view {
class ChromatogramView;
}

namespace corv::ui {

class ManualIntegrationMode {
 public:
  bool on() const { return on_; }
  ManualTool tool() const { return tool_; }
  bool valleys_only() const { return valleys_only_; }
  // The channel that undo and redo act on; -1 before the first edit.
  int last_channel() const { return last_channel_; }
  // Left presses in a plot area belong to the tool.
  bool Active() const { return on_ && tool_ != ManualTool::kOff; }

  void SetOn(bool on);
  // The undo-all button is not a tool: it leaves the choice as it is.
  void SetTool(ManualTool tool);
  void SetValleysOnly(bool on);
  void SetLastChannel(int channel);

  // Called after every change, for the menu ticks, the tool bar and the
  // tool window.
  std::function<void()> changed;

 private:
  void Changed();

  bool on_ = false;
  ManualTool tool_ = ManualTool::kOff;
  bool valleys_only_ = true;
  int last_channel_ = -1;
};

// The line that follows the pointer while draw or reverse is dragged, in
// client pixels; `channel` -1 when none is being drawn.
struct RubberLine {
  int channel = -1;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool active() const { return channel >= 0; }
};

// A left press at (x, y) with the mode active. Point tools and zero edit
// the channel under the press at once; draw and reverse start `line`.
// Returns the channel changed, or -1.
int ManualPress(ManualIntegrationMode& mode, view::ChromatogramView& view,
                const IntegrationContext& context, int x, int y, RubberLine& line);

// The pointer moved while `line` is drawn: its end follows, kept inside
// the panel it started in.
void ManualDrag(const view::ChromatogramView& view, int x, int y, RubberLine& line);

// The release that ends `line`: DrawBaseline or ReverseRange from the press
// to here, as the tool says. Returns the channel changed, or -1; the line
// is over either way.
int ManualRelease(ManualIntegrationMode& mode, view::ChromatogramView& view,
                  const IntegrationContext& context, int x, int y, RubberLine& line);

}  // namespace corv::ui
