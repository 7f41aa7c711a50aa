#pragma once
// The pump speed calibration (key "PumpSpeedCalibration"): the switch and
// the eleven points of the curve. A value that does not read keeps its point.

#include <QDialog>
#include <array>

#include "method/OverallSettings.h"

class QCheckBox;
class QLineEdit;

namespace corv::ui {

class PumpCalibrationDialog : public QDialog {
 public:
  PumpCalibrationDialog(OverallSettings& overall, QWidget* parent = nullptr);
  bool Edit();
  void Store();

  QCheckBox* use;
  std::array<QLineEdit*, kPumpCalibrationPoints> in{};
  std::array<QLineEdit*, kPumpCalibrationPoints> out{};

 private:
  OverallSettings& overall_;
  char point_;
};

}  // namespace corv::ui
