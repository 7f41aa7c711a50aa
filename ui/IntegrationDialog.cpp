/*
 * The constructor copies one channel's values into the controls and Store reads them back into a
 * channel. In between, the dialog keeps the channel's index and the decimal point but no reference
 * to the channel, so a cancelled dialog has nothing to undo. Whoever runs the dialog calls Store
 * after it is accepted.
 */
#include "ui/IntegrationDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/DialogRegistry.h"
#include "ui/RecordDialogParts.h"
#include "ui/RecordTexts.h"
#include "ui/ValueFields.h"

namespace corv::ui {

using namespace parts;

IntegrationDialog::IntegrationDialog(const Channel& c, char decimal_point, QWidget* parent)
    : QDialog(parent),
      channel_(c.index),
      decimal_point_(decimal_point),
      peak_(Field(this, "peak", 1000)),
      base_(Field(this, "base", 1001)),
      reject_(Field(this, "areaReject", 1002)),
      standard_(Field(this, "standardWeight", 1003)),
      sample_(Field(this, "sampleWeight", 1004)),
      spike_(new QComboBox(this)) {
  setWindowTitle(Q(Message(text::kIntegrationTitle, {int64_t{c.index + 1}})));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  const auto show = [this](QLineEdit* f, double v, int decimals) {
    f->setText(Q(FieldText(v, decimals, decimal_point_)));
  };
  show(peak_, c.peak_sensitivity, 2);
  show(base_, c.base_sensitivity, 2);
  show(reject_, c.area_reject, 3);
  show(standard_, c.standard_weight, 3);
  show(sample_, c.sample_weight, 3);
  form->addRow(T(text::kPeakPercent), peak_);
  form->addRow(T(text::kBasePercent), base_);
  form->addRow(T(text::kAreaReject), reject_);
  form->addRow(T(text::kStandardWeight), standard_);
  form->addRow(T(text::kSampleWeight), sample_);

  spike_->setObjectName("spike");
  spike_->setProperty(kControlIdProperty, 1005);
  // Entry 0 is "none" and entry k is channel k, so the list index is the stored spike channel
  // number itself.
  spike_->addItem(T(text::kNone));
  for (int k = 1; k <= kChannelCount; ++k) spike_->addItem(QString::number(k));
  // The channel's own entry is at index + 1. Without the test for a negative index, -1 would
  // disable "none".
  if (auto* model = qobject_cast<QStandardItemModel*>(spike_->model()))
    if (c.index >= 0) model->item(c.index + 1)->setEnabled(false);
  // A stored number outside the list is shown as the nearest entry.
  spike_->setCurrentIndex(std::clamp(c.spike_channel, 0, kChannelCount));
  form->addRow(T(text::kSpikeChannel), spike_);
  layout->addLayout(form);

  auto* merge = new QGroupBox(T(text::kMergeFrom), this);
  auto* row = new QHBoxLayout(merge);
  // The boxes are labelled from 1, while `merge` and `merge_` count from 0.
  for (int k = 0; k < kChannelCount; ++k) {
    auto* box = new QCheckBox(QString::number(k + 1), merge);
    box->setObjectName(QString("merge%1").arg(k + 1));
    box->setProperty(kControlIdProperty, 1010 + k);
    box->setChecked(c.merge[static_cast<size_t>(k)] != 0);
    box->setEnabled(k != c.index);
    merge_[static_cast<size_t>(k)] = box;
    row->addWidget(box);
  }
  layout->addWidget(merge);
  layout->addWidget(OkCancel(this, [this] { accept(); }));
}

void IntegrationDialog::Store(Channel& c) const {
  const auto read = [this](const QLineEdit* f, double& v) {
    ReadField(S(f->text()), decimal_point_, v);
  };
  read(peak_, c.peak_sensitivity);
  // A typed 150 becomes 100. The clamp also acts on the old value when the text did not read.
  c.peak_sensitivity = std::clamp(c.peak_sensitivity, 0.0, 100.0);
  read(base_, c.base_sensitivity);
  read(reject_, c.area_reject);
  read(standard_, c.standard_weight);
  read(sample_, c.sample_weight);
  // The disabled entry can still be the current one if the channel was stored as its own spike;
  // the stored number is then left alone.
  if (spike_->currentIndex() != channel_ + 1) c.spike_channel = spike_->currentIndex();
  for (int k = 0; k < kChannelCount; ++k)
    if (k != channel_)
      c.merge[static_cast<size_t>(k)] = merge_[static_cast<size_t>(k)]->isChecked();
}

}  // namespace corv::ui
