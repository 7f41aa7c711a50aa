#pragma once
// The post-run actions of one channel (key "Postrun"), with the editor of
// the run file-name list. The QC posting settings have no controls here:
// confirming the dialog switches QC posting off.

#include <QDialog>
#include <string>
#include <string_view>
#include <vector>

#include "core/Channel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace corv::ui {

// The names of a file-name list, one per row, and the list they make: rows
// trimmed of spaces, nothing from the first row that begins with "<" on
// (the "<click to add>" row), empty rows skipped, the rest joined with "|".
std::string JoinFileNameRows(const std::vector<std::string>& rows);
std::vector<std::string> SplitFileNameList(std::string_view list);

class FileNameListDialog : public QDialog {
 public:
  FileNameListDialog(std::string_view list, QWidget* parent = nullptr);
  std::string List() const;
  QListWidget* rows() const { return rows_; }
  void AddRow();
  void Move(int by);

 private:
  QListWidget* rows_;
};

class PostrunDialog : public QDialog {
 public:
  PostrunDialog(const Channel& channel, char decimal_point, QWidget* parent = nullptr);
  void Store(Channel& channel) const;
  void EditList();

 private:
  char decimal_point_;
  std::string list_;
  QCheckBox* save_data_;
  QCheckBox* autoincrement_;
  QCheckBox* use_list_;
  QCheckBox* save_results_;
  QCheckBox* fixed_name_;
  QLineEdit* fixed_filename_;
  QCheckBox* save_image_;
  QCheckBox* results_log_;
  QLineEdit* log_filename_;
  QCheckBox* print_;
  QCheckBox* dde_;
  QCheckBox* smooth_;
  QCheckBox* copy_;
  QSpinBox* copy_channel_;
  QCheckBox* three_d_;
  QCheckBox* generate_signature_;
  QCheckBox* match_signatures_;
  QCheckBox* recalibrate_;
  QSpinBox* recalib_level_;
  QLineEdit* command_;
  QCheckBox* cycle_;
  QLineEdit* cycle_time_;
  QLineEdit* repeat_;
  QCheckBox* ftp_data_;
  QCheckBox* ftp_results_;
  QComboBox* email_;
};

}  // namespace corv::ui
