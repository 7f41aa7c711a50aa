/*
 * Builds and runs a dialog that combines two channels, with an optional live preview on the
 * destination channel. Changes in the controls go through Changed, which refreshes the labels and,
 * while a preview is active, hands the current Settings to the preview object. Show works the
 * other way, from settings to controls, and showing_ mutes Changed meanwhile. A preview works on
 * the station's own channels, so it has to be stopped before the dialog returns;
 * RunAddSubtractDialog combines for good only after that.
 */
#include "ui/AddSubtractDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "station/Station.h"
#include "ui/DialogRegistry.h"
#include "ui/RecordDialogParts.h"
#include "ui/UiTexts.h"
#include "ui/ValueFields.h"
#include "ui/WaitCursor.h"

namespace corv::ui {

namespace {

using parts::Numbered;
using parts::Q;
using parts::T;
QComboBox* ChannelList(QWidget* parent, int id, int32_t channel = 0) {
  return parts::ChannelNumberList(parent, id, channel);
}

constexpr int kTitle = 20362;     // "Subtract/add channels"
constexpr int kSubtract = 20363;  // "Subtract"
constexpr int kAdd = 20364;       // "Add"
constexpr int kChannel = 20365;   // "channel"
constexpr int kFrom = 20366;      // "from"
constexpr int kTo = 20367;        // "to"
// Base of three consecutive ids: row i of the slider grid takes the label kSliders + i, so these
// texts and the rows array in the constructor must keep the same order.
constexpr int kSliders = 20368;   // 20368..20370 "Time offset", "Time factor", "Count factor"
constexpr int kPreview = 20371;
constexpr int kReset = 20372;

// T() looks the texts up by id, so the constructor calls this before it creates a title or label.
void RegisterAddSubtractTexts() {
  RegisterTexts({
      {kTitle, "Subtract/add channels", "通道相减/相加"},
      {kSubtract, "Subtract", "减"},
      {kAdd, "Add", "加"},
      {kChannel, "channel", "通道"},
      {kFrom, "from", "从"},
      {kTo, "to", "到"},
      {kSliders, "Time offset", "时间偏移"},
      {kSliders + 1, "Time factor", "时间因子"},
      {kSliders + 2, "Count factor", "计数因子"},
      {kPreview, "Preview", "预览"},
      {kReset, "Reset", "重置"},
  });
}

// The minimum width of 240 also feeds FitOffsetRange, which halves it: an offset slider that is
// still narrower gets the range -120 to 120.
QSlider* Slider(QWidget* parent, int id, int min, int max) {
  auto* slider = Numbered(new QSlider(Qt::Horizontal, parent), id);
  slider->setRange(min, max);
  slider->setMinimumWidth(240);
  return slider;
}

// Factors are whole thousandths, shown with two decimals: 1250 / 1000.0 is shown as 1.25. Dividing
// by 1000 instead would drop the fraction.
QString FactorText(int factor) {
  return Q(WithDecimalPoint(FormatText("%.2f", {factor / 1000.0}), DialogDecimalPoint()));
}

// Keeps a bad index away from the channel lists: setCurrentIndex with a number out of range would
// leave nothing selected, and Settings would then return -1 as the channel.
int ValidChannel(int32_t k, int fallback) {
  return k >= 0 && k < kChannelCount ? k : fallback;
}

}  // namespace

// Returns a reference to one static object, so RunAddSubtractDialog can read the starting values
// from it and later overwrite them in place.
ArithmeticSettings& KeptArithmeticSettings() {
  static ArithmeticSettings kept;
  return kept;
}

AddSubtractDialog::AddSubtractDialog(Station& station, const ArithmeticSettings& settings,
                                     QWidget* parent)
    : QDialog(parent), station_(station) {
  RegisterAddSubtractTexts();
  setWindowTitle(T(kTitle));
  auto* layout = new QVBoxLayout(this);

  auto* kind = new QHBoxLayout;
  subtract = Numbered(new QRadioButton(T(kSubtract), this), 1000);
  add = Numbered(new QRadioButton(T(kAdd), this), 1001);
  kind->addWidget(subtract);
  kind->addWidget(add);
  kind->addStretch();
  layout->addLayout(kind);

  auto* channels = new QHBoxLayout;
  source = ChannelList(this, 1002);
  direction = Numbered(new QLabel(this), 1003);
  destination = ChannelList(this, 1004);
  // Room for the longer of "from" and "to", so the row keeps its place.
  direction->setMinimumWidth(std::max(direction->fontMetrics().horizontalAdvance(T(kFrom)),
                                      direction->fontMetrics().horizontalAdvance(T(kTo))) +
                             4);
  direction->setAlignment(Qt::AlignCenter);
  channels->addWidget(new QLabel(T(kChannel), this));
  channels->addWidget(source);
  channels->addWidget(direction);
  channels->addWidget(new QLabel(T(kChannel), this));
  channels->addWidget(destination);
  channels->addStretch();
  layout->addLayout(channels);

  auto* sliders = new QGridLayout;
  time_offset = Slider(this, 1005, -120, 120);
  time_factor = Slider(this, 1006, kFactorMin, kFactorMax);
  count_factor = Slider(this, 1007, kFactorMin, kFactorMax);
  time_offset_value = Numbered(new QLabel(this), 1008);
  time_factor_value = Numbered(new QLabel(this), 1009);
  count_factor_value = Numbered(new QLabel(this), 1010);
  QSlider* rows[] = {time_offset, time_factor, count_factor};
  QLabel* values[] = {time_offset_value, time_factor_value, count_factor_value};
  for (int i = 0; i < 3; ++i) {
    sliders->addWidget(new QLabel(T(kSliders + i), this), i, 0);
    sliders->addWidget(rows[i], i, 1);
    // Reserving the width of "-0000" keeps the sliders from shifting when a value grows, for
    // instance from "0" to "-120".
    values[i]->setMinimumWidth(values[i]->fontMetrics().horizontalAdvance("-0000"));
    values[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sliders->addWidget(values[i], i, 2);
  }
  layout->addLayout(sliders);
  // setValue clamps to the range in force, so the range is fitted before Show sets the offset.
  FitOffsetRange();
  time_offset->installEventFilter(this);

  auto* tools = new QHBoxLayout;
  preview = Numbered(new QCheckBox(T(kPreview), this), 1011);
  reset = parts::Button(this, kReset, 1012);
  tools->addWidget(preview);
  tools->addStretch();
  tools->addWidget(reset);
  layout->addLayout(tools);

  auto* buttons = new QDialogButtonBox(this);
  ok = Numbered(buttons->addButton(T(text::kOk), QDialogButtonBox::AcceptRole), 1);
  cancel = Numbered(buttons->addButton(T(text::kCancel), QDialogButtonBox::RejectRole), 2);
  ok->setDefault(true);
  layout->addWidget(buttons);

  // The signals are connected after this call, so filling the controls for the first time cannot
  // reach Changed.
  Show(settings);
  // The two radio buttons share a parent and exclude each other, so a switch either way toggles
  // subtract and this one connection covers both.
  connect(subtract, &QRadioButton::toggled, this, [this] { Changed(); });
  for (QComboBox* list : {source, destination})
    connect(list, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
  for (QSlider* slider : rows) connect(slider, &QSlider::valueChanged, this, [this] { Changed(); });
  connect(preview, &QCheckBox::toggled, this, [this](bool on) { TogglePreview(on); });
  connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Covers a dialog destroyed without passing through done(); after done() the preview is already
// inactive and this does nothing.
AddSubtractDialog::~AddSubtractDialog() {
  StopPreview();
}

ArithmeticSettings AddSubtractDialog::Settings() const {
  ArithmeticSettings s;
  s.subtract = subtract->isChecked();
  s.source = source->currentIndex();
  s.destination = destination->currentIndex();
  s.time_offset = time_offset->value();
  s.time_factor = time_factor->value();
  s.count_factor = count_factor->value();
  return s;
}

void AddSubtractDialog::Show(const ArithmeticSettings& s) {
  // Each setter below may emit a change signal. Without the flag, an active preview would be
  // recomputed for half-set combinations, such as the new source with the old destination.
  showing_ = true;
  (s.subtract ? subtract : add)->setChecked(true);
  source->setCurrentIndex(ValidChannel(s.source, 1));
  destination->setCurrentIndex(ValidChannel(s.destination, 0));
  time_offset->setValue(s.time_offset);
  time_factor->setValue(s.time_factor);
  count_factor->setValue(s.count_factor);
  showing_ = false;
  ShowValues();
}

void AddSubtractDialog::ShowValues() {
  // The row reads as a phrase: subtract one channel "from" another, or add it "to" another.
  direction->setText(T(subtract->isChecked() ? kFrom : kTo));
  time_offset_value->setText(Q(FormatText("%d", {int64_t{time_offset->value()}})));
  time_factor_value->setText(FactorText(time_factor->value()));
  count_factor_value->setText(FactorText(count_factor->value()));
}

void AddSubtractDialog::Changed() {
  if (showing_) return;
  ShowValues();
  if (!preview_.active()) return;
  // Another destination gets its samples back before the new one is changed.
  preview_.Update(station_.channels(), Settings());
  // After a change of destination both the old and the new channel look different, so the redraw
  // is not limited to the one now selected.
  station_.host().RequestRedraw(-1);
}

void AddSubtractDialog::TogglePreview(bool on) {
  if (!on) {
    StopPreview();
    return;
  }
  const ArithmeticSettings s = Settings();
  // Checked before Start, so a combination that cannot be made never touches the destination; a
  // non-empty text is the reason shown to the user.
  const std::string why = CombineRejection(station_.channels(), s);
  if (!why.empty()) {
    // Unchecking the box would otherwise emit toggled and call TogglePreview again, this time with
    // false.
    const QSignalBlocker quiet(preview);
    preview->setChecked(false);
    station_.host().Warn(why);
    return;
  }
  preview_.Start(station_.channels(), s);
  station_.host().RequestRedraw(s.destination);
}

void AddSubtractDialog::StopPreview() {
  // Makes repeated calls harmless: unchecking the box, done() and the destructor may each come
  // here, and only the first with an active preview restores and redraws.
  if (!preview_.active()) return;
  preview_.Stop(station_.channels());
  station_.host().RequestRedraw(-1);
}

void AddSubtractDialog::Reset() {
  // Starts from the current settings so that the channels and the choice of subtract or add
  // survive; only the sliders return to offset 0 and factors of 1000, shown as 1.00.
  ArithmeticSettings s = Settings();
  s.time_offset = 0;
  s.time_factor = 1000;
  s.count_factor = 1000;
  Show(s);
  // Show muted the individual signals, so one explicit call brings an active preview up to date in
  // a single step.
  Changed();
}

void AddSubtractDialog::FitOffsetRange() {
  // The offset reaches half the slider's width in pixels either way.
  const int half = std::max(time_offset->width(), time_offset->minimumWidth()) / 2;
  // A slider 400 pixels wide gets -200 to 200, about one unit per pixel. When the slider shrinks,
  // Qt clamps a value now out of range and emits valueChanged, so the label and preview follow.
  time_offset->setRange(-half, half);
}

bool AddSubtractDialog::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed, then passed to the base class, so the slider still handles its own
  // resize.
  if (watched == time_offset && event->type() == QEvent::Resize) FitOffsetRange();
  return QDialog::eventFilter(watched, event);
}

void AddSubtractDialog::done(int result) {
  // Has to come before QDialog::done, which ends the dialog: the caller combines right after, and
  // with the preview still applied the source would be counted twice.
  StopPreview();
  {
    // The preview has already ended, so the box is cleared without calling TogglePreview.
    const QSignalBlocker quiet(preview);
    preview->setChecked(false);
  }
  QDialog::done(result);
}

bool RunAddSubtractDialog(QWidget* parent, Station& station) {
  AddSubtractDialog dialog(station, KeptArithmeticSettings(), parent);
  if (ExecDialog(&dialog, "AddSubtract") != QDialog::Accepted) return false;
  // Only reached on OK, so Cancel leaves the kept settings as they were. The assignment yields the
  // kept object itself, and s refers to that rather than to the dialog.
  const ArithmeticSettings& s = KeptArithmeticSettings() = dialog.Settings();
  // The combination itself tells the user about an empty channel.
  if (!CombineRejection(station.channels(), s).empty()) {
    // This path skips the wait cursor, which would otherwise be up while the message is shown. The
    // result is still true, since it reports OK and not a finished combination.
    CombineChannels(station.channels(), s, station.integration());
    return true;
  }
  WaitCursor wait;
  CombineChannels(station.channels(), s, station.integration());
  return true;
}

}  // namespace corv::ui
