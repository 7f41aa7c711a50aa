/*
 * Edits the settings of one channel in the station's channel table. The constructor fills the
 * widgets from the channel record, the widgets hold the edits while the dialog is open, and OK
 * runs Store, which writes them back, so Cancel leaves these fields as they were. A flag shared
 * through HardwareSettingsChanged() is cleared on construction, raised by Store when a setting
 * that needs the hardware set up again differs, and tested at its end. One decimal point, taken at
 * construction, serves both for showing and for reading numbers.
 */
#include "ui/ChannelDetailsDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "acquisition/RunControl.h"
#include "acquisition/SerialPorts.h"
#include "station/Station.h"
#include "ui/DataloggerDialog.h"
#include "ui/RecordDialogParts.h"
#include "ui/SettingsDialogSupport.h"
#include "ui/SettingsTexts.h"
#include "ui/SettingsValues.h"
#include "ui/UiTexts.h"

namespace corv::ui {

namespace {

// Base of the dialog's text ids: captions are given as offsets from it, and offset 2 is the unit
// text shared by the three time fields.
constexpr int L = text::kDetailsLabels;

// Channels are stored from 0 and shown from 1, so index 3 shows "4". A negative index means no
// channel and shows "1", which gives the field a number to start from when its box is ticked.
QString ChannelNumberText(int32_t index) {
  return QString::number(index >= 0 ? index + 1 : 1);
}

// Drops the fraction toward zero before formatting: 1500.7 is shown as 1500 thousandths.
QString WholeMinutes(double milli_minutes, char point) {
  return Q(ShowMinutes(static_cast<int32_t>(std::trunc(milli_minutes)), point));
}

}  // namespace

ChannelDetailsDialog::ChannelDetailsDialog(Station& station, int channel, QWidget* parent)
    : QDialog(parent), station_(station), channel_(channel), point_(DialogDecimalPoint()) {
  RegisterSettingsTexts();
  // The flag outlives the dialog, so a change left over from an earlier one would otherwise make
  // Store initialise the hardware without need.
  HardwareSettingsChanged() = false;
  const Channel& c = station.channels()[channel];
  setWindowTitle(Q(Message(text::kChannelDetailsTitle, {int64_t{channel + 1}})));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int row = 0;
  // Adds one captioned row and moves on to the next. `label` and `unit` are offsets from L; a unit
  // of 0 means none, although 0 is a valid label offset. The buddy lets the caption's mnemonic
  // move the focus to the field.
  auto line = [&](int label, QWidget* field, int unit = 0) {
    auto* caption = new QLabel(T(L + label), this);
    caption->setBuddy(field);
    grid->addWidget(caption, row, 0);
    grid->addWidget(field, row, 1);
    if (unit != 0) grid->addWidget(new QLabel(T(L + unit), this), row, 2);
    ++row;
  };
  description = Numbered(new QLineEdit(Q(c.instrument.str()), this), 1000);
  description->setMaxLength(24);
  line(0, description);
  end_time = Numbered(new QLineEdit(Q(ShowMinutes(c.run_length, point_)), this), 1001);
  line(1, end_time, 2);
  layout->addLayout(grid);

  auto* limits = new QGroupBox(T(L + 3), this);
  auto* lg = new QHBoxLayout(limits);
  max = Numbered(new QLineEdit(Q(ShowReal(c.display_max, 3, point_)), limits), 1002);
  min = Numbered(new QLineEdit(Q(ShowReal(c.display_min, 3, point_)), limits), 1003);
  lg->addWidget(new QLabel(T(L + 4), limits));
  lg->addWidget(max);
  lg->addWidget(new QLabel(T(L + 5), limits));
  lg->addWidget(min);
  lg->addWidget(new QLabel(T(L + 6), limits));
  layout->addWidget(limits);

  auto* groups = new QGroupBox(T(L + 7), this);
  auto* gg = new QHBoxLayout(groups);
  auto* group_buttons = new QButtonGroup(this);
  // The button ids 0 to 3 are the stored group, the captions 1 to 4 what the user sees.
  for (int g = 0; g < 4; ++g) {
    timebase[static_cast<size_t>(g)] =
        Numbered(new QRadioButton(QString::number(g + 1), groups), 1004 + g);
    group_buttons->addButton(timebase[static_cast<size_t>(g)], g);
    gg->addWidget(timebase[static_cast<size_t>(g)]);
  }
  // A group outside 0 to 3 leaves all four buttons unchecked, and Store then keeps the stored
  // value.
  if (c.group >= 0 && c.group < 4) timebase[static_cast<size_t>(c.group)]->setChecked(true);
  remote_start = Numbered(new QCheckBox(T(L + 8), groups), 1008);
  remote_start->setChecked(c.remote_start != 0);
  gg->addWidget(remote_start);
  layout->addWidget(groups);

  auto* more = new QGridLayout;
  baseline = Numbered(new QCheckBox(T(L + 9), this), 1009);
  // The tick and the number come from one stored index: negative means off, anything else on.
  baseline->setChecked(c.baseline_channel >= 0);
  baseline_channel = Numbered(new QLineEdit(ChannelNumberText(c.baseline_channel), this), 1010);
  baseline_channel->setMaximumWidth(50);
  overlay = Numbered(new QCheckBox(T(L + 10), this), 1011);
  overlay->setChecked(c.overlay >= 0);
  overlay_channel = Numbered(new QLineEdit(ChannelNumberText(c.overlay), this), 1012);
  overlay_channel->setMaximumWidth(50);
  more->addWidget(baseline, 0, 0);
  more->addWidget(baseline_channel, 0, 1);
  more->addWidget(overlay, 1, 0);
  more->addWidget(overlay_channel, 1, 1);
  relative_start = Numbered(new QLineEdit(WholeMinutes(c.relative_start, point_), this), 1013);
  unretained = Numbered(new QLineEdit(WholeMinutes(c.unretained, point_), this), 1014);
  auto* relative_label = new QLabel(T(L + 11), this);
  relative_label->setBuddy(relative_start);
  more->addWidget(relative_label, 2, 0);
  more->addWidget(relative_start, 2, 1);
  more->addWidget(new QLabel(T(L + 2), this), 2, 2);
  auto* unretained_label = new QLabel(T(L + 12), this);
  unretained_label->setBuddy(unretained);
  more->addWidget(unretained_label, 3, 0);
  more->addWidget(unretained, 3, 1);
  more->addWidget(new QLabel(T(L + 2), this), 3, 2);
  layout->addLayout(more);

  auto* control = new QGroupBox(T(L + 13), this);
  auto* cg = new QHBoxLayout(control);
  auto* control_buttons = new QButtonGroup(this);
  for (int k = 0; k < 3; ++k) {
    control_by[static_cast<size_t>(k)] =
        Numbered(new QRadioButton(T(L + 14 + k), control), 1015 + k);
    control_buttons->addButton(control_by[static_cast<size_t>(k)], k);
    cg->addWidget(control_by[static_cast<size_t>(k)]);
  }
  if (c.temperature_type >= 0 && c.temperature_type < 3)
    control_by[static_cast<size_t>(c.temperature_type)]->setChecked(true);
  cg->addSpacing(12);
  cg->addWidget(new QLabel(T(L + 22) + "  " + T(L + 17), control));
  pump_port = Numbered(new QLineEdit(QString::number(c.pump_port), control), 1018);
  // The validator limits typing but lets unfinished text such as an empty field stand, so Store
  // checks the number again.
  pump_port->setValidator(new QIntValidator(0, kMaxComPort, this));
  pump_port->setMaximumWidth(50);
  cg->addWidget(pump_port);
  layout->addWidget(control);

  auto* options = new QGridLayout;
  absorbance = Numbered(new QCheckBox(T(L + 18), this), 1019);
  absorbance->setChecked(c.absorbance_mode != 0);
  options->addWidget(absorbance, 0, 0);
  norm_area = Numbered(new QLineEdit(Q(ShowReal(c.norm_area_adjustment, 4, point_)), this), 1020);
  options->addWidget(new QLabel(T(L + 19), this), 1, 0);
  options->addWidget(norm_area, 1, 1);
  reverse_polarity = Numbered(new QCheckBox(T(L + 20), this), 1021);
  reverse_polarity->setChecked(c.reverse_polarity != 0);
  options->addWidget(reverse_polarity, 2, 0);
  acquire_from_previous = Numbered(new QCheckBox(T(L + 21), this), 1022);
  acquire_from_previous->setChecked(c.acquire_from_previous != 0);
  // Channel 0 has no channel before it to acquire from.
  acquire_from_previous->setEnabled(channel > 0);
  options->addWidget(acquire_from_previous, 3, 0);
  datalogger = Numbered(new QPushButton(this), 1023);
  // Push buttons in a dialog are auto-default, so without this Enter could open the datalogger
  // settings instead of confirming.
  datalogger->setAutoDefault(false);
  ShowDataloggerLabel();
  options->addWidget(datalogger, 3, 1);
  layout->addLayout(options);
  // The label is read again from the channel however the datalogger dialog ended, as its result is
  // not looked at.
  connect(datalogger, &QPushButton::clicked, this, [this] {
    DataloggerDialog dialog(station_.channels(), channel_, this);
    dialog.Edit();
    ShowDataloggerLabel();
  });

  layout->addWidget(parts::OkCancel(this, [this] {
    Store();
    accept();
  }));
  description->setFocus();
  description->selectAll();
}

void ChannelDetailsDialog::ShowDataloggerLabel() {
  const bool on = station_.channels()[channel_].datalogger != 0;
  datalogger->setText(T(on ? text::kDataloggerOn : text::kDataloggerOff));
}

// Copies the widgets into the channel record. Settings that concern the hardware are compared with
// the old value before it is overwritten; the other fields are simply stored.
void ChannelDetailsDialog::Store() {
  Channel& c = station_.channels()[channel_];
  c.instrument = S(description->text().left(24));
  ReadMinutes(S(end_time->text()), point_, c.run_length);
  ReadReal(S(max->text()), point_, c.display_max);
  ReadReal(S(min->text()), point_, c.display_min);
  // With no button checked the loop assigns nothing and the group stays as it was.
  for (int g = 0; g < 4; ++g)
    if (timebase[static_cast<size_t>(g)]->isChecked()) c.group = g;
  const int32_t remote = remote_start->isChecked() ? 1 : 0;
  if (remote != c.remote_start) HardwareSettingsChanged() = true;
  c.remote_start = remote;
  c.baseline_channel = ChannelChoice(baseline->isChecked(), S(baseline_channel->text()));
  c.overlay = ChannelChoice(overlay->isChecked(), S(overlay_channel->text()));
  // Both times are read into `mm` and stored only when reading succeeds. The test matters because
  // `mm` is reused: without it, a failed second read could store the first time in `unretained`.
  int32_t mm = 0;
  if (ReadMinutes(S(relative_start->text()), point_, mm)) c.relative_start = mm;
  if (ReadMinutes(S(unretained->text()), point_, mm)) c.unretained = mm;
  for (int k = 0; k < 3; ++k)
    if (control_by[static_cast<size_t>(k)]->isChecked()) c.temperature_type = k;
  bool port_read = false;
  // toInt gives 0 for text that is no number, and 0 is within the accepted range. Only `port_read`
  // tells an empty field, which keeps the old port, from a typed 0.
  const int port = pump_port->text().trimmed().toInt(&port_read);
  if (port_read && port >= 0 && port <= kMaxComPort) {
    if (port != c.pump_port) HardwareSettingsChanged() = true;
    c.pump_port = port;
  }
  c.absorbance_mode = absorbance->isChecked() ? 1 : 0;
  ReadReal(S(norm_area->text()), point_, c.norm_area_adjustment);
  c.reverse_polarity = reverse_polarity->isChecked() ? 1 : 0;
  const int32_t chained = acquire_from_previous->isChecked() ? 1 : 0;
  if (chained != c.acquire_from_previous) HardwareSettingsChanged() = true;
  c.acquire_from_previous = chained;
  // Runs last so that the channel already holds its new values. It tests the shared flag, not just
  // the comparisons above, so a change flagged elsewhere while the dialog was open counts too.
  if (HardwareSettingsChanged()) ReinitializeAfterSettings(station_.acquisition());
}

bool ChannelDetailsDialog::Edit() {
  return ExecDialog(this, "Details") == QDialog::Accepted;
}

// An index out of range is turned away before the constructor uses it on the channel table.
bool EditChannelDetails(QWidget* parent, Station& station, int channel) {
  if (channel < 0 || channel >= kChannelCount) return false;
  ChannelDetailsDialog dialog(station, channel, parent);
  return dialog.Edit();
}

}  // namespace corv::ui
