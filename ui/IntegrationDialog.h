#pragma once
// The integration parameters of one channel (key "Integration"): peak and
// base sensitivity, area reject, standard and sample weight, the spike
// channel and the channels whose results are merged. The channel itself is
// offered neither as its spike nor as a merge source.

#include <QDialog>
#include <array>

#include "core/Channel.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace corv::ui {

class IntegrationDialog : public QDialog {
 public:
  IntegrationDialog(const Channel& channel, char decimal_point, QWidget* parent = nullptr);

  // Copies the controls into `channel`; a number that does not read keeps
  // its value, and a peak sensitivity is held within 0..100 so that the
  // detector's stride and window stay positive.
  void Store(Channel& channel) const;

 private:
  int channel_;
  char decimal_point_;
  QLineEdit* peak_;
  QLineEdit* base_;
  QLineEdit* reject_;
  QLineEdit* standard_;
  QLineEdit* sample_;
  QComboBox* spike_;
  std::array<QCheckBox*, kChannelCount> merge_{};
};

}  // namespace corv::ui
