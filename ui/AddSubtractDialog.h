#pragma once
// The "Subtract/add channels" dialog (key "AddSubtract"): one channel's
// signal subtracted from or added to another, shifted by a time offset and
// scaled by a time factor and a count factor. Preview shows the result on
// the live destination while the dialog is open and puts the destination
// back when it ends; OK then combines for real.

#include <QDialog>

#include "tools/ChannelArithmetic.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

namespace corv {
class Station;
}

namespace corv::ui {

class AddSubtractDialog : public QDialog {
 public:
  AddSubtractDialog(Station& station, const ArithmeticSettings& settings,
                    QWidget* parent = nullptr);
  ~AddSubtractDialog() override;

  // The settings the controls show.
  ArithmeticSettings Settings() const;

  QRadioButton* subtract;
  QRadioButton* add;
  QComboBox* source;
  QLabel* direction;  // "from" or "to"
  QComboBox* destination;
  QSlider* time_offset;
  QSlider* time_factor;
  QSlider* count_factor;
  QLabel* time_offset_value;
  QLabel* time_factor_value;
  QLabel* count_factor_value;
  QCheckBox* preview;
  QPushButton* reset;
  QPushButton* ok;
  QPushButton* cancel;

  bool previewing() const { return preview_.active(); }

  // The factors' slider range, in thousandths.
  static constexpr int kFactorMin = 700;
  static constexpr int kFactorMax = 1300;

 protected:
  // OK, Cancel and closing put the destination back first.
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Show(const ArithmeticSettings& s);
  void ShowValues();
  void Changed();
  void TogglePreview(bool on);
  void StopPreview();
  void Reset();
  void FitOffsetRange();

  Station& station_;
  CombinePreview preview_;
  bool showing_ = false;  // controls being set from settings: no preview updates
};

// The settings the dialog starts from: the last ones confirmed with OK, for
// as long as the program runs.
ArithmeticSettings& KeptArithmeticSettings();

// The dialog; on OK the settings are kept and the channels combined (wait
// cursor; "One or both channels are empty" is shown when so). True on OK.
bool RunAddSubtractDialog(QWidget* parent, Station& station);

}  // namespace corv::ui
