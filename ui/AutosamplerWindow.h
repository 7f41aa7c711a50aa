#pragma once
// The "Autosampler" window (modeless, command 1302): the queue list with its
// running row and colour bands, Start/Stop/Continue, the queue's settings,
// the row commands (Add, Add multiple, Edit, Delete, Clear, Move, Load,
// Save, Edit all, Print) and Close, which takes the autosampler port. The
// entry dialog "Control file" (key "AutoEdit") edits one row's method; the
// grid editor "Autosampler queue" ("AutoRun") edits chosen values of every row's
// method at once, with Fill ("AutoFill"), Add copies ("AutoCopies") and
// Edit format ("AutoFormat").

#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "automation/QueueGrid.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStandardItemModel;
class QTableView;

namespace corv {
class Station;
}

namespace corv::ui {

// The file choices the window makes; tests replace them. Each returns
// nothing (empty) when cancelled.
struct AutosamplerFileSeams {
  std::function<std::string(QWidget*, const std::string& dir)> control_file;
  std::function<std::string(QWidget*, const std::string& proposed)> data_file;
  std::function<std::vector<std::string>(QWidget*, const std::string& dir)> data_files;
  std::function<std::string(QWidget*, bool save, const std::string& proposed)> queue_file;
  // The entry dialog; unset shows it and answers whether OK was pressed.
  std::function<bool(QWidget*, Station&)> edit_entry;
};
AutosamplerFileSeams& AutosamplerSeams();

// One line of the queue list: "%s%-4d\t%s" (a "*" before the running row,
// the row number, the control file's name without folder or "*" for none),
// then " / " and the row's data file and " / " and the sample name its
// control file gives channel 1, each when there is one. Rows that share a
// control file show the one sample they all run as.
std::string QueueListLine(const Station& station, int row);

class AutosamplerWindow : public QDialog {
 public:
  AutosamplerWindow(Station& station, QWidget* parent);
  ~AutosamplerWindow() override;

  // The list, the button texts and the counters from the queue.
  void Refresh();
  // The controls into the queue's settings.
  void ApplyControls();

  // The buttons, by what they do (also for tests).
  void StartStop();
  void Add();
  void AddMultiple();
  void Edit();
  void Delete();
  void Clear();
  void Move(int by);
  void Load();
  void Save();
  void EditAll();
  void Print();
  void CloseWindow();
  // Loads `path` without a dialog (the command-line start).
  bool LoadFile(const std::string& path);
  // The controls again from the queue's settings.
  void ReadControlsFromQueue() { ReadControls(); }

  QListWidget* list() const { return list_; }
  QPushButton* start_button() const { return start_; }
  const std::string& queue_path() const { return queue_path_; }

  QCheckBox* reprocess;
  QCheckBox* pause;
  QSpinBox* start_at;
  QSpinBox* stop_at;
  QRadioButton* use_delay;
  QDoubleSpinBox* delay;
  QRadioButton* wait_remote;
  QCheckBox* restart;
  QSpinBox* repeat;
  QSpinBox* mark_interval;
  QSpinBox* port;
  QLabel* completed;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ReadControls();
  int SelectedRow() const;  // 0-based, -1 for none or the end marker
  bool EditEntry();
  std::string DataName(const std::string& chosen) const;
  // Warns and answers false when the queue file could not keep `name`,
  // which would stand at row `row` (1-based).
  bool Keepable(int row, const std::string& name) const;
  // Before an entry edit saves control file `con`: when other rows than
  // `self` (0-based; -1 for a row being added) use it, asks whether to save
  // it anyway, as they would all run as this row's sample.
  bool ConfirmSharedControlFile(const std::string& con, int self) const;

  Station& station_;
  // The queue file's name, or the default one before any was loaded or saved.
  std::string QueuePathOrDefault() const;
  std::string queue_path_;
  QListWidget* list_;
  QPushButton* start_;
  bool reading_ = false;
};

// The entry dialog "Control file": one channel at a time of the loaded method.
class QueueEntryDialog : public QDialog {
 public:
  QueueEntryDialog(Station& station, QWidget* parent);
  void accept() override;
  void ShowChannel(int channel);
  std::array<QLineEdit*, 19> texts{};  // lab name .. sample weight, in dialog order
  QSpinBox* recalib_level;
  QCheckBox* add_to_log;

 private:
  void Take();
  Station& station_;
  char point_;  // the user's decimal separator
  int channel_ = 0;
};

// The grid editor "Autosampler queue" on a table view: one row per queue
// entry, a column per chosen field of each shown channel.
class QueueGridDialog : public QDialog {
 public:
  QueueGridDialog(Station& station, QWidget* parent);
  void accept() override;
  // Fills `column` from row `first` (0-based) down with start, start +
  // increment, ... (numbers when the start is one, else the text with the
  // number appended).
  void Fill(int column, const QString& start, double increment);
  // Appends `copies` copies of row `row` (entries and cells).
  void AddCopies(int row, int copies);
  // Shows the chosen fields and channels; kept in [Autosampler].
  void SetFormat(const std::vector<int>& fields, const std::array<bool, kChannelCount>& shown);
  QTableView* table() const { return table_; }
  QStandardItemModel* model() const { return model_; }
  std::vector<std::vector<std::string>> Cells() const;

 private:
  void Build();
  void AskFill();
  void AskCopies();
  void AskFormat();

  Station& station_;
  std::vector<QueueEntry> entries_;
  char point_;  // the user's decimal separator
  std::vector<int> fields_;
  std::array<bool, kChannelCount> shown_{};
  std::vector<GridColumn> columns_;
  QTableView* table_;
  QStandardItemModel* model_;
};

}  // namespace corv::ui
