/*
 * Maps the item numbers of the right-click menu to the functions that carry them out. One switch
 * tells whether an item is handled here, the other runs it and passes on whether something
 * changed. The two list the same items and have to be extended together. The functions work
 * directly on the station they are given, and nothing is kept here between calls.
 */
#include "ui/ViewDialogs.h"

#include "ui/CalibrationDialog.h"
#include "ui/ChannelDetailsDialog.h"
#include "ui/ComponentDialogs.h"
#include "ui/DialogRegistry.h"
#include "ui/PrintDialogs.h"
#include "ui/QuantDialogs.h"
#include "ui/RecordDialogs.h"
#include "ui/ResultsCommands.h"
#include "ui/ThreeDCommands.h"

namespace corv::ui {

namespace {

// Menu items of the view's right-click menu.
constexpr int kComponentItem = 5000;
constexpr int kCalibrateItem = 5001;
constexpr int kHeaderFormatItem = 5003;
constexpr int kComponentsItem = 5007;
constexpr int kChannelDetailsItem = 5004;
constexpr int kProgramItem = 5005;
constexpr int kEventsItem = 5006;
constexpr int kIntegrationItem = 5008;
constexpr int kPostrunItem = 5009;
constexpr int kAddManyItem = 5016;
constexpr int kResultsItem = 5022;
constexpr int kAddToThreeDItem = 5021;

// The channel is checked before the dialog is built on it. Only an accepted dialog reaches Store,
// so cancelling leaves the header format as it was and reports no change.
bool EditHeaderFormat(QWidget* parent, Station& station, int channel) {
  if (channel < 0 || channel >= kChannelCount) return false;
  HeaderFormatDialog dialog(station, channel, parent);
  if (ExecDialog(&dialog, "PrintHeader") != QDialog::Accepted) return false;
  dialog.Store();
  return true;
}

}  // namespace

// An item added to OpenViewDialog but not here would be reported as having no dialog.
bool ViewDialogAvailable(int item) {
  switch (item) {
    case kComponentItem:
    case kCalibrateItem:
    case kHeaderFormatItem:
    case kComponentsItem:
    case kChannelDetailsItem:
    case kProgramItem:
    case kEventsItem:
    case kIntegrationItem:
    case kPostrunItem:
    case kAddManyItem:
    case kResultsItem:
    case kAddToThreeDItem:
      return true;
    default:
      return false;
  }
}

bool OpenViewDialog(QWidget* parent, Station& station, int item, int channel, int component,
                    int64_t sample) {
  // Only the first two items use `component` and only kAddManyItem uses `sample`; for the others
  // these arguments have no effect.
  switch (item) {
    case kComponentItem:
      return EditComponent(parent, station, channel, component);
    case kCalibrateItem:
      return CalibratePeak(parent, station, channel, component);
    case kHeaderFormatItem:
      return EditHeaderFormat(parent, station, channel);
    case kComponentsItem:
      return EditComponents(parent, station, channel);
    case kChannelDetailsItem:
      return EditChannelDetails(parent, station, channel);
    case kProgramItem:
      return EditProgram(parent, station, channel);
    case kEventsItem:
      return EditEvents(parent, station, channel);
    case kIntegrationItem:
      return EditIntegration(parent, station, channel);
    case kPostrunItem:
      return EditPostrun(parent, station, channel);
    case kAddManyItem:
      return AddManyComponentsAt(parent, station, channel, sample);
    case kResultsItem:
      // The caller has made the channel the print channel.
      ToggleResults(parent, station);
      // This item and the next always report false, so the caller can't tell them from a cancelled
      // dialog or an unknown item.
      return false;
    case kAddToThreeDItem:
      AddToThreeD(station, channel, false);
      return false;
    default:
      return false;
  }
}

}  // namespace corv::ui
