#pragma once
// The column list of a channel's report settings (key "Format"): every
// results column under "Available", the chosen ones in order under
// "Selected" down to the end marker, each real column's decimals and each
// peak column's own title. "Edit format" serves the results window; the
// report variant ("Report format") adds the report's row filters, the new
// page and the font.

#include <QDialog>
#include <optional>
#include <string>
#include <string_view>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace corv {
class SettingsFile;
struct ReportSettings;
}  // namespace corv

namespace corv::ui {

// The name a column has in the lists: its heading, "[title]" directly after
// it when the settings give it a title, and " *" for a run-level column.
std::string FormatListName(const ReportSettings& report, int column);

// The column a list name stands for: the name less a trailing " *" and
// everything from the first "[", looked up among the headings; 0 when
// nothing matches.
int ColumnOfListName(std::string_view name);

// A typed number of decimals: 0 to 9, or nothing.
std::optional<int> ReadDecimalPlaces(std::string_view text);

class FormatDialog : public QDialog {
 public:
  enum class Variant { Results, Report };

  // Works on `report`: decimals and titles change as they are typed (also
  // when the dialog is then cancelled); the column list only on OK.
  FormatDialog(ReportSettings& report, Variant variant, QWidget* parent = nullptr);

  // Exec with registration; on OK the column list (and in the report
  // variant the check boxes and the font) go into the settings and, with
  // `settings`, the decimals of report settings `report_index` into its
  // [Precision] section. True on OK.
  bool Edit(SettingsFile* settings, int report_index);

  QListWidget* available() const { return available_; }
  QListWidget* selected() const { return selected_; }
  QLineEdit* decimals() const { return decimals_; }
  QLineEdit* override_name() const { return override_; }
  // The report variant's check boxes (null in the results variant):
  // recognized only, printed peaks only, undetected components, new page.
  QCheckBox* report_box(int i) const;

  void Add();     // ">>"
  void Remove();  // "<<"
  // Reads the selected list back into the column list (what OK does).
  void StoreColumns();

 private:
  void AvailableChosen();
  void DecimalsTyped(const QString& text);
  void OverrideTyped(const QString& text);
  void RenameColumn(int column);
  void ChooseFont();
  int ChosenColumn() const;

  ReportSettings& report_;
  Variant variant_;
  QListWidget* available_ = nullptr;
  QListWidget* selected_ = nullptr;
  QLineEdit* decimals_ = nullptr;
  QLineEdit* override_ = nullptr;
  QCheckBox* boxes_[4] = {};
  bool showing_ = false;  // the fields are being filled, not typed
};

// "Edit format" for the results window; true on OK.
bool EditResultsFormat(QWidget* parent, ReportSettings& report, SettingsFile* settings,
                       int report_index);
// "Report format" for the print dialog; true on OK.
bool EditReportFormat(QWidget* parent, ReportSettings& report, SettingsFile* settings,
                      int report_index);

}  // namespace corv::ui
