/*
 * Edits the smoothing fields of the method's overall settings and runs the smoothing from them.
 * The dialog fills its controls from the settings, and Store writes the controls back after it
 * ends. Smoothing reads the stored settings, not the controls, so Store has to come first.
 */
#include "ui/SmoothDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "method/OverallSettings.h"
#include "station/Station.h"
#include "ui/DialogRegistry.h"
#include "ui/RecordDialogParts.h"
#include "ui/ValueFields.h"
#include "ui/WaitCursor.h"

namespace corv::ui {

namespace {

using parts::Numbered;
using parts::T;
QComboBox* ChannelList(QWidget* parent, int id, int32_t channel = 0) {
  return parts::ChannelNumberList(parent, id, channel);
}

constexpr int kTitle = 20350;    // "Data smoothing"
constexpr int kLabels = 20351;   // 20351..20356 the six field labels
// The texts are numbered in the order of the smoothing type values, because the list index itself
// is stored as the type.
constexpr int kMethods = 20357;  // 20357..20359 the three methods
constexpr int kApply = 20360;
constexpr int kClose = 20361;

void RegisterSmoothTexts() {
  RegisterTexts({
      {kTitle, "Data smoothing", "数据平滑"},
      {kLabels, "Source channel", "源通道"},
      {kLabels + 1, "Destination channel", "目标通道"},
      {kLabels + 2, "Method", "方法"},
      {kLabels + 3, "Order", "阶数"},
      {kLabels + 4, "Filter width", "滤波宽度"},
      {kLabels + 5, "Iterations", "迭代次数"},
      {kMethods, "Moving Average", "移动平均"},
      {kMethods + 1, "Olympic", "奥林匹克平均"},
      {kMethods + 2, "Savitzky-Golay", "Savitzky-Golay"},
      {kApply, "Apply", "应用"},
      {kClose, "Close", "关闭"},
  });
}

QLineEdit* Whole(QWidget* parent, int id, int32_t value) {
  auto* field = Numbered(new QLineEdit(QString::number(value), parent), id);
  // Eleven characters hold the longest 32-bit value, -2147483648.
  field->setMaxLength(11);
  return field;
}

// Text that does not read leaves value untouched, unlike the function of the same name in
// ui/SettingsValues.h, which gives 0.
void ReadWhole(const QLineEdit* field, int32_t& value) {
  ReadField(field->text().toStdString(), '.', value);
}

}  // namespace

SmoothDialog::SmoothDialog(const OverallSettings& o, QWidget* parent) : QDialog(parent) {
  RegisterSmoothTexts();
  setWindowTitle(T(kTitle));
  auto* form = new QFormLayout(this);
  // Channels are held as indexes from 0, the same as the list positions, so Store can write
  // currentIndex() back directly.
  source = ChannelList(this, 1000, o.smooth_source_channel);
  destination = ChannelList(this, 1001, o.smooth_target_channel);
  method = Numbered(new QComboBox(this), 1002);
  for (int i = 0; i < 3; ++i) method->addItem(T(kMethods + i));
  // A stored type outside the three methods selects the moving average. Passed on as it is, it
  // would leave the list without a selection, and Store would then write -1.
  method->setCurrentIndex(o.smooth_type >= kMovingAverage && o.smooth_type <= kSavitzkyGolay
                              ? o.smooth_type
                              : kMovingAverage);
  order = Whole(this, 1003, o.smooth_order);
  width = Whole(this, 1004, o.smooth_width);
  iterations = Whole(this, 1005, o.smooth_iterations);
  // The order must match the six label texts, which are taken by position from kLabels on.
  QWidget* fields[] = {source, destination, method, order, width, iterations};
  for (int i = 0; i < 6; ++i) form->addRow(T(kLabels + i), fields[i]);

  auto* buttons = new QDialogButtonBox(this);
  apply = Numbered(buttons->addButton(T(kApply), QDialogButtonBox::AcceptRole), 1);
  close_button = Numbered(buttons->addButton(T(kClose), QDialogButtonBox::RejectRole), 2);
  apply->setObjectName("apply");
  close_button->setObjectName("close");
  apply->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

void SmoothDialog::Store(OverallSettings& o) const {
  o.smooth_source_channel = source->currentIndex();
  o.smooth_target_channel = destination->currentIndex();
  o.smooth_type = method->currentIndex();
  ReadWhole(order, o.smooth_order);
  ReadWhole(width, o.smooth_width);
  ReadWhole(iterations, o.smooth_iterations);
}

SmoothOutcome SmoothWithStoredSettings(Station& station) {
  // Declared outside the block so that the wait cursor is gone before a warning waits for the
  // user.
  SmoothOutcome outcome;
  {
    WaitCursor wait;
    outcome = SmoothChannel(station.channels(), SmoothSettingsOf(station.method().overall),
                            station.integration());
  }
  // Only a rejection is reported here; other outcomes are left to the caller through the result.
  if (outcome.status == SmoothStatus::kRejected) station.host().Warn(outcome.message);
  return outcome;
}

bool RunSmoothDialog(QWidget* parent, Station& station) {
  SmoothDialog dialog(station.method().overall, parent);
  // A refusal returns before the dialog runs, so the settings stay as they were.
  if (!RegisterDialog(&dialog, "Smooth")) return false;
  const bool apply = dialog.exec() == QDialog::Accepted;
  // Close keeps the settings too.
  dialog.Store(station.method().overall);
  // Runs on the settings just stored. The result of this function says only that Apply was
  // pressed, so it is true even when the smoothing was rejected.
  if (apply) SmoothWithStoredSettings(station);
  return apply;
}

}  // namespace corv::ui
