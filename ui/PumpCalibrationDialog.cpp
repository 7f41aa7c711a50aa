/*
 * Edits the pump calibration switch and its paired in and out points directly in the caller's
 * settings. The constructor fills the controls from them, Edit runs the dialog, and OK calls Store
 * before accepting, so Cancel changes nothing. The settings are held by reference and must outlive
 * the dialog.
 */
#include "ui/PumpCalibrationDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QVBoxLayout>

#include "ui/RecordDialogParts.h"
#include "ui/SettingsDialogSupport.h"
#include "ui/SettingsTexts.h"
#include "ui/SettingsValues.h"
#include "ui/UiTexts.h"

namespace corv::ui {

PumpCalibrationDialog::PumpCalibrationDialog(OverallSettings& overall, QWidget* parent)
    : QDialog(parent), overall_(overall), point_(DialogDecimalPoint()) {
  RegisterSettingsTexts();
  setWindowTitle(T(text::kPumpCalibrationTitle));
  auto* layout = new QVBoxLayout(this);
  use = Numbered(new QCheckBox(T(text::kPumpCalibrationLabels), this), 1000);
  use->setChecked(overall.use_pump_speed_calibration != 0);
  layout->addWidget(use);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(T(text::kPumpCalibrationLabels + 1), this), 0, 0);
  grid->addWidget(new QLabel(T(text::kPumpCalibrationLabels + 2), this), 0, 1);
  // Row 0 holds the headings, so point i goes in row i + 1. Its control numbers are 1001 + i and
  // 1021 + i: the third point has 1003 and 1023.
  for (size_t i = 0; i < in.size(); ++i) {
    in[i] = Numbered(new QLineEdit(Q(ShowReal(overall.pump_calibration_in[i], 0, point_)), this),
                     1001 + static_cast<int>(i));
    out[i] = Numbered(new QLineEdit(Q(ShowReal(overall.pump_calibration_out[i], 0, point_)), this),
                      1021 + static_cast<int>(i));
    grid->addWidget(in[i], static_cast<int>(i) + 1, 0);
    grid->addWidget(out[i], static_cast<int>(i) + 1, 1);
  }
  layout->addLayout(grid);
  layout->addWidget(parts::OkCancel(this, [this] {
    Store();
    accept();
  }));
}

void PumpCalibrationDialog::Store() {
  overall_.use_pump_speed_calibration = use->isChecked() ? 1 : 0;
  // The texts are read with the same decimal point character that the constructor wrote them with.
  for (size_t i = 0; i < in.size(); ++i) {
    ReadReal(S(in[i]->text()), point_, overall_.pump_calibration_in[i]);
    ReadReal(S(out[i]->text()), point_, overall_.pump_calibration_out[i]);
  }
}

bool PumpCalibrationDialog::Edit() {
  return ExecDialog(this, "PumpSpeedCalibration") == QDialog::Accepted;
}

}  // namespace corv::ui
