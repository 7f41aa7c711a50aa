#pragma once
// The user calculations of one component (dialog key "UserCalc"): eight
// numeric and two text expressions, each with its check shown live beside
// it. Typing "[" opens the list of field names instead of inserting the
// bracket; Enter or a double click inserts "[name]" at the caret.

#include <QDialog>
#include <array>
#include <string>

#include "core/ComponentEntry.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace corv {
struct ReportSettings;
}

namespace corv::ui {

inline constexpr int kUserCalcFields = kCalcExpressions + kTextCalcExpressions;

// The labels: the channel's titles of Calc1-Calc8 and TextCalc1-TextCalc2
// (the column headers when it has none).
std::array<std::string, kUserCalcFields> UserCalcLabels(const ReportSettings* report,
                                                        bool gradient_program);

class UserCalcDialog : public QDialog {
 public:
  UserCalcDialog(const ComponentEntry& component,
                 const std::array<std::string, kUserCalcFields>& labels, QWidget* parent = nullptr);

  // Exec with registration; on OK the ten texts go back into `component`.
  bool Edit(ComponentEntry& component);

  QLineEdit* field(int i) const { return fields_[static_cast<size_t>(i)]; }
  QLabel* status(int i) const { return status_[static_cast<size_t>(i)]; }
  // The field list while it is open, else null.
  QListWidget* field_list() const { return list_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateStatus(int i);
  void OpenFieldList(QLineEdit* edit);
  void CloseFieldList(bool insert);

  std::array<QLineEdit*, kUserCalcFields> fields_{};
  std::array<QLabel*, kUserCalcFields> status_{};
  QListWidget* list_ = nullptr;
  QLineEdit* list_owner_ = nullptr;
};

}  // namespace corv::ui
