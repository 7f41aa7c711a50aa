/*
 * Puts a channel's datalogger and autorange settings into numbered controls and writes them back
 * on OK. The constructor fills the controls from the channel and leaves the channel untouched; the
 * OK handler calls Store, which copies the controls into the same live channel, and then accepts.
 * Edit runs the dialog through the registry, so a refused dialog returns false with nothing
 * stored. The channel is held by reference, so the table must outlive the dialog.
 */
#include "ui/DataloggerDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QVBoxLayout>
#include <cmath>

#include "ui/RecordDialogParts.h"
#include "ui/SettingsDialogSupport.h"
#include "ui/SettingsTexts.h"
#include "ui/SettingsValues.h"
#include "ui/UiTexts.h"

namespace corv::ui {

namespace {
// Drops the fraction toward zero, so 12.9 shows as 12. Store reads the shown text back, so
// confirming without an edit also gives up the fraction.
QString Whole(double v) {
  return QString::number(static_cast<long long>(std::trunc(v)));
}
}  // namespace

DataloggerDialog::DataloggerDialog(ChannelTable& channels, int channel, QWidget* parent)
    : QDialog(parent), channel_(channels[channel]), point_(DialogDecimalPoint()) {
  RegisterSettingsTexts();
  setWindowTitle(Q(Message(text::kDataloggerTitle, {int64_t{channel + 1}})));
  // The const view keeps the filling of the controls from changing the channel; writing is left to
  // Store.
  const Channel& c = channel_;
  const int L = text::kDataloggerLabels;
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // One validator serves the whole-number fields. It still lets a field be empty while typing, and
  // Store does not ask it, so Store can meet empty text.
  auto* whole = new QIntValidator(0, 999999, this);

  // The number given to a control is what the tooltip lookup finds it by, together with the dialog
  // key "Datalogger". Changing a number detaches the control from its text.
  on = Numbered(new QCheckBox(T(L + 0), this), 1000);
  on->setChecked(c.datalogger != 0);
  grid->addWidget(on, 0, 0);
  offset = Numbered(new QLineEdit(Q(ShowReal(c.datalogger_offset, 3, point_)), this), 1001);
  gain = Numbered(new QLineEdit(Q(ShowReal(c.datalogger_gain, 3, point_)), this), 1002);
  grid->addWidget(new QLabel(T(L + 1), this), 1, 0);
  grid->addWidget(offset, 1, 1);
  grid->addWidget(new QLabel(T(L + 2), this), 2, 0);
  grid->addWidget(gain, 2, 1);
  use_calibration = Numbered(new QCheckBox(T(L + 3), this), 1003);
  use_calibration->setChecked(c.datalogger_calibration != 0);
  component = Numbered(new QLineEdit(QString::number(c.datalogger_component), this), 1004);
  component->setValidator(whole);
  grid->addWidget(use_calibration, 3, 0);
  grid->addWidget(component, 3, 1);
  output = Numbered(new QCheckBox(T(L + 4), this), 1005);
  output->setChecked(c.datalogger_output != 0);
  output_channel = Numbered(new QComboBox(this), 1006);
  for (int k = 1; k <= kChannelCount; ++k) output_channel->addItem(QString::number(k));
  // The channel is stored from 0 but listed from 1: a stored 0 selects the item "1". A stored
  // value outside the list selects nothing instead of a wrong channel.
  output_channel->setCurrentIndex(c.datalogger_output_channel >= 0 &&
                                          c.datalogger_output_channel < kChannelCount
                                      ? c.datalogger_output_channel
                                      : -1);
  grid->addWidget(output, 4, 0);
  grid->addWidget(output_channel, 4, 1);
  decimals = Numbered(new QLineEdit(QString::number(c.datalogger_decimals), this), 1007);
  // Unlike the other whole-number fields this one accepts -1, which is why Store reads it with
  // ReadSigned.
  decimals->setValidator(new QIntValidator(-1, 15, this));
  grid->addWidget(new QLabel(T(L + 5), this), 5, 0);
  grid->addWidget(decimals, 5, 1);
  grid->addWidget(new QLabel(T(L + 6), this), 5, 2);
  save_period = Numbered(new QLineEdit(QString::number(c.datalogger_save_period), this), 1008);
  save_period->setValidator(whole);
  grid->addWidget(new QLabel(T(L + 7), this), 6, 0);
  grid->addWidget(save_period, 6, 1);
  grid->addWidget(new QLabel(T(L + 8), this), 6, 2);
  layout->addLayout(grid);

  auto* box = new QGroupBox(T(L + 9), this);
  auto* ag = new QGridLayout(box);
  high = Numbered(new QLineEdit(Whole(c.autorange_high), box), 1009);
  high->setValidator(whole);
  ag->addWidget(new QLabel(T(L + 10), box), 0, 0);
  ag->addWidget(high, 0, 1);
  ag->addWidget(new QLabel(T(L + 11), box), 0, 2);
  use_component = Numbered(new QCheckBox(T(L + 3), box), 1010);
  use_component->setChecked(c.autorange_use_component != 0);
  autorange_component = Numbered(new QLineEdit(QString::number(c.autorange_component), box), 1011);
  autorange_component->setValidator(whole);
  ag->addWidget(use_component, 1, 0);
  ag->addWidget(autorange_component, 1, 1);
  use_relay = Numbered(new QCheckBox(T(L + 12), box), 1012);
  use_relay->setChecked(c.autorange_use_relay != 0);
  relay = Numbered(new QComboBox(box), 1013);
  // The relay descriptions come from channel 0 whichever channel is edited. Relay 0 is listed as
  // "A" followed by its description in parentheses, and the list position is the stored relay
  // number.
  for (int r = 0; r < kRelayCount; ++r)
    relay->addItem(QString("%1 (%2)")
                       .arg(QChar('A' + r))
                       .arg(Q(channels[0].event_descriptions[static_cast<size_t>(r)].str())));
  relay->setCurrentIndex(
      c.autorange_relay >= 0 && c.autorange_relay < kRelayCount ? c.autorange_relay : -1);
  ag->addWidget(use_relay, 2, 0);
  ag->addWidget(relay, 2, 1);
  low = Numbered(new QLineEdit(Whole(c.autorange_low), box), 1014);
  low->setValidator(whole);
  ag->addWidget(new QLabel(T(L + 13), box), 3, 0);
  ag->addWidget(low, 3, 1);
  ag->addWidget(new QLabel(T(L + 14), box), 3, 2);
  layout->addWidget(box);

  // Store must come before accept, so that the channel already holds the new values when exec
  // returns to Edit.
  layout->addWidget(parts::OkCancel(this, [this] {
    Store();
    accept();
  }));
}

// Copies the controls field by field without checking them against each other. It can be called
// without the dialog being shown, since the constructor has filled the controls.
void DataloggerDialog::Store() {
  Channel& c = channel_;
  c.datalogger = on->isChecked() ? 1 : 0;
  ReadReal(S(offset->text()), point_, c.datalogger_offset);
  ReadReal(S(gain->text()), point_, c.datalogger_gain);
  c.datalogger_calibration = use_calibration->isChecked() ? 1 : 0;
  c.datalogger_component = ReadWhole(S(component->text()));
  c.datalogger_output = output->isChecked() ? 1 : 0;
  // A list without a selection has index -1, which is stored as 0. A channel number that was out
  // of range on opening therefore becomes 0 on OK, even if the list was not touched.
  c.datalogger_output_channel = std::max(0, output_channel->currentIndex());
  c.datalogger_decimals = ReadSigned(S(decimals->text()));
  c.datalogger_save_period = ReadWhole(S(save_period->text()));
  c.autorange_high = ReadWhole(S(high->text()));
  c.autorange_use_component = use_component->isChecked() ? 1 : 0;
  c.autorange_component = ReadWhole(S(autorange_component->text()));
  c.autorange_use_relay = use_relay->isChecked() ? 1 : 0;
  c.autorange_relay = std::max(0, relay->currentIndex());
  c.autorange_low = ReadWhole(S(low->text()));
}

bool DataloggerDialog::Edit() {
  return ExecDialog(this, "Datalogger") == QDialog::Accepted;
}

}  // namespace corv::ui
