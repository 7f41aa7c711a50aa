#pragma once
// The component table dialogs of one channel: the table ("Components"), one
// row's details ("Component") and its alarm limits and actions ("Alarm").
// The details and alarm dialogs work on a copy of the row; the caller copies
// it back on OK, so Cancel anywhere leaves the table as it was.

#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "core/ComponentEntry.h"
#include "ui/UserCalcDialog.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace corv {
class Station;
struct Channel;
}  // namespace corv

namespace corv::ui {

// Registers the texts of the component dialogs (idempotent).
void RegisterComponentTexts();

// The list line of a row: "%3d%s\t%-14.14s\t%8.3f\t%8.3f\t%14.14s" with the
// number and its marker ("*" internal standard, "(n)" computed against
// internal standard n), the name, the window in minutes with the user's
// decimal separator, and the file-name part of the calibration file. The
// name and file are cut on whole characters.
std::string ComponentListLine(const ComponentEntry& row, char decimal_point);

// "Alarm details": the three limits, the actions and "Check during run".
class AlarmDialog : public QDialog {
 public:
  AlarmDialog(const ComponentEntry& row, char decimal_point, QWidget* parent = nullptr);
  // Every field into `row`; a limit that does not read keeps its value.
  void Store(ComponentEntry& row) const;

  QCheckBox* alarm(int i) const { return alarm_[static_cast<size_t>(i)]; }
  QLineEdit* low(int i) const { return low_[static_cast<size_t>(i)]; }
  QLineEdit* high(int i) const { return high_[static_cast<size_t>(i)]; }
  QCheckBox* sound() const { return sound_; }
  QCheckBox* print() const { return print_; }
  QCheckBox* relay() const { return relay_; }
  QComboBox* relay_letter() const { return relay_letter_; }
  QCheckBox* command() const { return command_; }
  QLineEdit* command_text() const { return command_text_; }
  QCheckBox* check_during_run() const { return during_run_; }

 private:
  char decimal_point_;
  std::array<QCheckBox*, 3> alarm_{};  // amount, area, signal
  std::array<QLineEdit*, 3> low_{};
  std::array<QLineEdit*, 3> high_{};
  QCheckBox* sound_;
  QCheckBox* print_;
  QCheckBox* relay_;
  QComboBox* relay_letter_;
  QCheckBox* command_;
  QLineEdit* command_text_;
  QCheckBox* during_run_;
};

// "Component details": every field of one row, with the Alarms... and User
// calculations... buttons working on the same copy.
class ComponentDialog : public QDialog {
 public:
  ComponentDialog(const ComponentEntry& row, std::array<std::string, kUserCalcFields> calc_labels,
                  char decimal_point, QWidget* parent = nullptr);
  // The row as the fields give it: a number that does not read keeps the
  // row's value, texts are cut to their limits; nothing is cross-checked.
  ComponentEntry Entry() const;

  QLineEdit* field(const char* name) const;
  QButtonGroup* rules() const { return rules_; }
  QButtonGroup* measure() const { return measure_; }
  QCheckBox* time_slice() const { return time_slice_; }
  QPushButton* alarms_button() const { return alarms_; }
  QPushButton* calc_button() const { return calcs_; }

 private:
  void EditAlarms();
  void EditCalcs();

  ComponentEntry row_;
  std::array<std::string, kUserCalcFields> calc_labels_;
  char decimal_point_;
  QButtonGroup* rules_;
  QButtonGroup* measure_;
  QCheckBox* time_slice_;
  QPushButton* alarms_;
  QPushButton* calcs_;
};

// "Channel %d components": the table with Add, Change, Remove, Calibrate,
// Load, Save, Clear and Print.
class ComponentsDialog : public QDialog {
 public:
  ComponentsDialog(Station& station, int channel, QWidget* parent = nullptr);

  // Opens the calibration dialog of a row (unset: Calibrate is unavailable).
  std::function<bool(ComponentEntry& row)> calibrate;

  bool changed() const { return changed_; }
  QTreeWidget* list() const { return list_; }
  QLabel* file_label() const { return file_; }

  void Add();
  void Change();
  void Remove();
  void Calibrate();
  void Load();
  void Save();
  void Clear();
  void Print();

 private:
  Channel& channel();
  ComponentEntry* SelectedRow();
  void ShowTable();
  void TableChanged();

  Station& station_;
  int channel_;
  char decimal_point_;
  QLabel* file_;
  QTreeWidget* list_;
  bool changed_ = false;
};

// The calculation labels of a channel's user calculations.
std::array<std::string, kUserCalcFields> CalcLabelsOf(Station& station, int channel);

// The table dialog; the results pass runs when anything changed. True then.
bool EditComponents(QWidget* parent, Station& station, int channel);

// The details dialog of row `index` of the channel's table; on OK the row
// takes the edit and the results pass runs. True when confirmed.
bool EditComponent(QWidget* parent, Station& station, int channel, int index);

}  // namespace corv::ui
