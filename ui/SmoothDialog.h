#pragma once
// The "Data smoothing" dialog (key "Smooth"): source and destination
// channel, method, Savitzky-Golay order, filter width and iterations, kept
// in the method's overall settings. Apply keeps them and smooths; Close
// only keeps them.

#include <QDialog>

#include "tools/Smoothing.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace corv {
class Station;
struct OverallSettings;
}  // namespace corv

namespace corv::ui {

class SmoothDialog : public QDialog {
 public:
  explicit SmoothDialog(const OverallSettings& overall, QWidget* parent = nullptr);

  // The controls into the six smoothing fields. A number that does not
  // read keeps its field as it was; any number that reads is kept (the
  // smoothing itself refuses the settings it cannot use and says why).
  void Store(OverallSettings& overall) const;

  QComboBox* source;
  QComboBox* destination;
  QComboBox* method;
  QLineEdit* order;
  QLineEdit* width;
  QLineEdit* iterations;
  QPushButton* apply;
  QPushButton* close_button;
};

// Smooths with the method's settings (wait cursor); settings the smoothing
// refuses are shown to the user and change nothing.
SmoothOutcome SmoothWithStoredSettings(Station& station);

// The dialog on the station's method: the settings are kept however it is
// closed (unless access is denied), and Apply then smooths. True when Apply
// was pressed.
bool RunSmoothDialog(QWidget* parent, Station& station);

}  // namespace corv::ui
