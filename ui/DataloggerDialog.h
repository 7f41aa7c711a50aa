#pragma once
// The datalogger settings of one channel (key "Datalogger"): the calibrated
// value, its output and decimals, the periodic results file and
// autoranging with its relay. OK stores every field; Cancel nothing.

#include <QDialog>

#include "core/Channel.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace corv::ui {

class DataloggerDialog : public QDialog {
 public:
  DataloggerDialog(ChannelTable& channels, int channel, QWidget* parent = nullptr);
  // Exec with registration; true when confirmed (and stored).
  bool Edit();
  void Store();

  QCheckBox* on;
  QLineEdit* offset;
  QLineEdit* gain;
  QCheckBox* use_calibration;
  QLineEdit* component;
  QCheckBox* output;
  QComboBox* output_channel;
  QLineEdit* decimals;
  QLineEdit* save_period;
  QLineEdit* high;
  QCheckBox* use_component;
  QLineEdit* autorange_component;
  QCheckBox* use_relay;
  QComboBox* relay;
  QLineEdit* low;

 private:
  Channel& channel_;
  char point_;
};

}  // namespace corv::ui
