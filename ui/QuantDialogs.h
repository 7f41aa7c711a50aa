#pragma once
// The smaller calibration and component dialogs: the fit method
// ("RecalibrationType"), the calibration statistics ("Statistics") with
// their clipboard text, and "Add many components" ("AddComponents").

#include <QDialog>
#include <array>
#include <cstdint>
#include <string>

#include "core/ComponentEntry.h"
#include "quant/CalibrationLevels.h"
#include "quant/CalibrationStatistics.h"
#include "quant/ComponentTable.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace corv {
class Station;
}

namespace corv::ui {

void RegisterQuantDialogTexts();

// `value` with the fewest significant digits, from 15 up to 17, that read
// back to the same double, with `decimal_point` in place of ".".
std::string ShortestNumber(double value, char decimal_point);

// The statistics as the Copy button puts them on the clipboard: one
// "label\tvalue\r\n" line per item, then the used levels as
// "level\tamount\tarea\r\n".
std::string StatisticsCopyText(const std::string& component_name, const CalibrationStats& stats,
                               const ComponentCalibration& cal, const AmountScale& scale,
                               char decimal_point);

// "Recalibration type": the eight fit methods; OK stores the choice into
// `component`'s fit_method.
class RecalibrationTypeDialog : public QDialog {
 public:
  explicit RecalibrationTypeDialog(ComponentEntry& component, QWidget* parent = nullptr);
  // The button of fit method `method` (0..7).
  QRadioButton* button(int method) const { return buttons_[static_cast<size_t>(method)]; }

 private:
  ComponentEntry& component_;
  QButtonGroup* group_;
  std::array<QRadioButton*, 8> buttons_{};
};

// "Calibration statistics" of one component.
class StatisticsDialog : public QDialog {
 public:
  StatisticsDialog(std::string component_name, const CalibrationStats& stats,
                   const ComponentCalibration& cal, const AmountScale& scale,
                   QWidget* parent = nullptr);
  // The clipboard text (what Copy puts there).
  const std::string& copy_text() const { return copy_text_; }
  void Copy();

 private:
  std::string copy_text_;
};

// "Add many components": the request's fields in minutes; OK reads them
// back (a field that does not read keeps its value).
class AddComponentsDialog : public QDialog {
 public:
  AddComponentsDialog(const AddManyRequest& defaults, QWidget* parent = nullptr);
  AddManyRequest Request() const;
  QLineEdit* field(int i) const { return fields_[static_cast<size_t>(i)]; }

 private:
  AddManyRequest request_;
  char decimal_point_;
  // count, first number, first start, first end, period
  std::array<QLineEdit*, 5> fields_{};
};

// The view's "Add many components..." at view sample `sample` of `channel`:
// the dialog, then the rows. True when rows were added.
bool AddManyComponentsAt(QWidget* parent, Station& station, int channel, int64_t sample);

}  // namespace corv::ui
