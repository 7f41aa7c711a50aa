/*
 * Shows the switches of all channels with buttons, the doors, that lead to further dialogs for a
 * channel. MakeRow builds the widgets of a channel and keeps them in `rows`, where ShowLabel and
 * Store find them again. The switches reach the station only through Store on OK, while the
 * details dialog writes to the station on its own OK, so cancelling here does not take its changes
 * back. Doors other than the details go through the open_record_dialog hook.
 */
#include "ui/ChannelsDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "acquisition/RunControl.h"
#include "station/Station.h"
#include "ui/ChannelDetailsDialog.h"
#include "ui/RecordDialogParts.h"
#include "ui/SettingsDialogSupport.h"
#include "ui/SettingsTexts.h"
#include "ui/UiTexts.h"

namespace corv::ui {

namespace {

// The dialog a door opens, other than the details dialog.
constexpr int kDoorDialog[] = {
    -1, kTemperatureDialog, kEventsDialog, kIntegrationDialog, kComponentsDialog, kPostrunDialog};

// The temperature door is named after what the channel controls: type 1 gives the pressure text,
// type 2 the gradient text. Other doors and types take the text at the door's own offset.
int DoorText(int door, int32_t temperature_type) {
  if (door == ChannelsDialog::kTemperature && temperature_type == 1) return text::kPressureButton;
  if (door == ChannelsDialog::kTemperature && temperature_type == 2) return text::kGradientButton;
  return text::kChannelButtons + door;
}

}  // namespace

ChannelsDialog::ChannelsDialog(Station& station, bool property_sheet, QWidget* parent)
    : QDialog(parent), station_(station) {
  RegisterSettingsTexts();
  setWindowTitle(T(text::kChannelsTitle));
  auto* layout = new QVBoxLayout(this);
  // Tabs or stacked rows differ only in layout. Either way a row is made for each channel, which
  // Store relies on when it follows the pointers in `rows`.
  if (property_sheet) {
    auto* tabs = new QTabWidget(this);
    for (int k = 0; k < kChannelCount; ++k)
      tabs->addTab(MakeRow(tabs, k, true), QString::number(k + 1));
    layout->addWidget(tabs);
  } else {
    for (int k = 0; k < kChannelCount; ++k) layout->addWidget(MakeRow(this, k, true));
  }
  layout->addWidget(parts::OkCancel(this, [this] {
    Store();
    accept();
  }));
}

QWidget* ChannelsDialog::MakeRow(QWidget* parent, int channel, bool with_label) {
  const Channel& c = station_.channels()[channel];
  Row& row = rows[static_cast<size_t>(channel)];
  auto* widget = new QWidget(parent);
  auto* grid = new QGridLayout(widget);
  grid->setContentsMargins(2, 2, 2, 2);
  // Ten control numbers per channel: the label at 0, the switches at 1 to 3, the doors from 4.
  // Door 1 of channel 2 is 1025; a seventh door would run into the next channel's numbers.
  const int base = 1000 + channel * 10;
  row.label = Numbered(new QLabel(widget), base);
  row.label->setMinimumWidth(220);
  // Needs `row.label` to be set already, as it finds the label through `rows`.
  ShowLabel(channel);
  if (with_label) grid->addWidget(row.label, 0, 0, 1, 3);
  row.active = Numbered(new QCheckBox(T(text::kChannelSwitches + 0), widget), base + 1);
  row.display = Numbered(new QCheckBox(T(text::kChannelSwitches + 1), widget), base + 2);
  row.integrate = Numbered(new QCheckBox(T(text::kChannelSwitches + 2), widget), base + 3);
  row.label->setBuddy(row.active);
  row.active->setChecked(c.active != 0);
  row.display->setChecked(c.display != 0);
  row.integrate->setChecked(c.integrate != 0);
  grid->addWidget(row.active, 1, 0);
  grid->addWidget(row.display, 1, 1);
  grid->addWidget(row.integrate, 1, 2);
  const bool hooked = static_cast<bool>(SettingsOptions().open_record_dialog);
  for (int d = 0; d < kDoorCount; ++d) {
    auto* b = Numbered(new QPushButton(T(DoorText(d, c.temperature_type)), widget), base + 4 + d);
    b->setAutoDefault(false);
    // Without the hook only the details door has something to open.
    b->setEnabled(d == kDetails || hooked);
    row.doors[static_cast<size_t>(d)] = b;
    grid->addWidget(b, d < 3 ? 0 : 1, 3 + d % 3);
    connect(b, &QPushButton::clicked, this, [this, channel, d] { Open(channel, d); });
  }
  return widget;
}

void ChannelsDialog::ShowLabel(int channel) {
  const Channel& c = station_.channels()[channel];
  rows[static_cast<size_t>(channel)].label->setText(
      Q(Message(text::kChannelRow, {int64_t{channel + 1}, c.instrument.str()})));
}

void ChannelsDialog::Open(int channel, int door) {
  if (door == kDetails) {
    EditChannelDetails(this, station_, channel);
    // The instrument name in the label may have been edited in the details dialog.
    ShowLabel(channel);
    return;
  }
  const auto& open = SettingsOptions().open_record_dialog;
  if (open) open(kDoorDialog[door], channel);
}

void ChannelsDialog::Store() {
  ChannelTable& channels = station_.channels();
  bool active_changed = false;
  for (int k = 0; k < kChannelCount; ++k) {
    Channel& c = channels[k];
    const Row& row = rows[static_cast<size_t>(k)];
    const int32_t active = row.active->isChecked() ? 1 : 0;
    // Compared before the new value is stored; changes to display or integrate do not touch the
    // hardware.
    if (active != c.active) active_changed = true;
    c.active = active;
    c.display = row.display->isChecked() ? 1 : 0;
    c.integrate = row.integrate->isChecked() ? 1 : 0;
  }
  // Checked once all rows are stored, so that at least one channel stays displayed: with every box
  // cleared, channel 0 is switched on.
  bool any_displayed = false;
  for (int k = 0; k < kChannelCount; ++k) any_displayed = any_displayed || channels[k].display;
  if (!any_displayed) channels[0].display = 1;
  // One initialisation covers all changed channels, after the whole table is up to date.
  if (active_changed) ReinitializeAfterSettings(station_.acquisition());
}

bool ChannelsDialog::Edit() {
  return ExecDialog(this, "Channels") == QDialog::Accepted;
}

bool ShowChannelsDialog(QWidget* parent, Station& station, bool property_sheet) {
  ChannelsDialog dialog(station, property_sheet, parent);
  return dialog.Edit();
}

}  // namespace corv::ui
