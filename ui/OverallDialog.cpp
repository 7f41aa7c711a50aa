/*
 * Shows the method's overall settings, the first channel's port and rate and the acquisition's
 * software loopback in one dialog, and writes the fields back in a single pass. The constructor
 * fills the widgets from the station, Store copies them into it when OK is pressed, and Cancel
 * skips Store. HardwareSettingsChanged() is a flag reached by reference: the constructor clears
 * it, the Arduino search and Store may raise it, and Store then reinitializes the acquisition if
 * it is set. The autosave period and the e-mail dialog are reached through callbacks in
 * SettingsOptions(), which may be empty.
 */
#include "ui/OverallDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QVBoxLayout>

#include "acquisition/RunControl.h"
#include "acquisition/SerialPorts.h"
#include "core/TimeBase.h"
#include "station/Station.h"
#include "ui/PumpCalibrationDialog.h"
#include "ui/SettingsDialogSupport.h"
#include "ui/SettingsTexts.h"
#include "ui/SettingsValues.h"
#include "ui/UiTexts.h"

namespace corv::ui {

namespace {

constexpr int L = text::kOverallLabels - 1;  // L + n is text 19260 + n
// The position in this array is the entry number in the board combo box, so its order must match
// the five texts from L + 4 on. kArduinoEntry must stay the index of kBoardArduino, and the loops
// that use 5 must follow if a model is added.
constexpr int32_t kBoardModels[] = {kBoardS4, kBoardS1, kBoardU6, kBoardU1, kBoardArduino};
constexpr int kArduinoEntry = 4;
// The position here is the channel's rate_index and the number given to RateOfIndex, so "10Hz" is
// index 3. The constructor's range check against 7 has to follow the length of this list.
constexpr const char* kRateNames[] = {"1Hz", "2Hz", "5Hz", "10Hz", "20Hz", "50Hz", "100Hz"};

int BoardEntry(int32_t model) {
  for (int i = 0; i < 5; ++i)
    if (kBoardModels[i] == model) return i;
  return 0;
}

// Settings keep flags as int32_t, and any nonzero value shows as checked. Flag writes back only 0
// or 1, so a stored 2 becomes 1 after OK.
QCheckBox* Check(QWidget* parent, int label, int id, int32_t value) {
  auto* box = Numbered(new QCheckBox(T(L + label), parent), id);
  box->setChecked(value != 0);
  return box;
}

// The buddy link lets the caption's mnemonic key, if its text has one, move the focus to the field
// beside it.
QLabel* Caption(QWidget* parent, int label, QWidget* buddy) {
  auto* caption = new QLabel(T(L + label), parent);
  caption->setBuddy(buddy);
  return caption;
}

int32_t Flag(const QCheckBox* box) {
  return box->isChecked() ? 1 : 0;
}

}  // namespace

// Stored gradient units per displayed volt: 5 V is stored as 50000 in high resolution and as 500
// otherwise. It asks the station on each call, so the constructor's division and Store's
// multiplication agree only while HighResolution() stays the same.
double OverallDialog::GradientScale() {
  return station_.programs().HighResolution() ? 10000.0 : 100.0;
}

// Only reads the station's settings; edits stay in the widgets until Store. point_ is fixed here
// once, so numbers are shown and read back with the same decimal point.
OverallDialog::OverallDialog(Station& station, QWidget* parent)
    : QDialog(parent), station_(station), point_(DialogDecimalPoint()) {
  RegisterSettingsTexts();
  // Has to come before the Arduino search at the end of the constructor, which may raise the flag
  // again. Without the reset, a change left over from an earlier dialog would make this one's OK
  // reinitialize the hardware.
  HardwareSettingsChanged() = false;
  const OverallSettings& o = station.method().overall;
  const Channel& first = station.channels()[0];
  setWindowTitle(T(text::kOverallTitle));
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  layout->addLayout(left);
  layout->addLayout(right);

  auto* top = new QGridLayout;
  unknown_label = Numbered(new QLineEdit(Q(o.unknown_label.str()), this), 1000);
  // Besides limiting typing, setMaxLength cuts text already in the field, so a longer stored label
  // would come back from OK shortened to 15 characters.
  unknown_label->setMaxLength(15);
  top->addWidget(Caption(this, 1, unknown_label), 0, 0);
  top->addWidget(unknown_label, 0, 1);
  retention_windows = Check(this, 2, 1001, o.show_retention_windows);
  top->addWidget(retention_windows, 1, 0, 1, 2);
  board = Numbered(new QComboBox(this), 1002);
  for (int i = 0; i < 5; ++i) board->addItem(T(L + 4 + i));
  // Remembered so that Store can tell a choice by the user from the entry shown at the start.
  board_shown_ = BoardEntry(o.board_model);
  board->setCurrentIndex(board_shown_);
  top->addWidget(new QLabel(T(L + 3), this), 2, 0);
  top->addWidget(board, 2, 1);
  port = Numbered(new QLineEdit(QString::number(first.port_number), this), 1003);
  port->setValidator(new QIntValidator(0, 9999, this));
  top->addWidget(Caption(this, 9, port), 3, 0);
  top->addWidget(port, 3, 1);
  rate = Numbered(new QComboBox(this), 1004);
  for (const char* name : kRateNames) rate->addItem(name);
  // An index outside 0 to 6 is shown as 1Hz. Store then finds entry 0 different from the channel's
  // index and treats it as a hardware change.
  rate->setCurrentIndex(first.rate_index >= 0 && first.rate_index < 7 ? first.rate_index : 0);
  top->addWidget(new QLabel(T(L + 10), this), 4, 0);
  top->addWidget(rate, 4, 1);
  left->addLayout(top);

  auto* labels = new QGroupBox(T(L + 11), this);
  auto* lg = new QGridLayout(labels);
  const int32_t flags[] = {o.label_by_number, o.label_by_name, o.label_by_abbrev_name,
                           o.label_by_retention, o.label_by_textcalc1};
  // The order of flags must match the pointer array in Store, as both are indexed like label_by.
  // The boxes fill two columns: i = 3 lands in row 1, column 1.
  for (int i = 0; i < 5; ++i) {
    label_by[static_cast<size_t>(i)] = Check(labels, 12 + i, 1005 + i, flags[i]);
    lg->addWidget(label_by[static_cast<size_t>(i)], i / 2, i % 2);
  }
  left->addWidget(labels);

  auto* gradient = new QGroupBox(T(L + 17), this);
  auto* gg = new QHBoxLayout(gradient);
  gradient_min = Numbered(
      new QLineEdit(Q(ShowReal(o.gradient_min / GradientScale(), 3, point_)), gradient), 1010);
  gradient_max = Numbered(
      new QLineEdit(Q(ShowReal(o.gradient_max / GradientScale(), 3, point_)), gradient), 1011);
  gg->addWidget(new QLabel(T(text::kDetailsLabels + 5), gradient));  // "Min:"
  gg->addWidget(gradient_min);
  gg->addWidget(new QLabel(T(text::kDetailsLabels + 4), gradient));  // "Max:"
  gg->addWidget(gradient_max);
  gg->addWidget(new QLabel(T(L + 18), gradient));
  left->addWidget(gradient);

  auto* graph = new QGroupBox(T(L + 19), this);
  auto* grg = new QGridLayout(graph);
  scale_x = Numbered(new QLineEdit(Q(ShowReal(o.graph_label_scale_x, 2, point_)), graph), 1012);
  precision_x = Numbered(new QLineEdit(QString::number(o.graph_label_precision_x), graph), 1013);
  scale_y = Numbered(new QLineEdit(Q(ShowReal(o.graph_label_scale_y, 2, point_)), graph), 1014);
  precision_y = Numbered(new QLineEdit(QString::number(o.graph_label_precision_y), graph), 1015);
  grg->addWidget(new QLabel(T(L + 20), graph), 0, 0);
  grg->addWidget(scale_x, 0, 1);
  grg->addWidget(new QLabel(T(L + 21), graph), 0, 2);
  grg->addWidget(precision_x, 0, 3);
  grg->addWidget(new QLabel(T(L + 22), graph), 1, 0);
  grg->addWidget(scale_y, 1, 1);
  grg->addWidget(new QLabel(T(L + 21), graph), 1, 2);
  grg->addWidget(precision_y, 1, 3);
  left->addWidget(graph);

  auto* period = new QGroupBox(T(L + 23), this);
  auto* pg = new QHBoxLayout(period);
  display_start = Numbered(new QLineEdit(Q(ShowMinutes(o.display_start, point_)), period), 1016);
  display_end = Numbered(new QLineEdit(Q(ShowMinutes(o.display_end, point_)), period), 1017);
  pg->addWidget(new QLabel(T(L + 24), period));
  pg->addWidget(display_start);
  pg->addWidget(new QLabel(T(L + 25), period));
  pg->addWidget(display_end);
  left->addWidget(period);

  auto* mdl = new QHBoxLayout;
  mdl_limit = Numbered(new QLineEdit(Q(ShowReal(o.mdl_limit, 1, point_)), this), 1018);
  mdl_name = Numbered(new QLineEdit(Q(o.mdl_limit_name.str()), this), 1019);
  mdl_name->setMaxLength(8);
  mdl->addWidget(Caption(this, 28, mdl_limit));
  mdl->addWidget(mdl_limit);
  mdl->addWidget(new QLabel(T(L + 29), this));
  mdl->addWidget(mdl_name);
  left->addLayout(mdl);
  auto* path = new QHBoxLayout;
  data_path = Numbered(new QLineEdit(Q(o.data_file_path.str()), this), 1020);
  data_path->setMaxLength(250);
  path->addWidget(Caption(this, 30, data_path));
  path->addWidget(data_path);
  left->addLayout(path);
  auto* title = new QHBoxLayout;
  window_title = Numbered(new QLineEdit(Q(o.window_title.str()), this), 1021);
  window_title->setMaxLength(254);
  title->addWidget(new QLabel(T(L + 41), this));
  title->addWidget(window_title);
  left->addLayout(title);

  label_vertical = Check(this, 26, 1022, o.label_vertical);
  overwrite_protect = Check(this, 27, 1023, o.postrun_overwrite_protect);
  reset_relays = Check(this, 31, 1024, o.reset_relays);
  hardware_loopback = Check(this, 32, 1025, o.hardware_loopback);
  // Unlike its neighbours, this value lives in the acquisition context and not in the method's
  // settings.
  software_loopback = Check(this, 33, 1026, station.acquisition().software_loopback);
  drag_zero = Check(this, 34, 1027, o.can_drag_zero_axis);
  both_formats = Check(this, 36, 1028, o.save_both_formats);
  thumbnails = Check(this, 39, 1029, o.save_thumbnails);
  zoom_rectangle = Check(this, 40, 1030, o.can_zoom_by_rectangle);
  for (QCheckBox* b : {label_vertical, overwrite_protect, reset_relays, hardware_loopback,
                       software_loopback, drag_zero, both_formats, thumbnails, zoom_rectangle})
    right->addWidget(b);
  // The two loopbacks exclude each other.
  connect(hardware_loopback, &QCheckBox::toggled, this, [this](bool on) {
    // Clearing the other box fires its toggled signal with false, which its handler ignores, so
    // the two cannot trigger each other endlessly. Both may be off.
    if (on) software_loopback->setChecked(false);
  });
  connect(software_loopback, &QCheckBox::toggled, this, [this](bool on) {
    if (on) hardware_loopback->setChecked(false);
  });
  auto* save = new QHBoxLayout;
  const auto& options = SettingsOptions();
  // With no callback to ask, the period shows as 0. The value is kept so that Store can see
  // whether it was changed.
  autosave_shown_ = options.autosave_minutes ? options.autosave_minutes() : 0.0;
  autosave = Numbered(new QLineEdit(Q(ShowReal(autosave_shown_, 1, point_)), this), 1031);
  autosave->setMaximumWidth(60);
  save->addWidget(new QLabel(T(L + 37), this));
  save->addWidget(autosave);
  save->addWidget(new QLabel(T(L + 38), this));
  right->addLayout(save);
  pump_calibration = Numbered(new QPushButton(T(L + 35), this), 1032);
  email = Numbered(new QPushButton(T(L + 42), this), 1033);
  email->setEnabled(static_cast<bool>(options.open_email_dialog));
  for (QPushButton* b : {pump_calibration, email}) {
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one of these instead of OK.
    b->setAutoDefault(false);
    right->addWidget(b);
  }
  connect(pump_calibration, &QPushButton::clicked, this, [this] {
    PumpCalibrationDialog dialog(station_.method().overall, this);
    dialog.Edit();
  });
  connect(email, &QPushButton::clicked, this, [] {
    if (SettingsOptions().open_email_dialog) SettingsOptions().open_email_dialog();
  });
  right->addStretch();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(T(text::kOk));
  buttons->button(QDialogButtonBox::Cancel)->setText(T(text::kCancel));
  right->addWidget(buttons);
  // Store runs before accept, so the station already holds the new values when Edit returns. Store
  // returns nothing, so no field's content keeps the dialog open.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    Store();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // An Arduino with port 0 has no port chosen yet, so the search runs at once on opening.
  if (o.board_model == kBoardArduino && first.port_number == 0) SearchArduino();
  // activated fires only for a choice by the user, not for setCurrentIndex, and also when the same
  // entry is picked again. Choosing Arduino a second time therefore repeats the search.
  connect(board, &QComboBox::activated, this, [this](int entry) {
    if (entry == kArduinoEntry) SearchArduino();
  });
  unknown_label->setFocus();
  unknown_label->selectAll();
}

// Puts the port found into the field only; the channel gets it in Store. A result of 0 means none
// was found and leaves the field and the flag alone. The flag is raised even if the number equals
// the old one, so OK then reinitializes in any case.
void OverallDialog::SearchArduino() {
  const int found =
      FindArduinoPort(station_.settings(), station_.host(), SettingsOptions().sysfs_root);
  if (found == 0) return;
  port->setText(QString::number(found));
  HardwareSettingsChanged() = true;
}

// Order matters here: port, board and rate are compared with the old values before those are
// overwritten, and the reinitialization comes after the hardware fields are written.
void OverallDialog::Store() {
  OverallSettings& o = station_.method().overall;
  ChannelTable& channels = station_.channels();
  o.unknown_label = S(unknown_label->text());
  int32_t* flags[] = {&o.label_by_number, &o.label_by_name, &o.label_by_abbrev_name,
                      &o.label_by_retention, &o.label_by_textcalc1};
  for (size_t i = 0; i < 5; ++i) *flags[i] = Flag(label_by[i]);
  o.label_vertical = Flag(label_vertical);
  o.show_retention_windows = Flag(retention_windows);
  o.reset_relays = Flag(reset_relays);
  o.postrun_overwrite_protect = Flag(overwrite_protect);
  o.save_both_formats = Flag(both_formats);
  ReadMinutes(S(display_start->text()), point_, o.display_start);
  ReadMinutes(S(display_end->text()), point_, o.display_end);

  const int32_t port_number = ReadWhole(S(port->text()));
  // A model the list does not hold shows as its first entry and is stored
  // as that; only a choice the user made counts as a change.
  const int32_t model = kBoardModels[std::max(0, board->currentIndex())];
  if (port_number != channels[0].port_number || board->currentIndex() != board_shown_)
    HardwareSettingsChanged() = true;
  channels[0].port_number = port_number;
  // The name is just the number in digits, 12 giving "12", and must change together with
  // port_number. Only the first channel's port is edited here.
  channels[0].port_name = std::to_string(port_number);
  o.board_model = model;
  // A combo box without a current entry reports -1; the maximum turns that into entry 0.
  const int index = std::max(0, rate->currentIndex());
  if (index != channels[0].rate_index) HardwareSettingsChanged() = true;
  // The rate is common to the whole table, although the dialog shows and compares only the first
  // channel's. rate_hz is derived from the index, so the two are set together.
  for (Channel& c : channels) {
    c.rate_index = index;
    c.rate_hz = RateOfIndex(index);
  }

  ReadReal(S(mdl_limit->text()), point_, o.mdl_limit);
  o.mdl_limit_name = S(mdl_name->text());
  // volts is shared by both gradient limits, and each limit is replaced only if its text could be
  // read. The cast drops the fraction: at scale 100, 1.239 V becomes 123.
  double volts = 0;
  if (ReadReal(S(gradient_min->text()), point_, volts))
    o.gradient_min = static_cast<int32_t>(volts * GradientScale());
  if (ReadReal(S(gradient_max->text()), point_, volts))
    o.gradient_max = static_cast<int32_t>(volts * GradientScale());
  o.data_file_path = S(data_path->text());
  o.hardware_loopback = Flag(hardware_loopback);
  AcquisitionContext& acquisition = station_.acquisition();
  if (software_loopback->isChecked() != acquisition.software_loopback)
    acquisition.software_loopback = !acquisition.software_loopback;
  // The flag may come from the comparisons above or from an Arduino search while the dialog was
  // open. By now port, board, rate and both loopbacks hold their new values.
  if (HardwareSettingsChanged()) ReinitializeAfterSettings(acquisition);

  ReadReal(S(scale_x->text()), point_, o.graph_label_scale_x);
  o.graph_label_precision_x = ReadWhole(S(precision_x->text()));
  ReadReal(S(scale_y->text()), point_, o.graph_label_scale_y);
  o.graph_label_precision_y = ReadWhole(S(precision_y->text()));
  // Starts from the period fetched on opening, and the callback is called only if the number read
  // differs from it.
  double minutes = autosave_shown_;
  ReadReal(S(autosave->text()), point_, minutes);
  const auto& options = SettingsOptions();
  if (minutes != autosave_shown_ && options.set_autosave_minutes)
    options.set_autosave_minutes(minutes);
  o.save_thumbnails = Flag(thumbnails);
  o.can_drag_zero_axis = Flag(drag_zero);
  o.can_zoom_by_rectangle = Flag(zoom_rectangle);
  o.window_title = S(window_title->text());
}

// True means OK was pressed and Store has already run; Cancel gives false.
bool OverallDialog::Edit() {
  return ExecDialog(this, "Overall") == QDialog::Accepted;
}

// Builds a new dialog for each call, so the fields start from the station's current values and the
// hardware flag starts cleared.
bool ShowOverallDialog(QWidget* parent, Station& station) {
  OverallDialog dialog(station, parent);
  return dialog.Edit();
}

}  // namespace corv::ui
