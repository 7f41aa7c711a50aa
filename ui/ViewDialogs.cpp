#include "ui/ViewDialogs.h"

#include "ui/ChannelDetailsDialog.h"
#include "ui/RecordDialogs.h"

namespace corv::ui {

namespace {

// Menu items of the view's right-click menu.
constexpr int kChannelDetailsItem = 5004;
constexpr int kProgramItem = 5005;
constexpr int kEventsItem = 5006;
constexpr int kIntegrationItem = 5008;
constexpr int kPostrunItem = 5009;

}  // namespace

bool ViewDialogAvailable(int item) {
  switch (item) {
    case kChannelDetailsItem:
    case kProgramItem:
    case kEventsItem:
    case kIntegrationItem:
    case kPostrunItem:
      return true;
    default:
      return false;
  }
}

bool OpenViewDialog(QWidget* parent, Station& station, int item, int channel, int /*component*/) {
  switch (item) {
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
    default:
      return false;
  }
}

}  // namespace corv::ui
