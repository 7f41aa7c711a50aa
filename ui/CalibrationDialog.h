#pragma once
// The calibration of one component ("Calibration"): the seven levels with
// their history and weights, the "?" conversion row, the curve graph, and
// the buttons that recalibrate, load, save, clear and copy it. The dialog
// works on the component itself; Close writes its calibration file. Also the
// recalibration level dialog ("RecalibrationLevel") and CalibratePeak.

#include <QDialog>
#include <QWidget>
#include <array>
#include <optional>

#include "core/ComponentEntry.h"
#include "core/IntegrationPoint.h"
#include "quant/CalibrationLevels.h"
#include "view/Canvas.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace corv {
class Station;
struct Channel;
}  // namespace corv

namespace corv::ui {

void RegisterCalibrationTexts();

// The axis limits of the graph: amounts across, responses up.
struct GraphRange {
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};
// The ranges the dialog draws with: from minimum 100 and maximum 0 they take
// in the used levels, a pending peak (`peak_point`), and on linear axes the
// curve points, widened by 5 % at both ends; log/log widens by decades.
GraphRange CalibrationGraphRange(const ComponentCalibration& cal, const AmountScale& scale,
                                 std::optional<std::pair<double, double>> peak_point);
// Draws the axes, the level crosses with their numbers and the curve.
void DrawCalibrationGraph(view::Canvas& canvas, const view::Rect& area,
                          const ComponentCalibration& cal, const AmountScale& scale,
                          std::optional<std::pair<double, double>> peak_point);

// "Calibration - channel %d / %s".
class CalibrationDialog : public QDialog {
 public:
  // `peak` (may be empty), one of the channel's records, is the record
  // Accept new takes its response from, at storage level `level`. Ticks run
  // while the dialog is open: when the channel's peaks are rebuilt, the
  // component's valued record nearest the peak's apex takes its place, and
  // with none Accept new stores nothing.
  CalibrationDialog(Station& station, int channel, ComponentEntry& component, PeakRef peak,
                    int level, QWidget* parent = nullptr);

  // The field of display row `row` (0..6, 7 the "?" row) and column
  // (0 Injected, 1 Area/height, 2 Previous#1, 3 Previous#2, 4 W).
  QLineEdit* cell(int row, int column) const;
  QLabel* result(int row) const { return result_[static_cast<size_t>(row)]; }
  QLabel* cf(int row) const { return cf_[static_cast<size_t>(row)]; }
  QPushButton* accept_new() const { return accept_new_; }
  QButtonGroup* history() const { return history_; }
  QCheckBox* descending() const { return descending_; }
  QCheckBox* loglog() const { return loglog_; }
  QLabel* last_calibrated() const { return last_; }
  QWidget* graph() const { return graph_; }

  // The storage level shown on display row `row`.
  int StorageLevel(int row) const;
  // Takes the typed values of row `row` and refits (what leaving a field does).
  void RowEdited(int row);
  // The "?" row: an amount typed gives the response, a response the amount.
  void ConvertAmount();
  void ConvertResponse();
  // "Statistics..." and "Method...": the statistics of the fit shown, and
  // the fit method, refitting when it is confirmed.
  void ShowStatistics();
  void ChooseMethod();
  void AcceptNew();
  std::string AskCalibrationFile(bool save);
  void Load();
  void Save();
  void Clear();
  void CopyPicture();
  void CopyToOthers();
  void Print();
  void Close();

 private:
  void ShowGrid();
  // The peak of now (see the constructor), or null.
  const PeakRecord* Peak();
  void Refit(bool show_messages);
  void Focus();
  AmountScale Scale() const;

  Station& station_;
  int channel_;
  ComponentEntry& component_;
  PeakRef peak_;
  int level_;
  char decimal_point_;
  std::array<std::array<QLineEdit*, 5>, 8> cells_{};
  std::array<QLabel*, 8> numbers_{};
  std::array<QLabel*, 8> result_{};
  std::array<QLabel*, 8> cf_{};
  QButtonGroup* history_;
  QCheckBox* descending_;
  QCheckBox* loglog_;
  QLabel* last_;
  QWidget* graph_;
  QPushButton* accept_new_;
};

// The recalibration level dialog for a peak of `component` (or, with a null
// component, plain levels 1-7): the chosen level in storage order, or none.
class RecalibrationLevelDialog : public QDialog {
 public:
  RecalibrationLevelDialog(const ComponentEntry* component, const std::string& shown_name,
                           const PeakRecord* peak, double rate_hz, QWidget* parent = nullptr);
  std::optional<int> Level() const;
  QRadioButton* button(int display) const { return buttons_[static_cast<size_t>(display)]; }
  QPushButton* add_level() const { return add_level_; }

 private:
  const ComponentEntry* component_;
  std::array<QRadioButton*, kCalibrationLevels> buttons_{};
  std::array<int, kCalibrationLevels> storage_{};
  QButtonGroup* group_;
  QPushButton* add_level_ = nullptr;
};

// The view's and the results window's "Calibrate...": the level dialog for
// the component's first valued peak, then the calibration dialog with that
// peak; the results pass runs after. True when the dialogs were shown.
bool CalibratePeak(QWidget* parent, Station& station, int channel, int component_index);
// The calibration dialog without a peak (the component table's Calibrate).
bool CalibrateComponent(QWidget* parent, Station& station, int channel, ComponentEntry& component);

}  // namespace corv::ui
