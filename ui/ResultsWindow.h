#pragma once
// The results window (modeless, key "Results"): the results table of the
// print channel with the report's rows, columns, decimals and totals line,
// the channel list, the two row filters, the weights, and the buttons that
// change or export results. The same button numbers work from its menu
// (right click on the window's background).

#include <QDialog>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "postrun/ResultsCommands.h"
#include "postrun/ResultsFile.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace corv {
class Station;
struct ReportSettings;
}  // namespace corv

namespace corv::ui {

// Control and command numbers of the window.
namespace results_id {
inline constexpr int kUndetected = 101;
inline constexpr int kChannelList = 105;
inline constexpr int kRecognized = 111;
inline constexpr int kUpdate = 200;
inline constexpr int kSave = 202;
inline constexpr int kIntegration = 203;
inline constexpr int kCalibrate = 204;
inline constexpr int kCalibrateAll = 205;
inline constexpr int kFormat = 206;
inline constexpr int kCopy = 207;
inline constexpr int kShowLog = 208;
inline constexpr int kClearLog = 209;
inline constexpr int kCopyLog = 210;
inline constexpr int kAddToLog = 211;
inline constexpr int kStandardWeight = 220;
inline constexpr int kSampleWeight = 221;
inline constexpr int kClose = 2;
}  // namespace results_id

// What other parts of the program add to the window. Unset members do
// nothing (no DDE client, Qt's save dialog).
struct ResultsWindowHooks {
  // Whether any DDE client has an advise loop running.
  std::function<bool()> any_advise;
  // The channel's DDE data changed.
  std::function<void(int channel)> update_dde;
  // After Copy (mode 0, the table) or Copy results log (mode 1) has put its
  // text on the clipboard: the link record and the DDE data mode.
  std::function<void(int channel, int mode)> copy_link;
  // The Save results file dialog (tests).
  ResultsFileAsker ask_results_file;
};
ResultsWindowHooks& ResultsHooks();

// The Update button's text with the "/DDE" marker added (once) while any
// advise loop runs, and taken off when none does.
QString DdeMarked(const QString& text, bool any_advise);

class ResultsWindow : public QDialog {
 public:
  ResultsWindow(Station& station, QWidget* main_window);
  ~ResultsWindow() override;

  // Quantitates the print channel again, refills, updates its DDE data and
  // the marker.
  void Refresh();
  // The table of `channel` from a freshly built row list.
  void Fill(int channel);
  void UpdateDdeMarker(bool any_advise);

  // Carries out button or menu command `id` (Shift matters to Save).
  void RunButton(int id, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Leaves the window as Close does: the filters stored, the rows freed.
  void CloseWindow();

  int channel() const;
  // The rows of the last fill, in table order (empty once freed). They name
  // peak records and components: read them only while RowsCurrent().
  const std::vector<ResultRow>& rows() const { return rows_; }
  // Whether the channel's peaks are still those the rows were built from.
  bool RowsCurrent() const;
  QTreeWidget* table() const { return table_; }
  QComboBox* channel_list() const { return channels_; }
  QCheckBox* recognized() const { return recognized_; }
  QCheckBox* undetected() const { return undetected_; }
  QLineEdit* standard_weight() const { return standard_weight_; }
  QLineEdit* sample_weight() const { return sample_weight_; }
  QPushButton* button(int id) const;
  // The menu the window's background offers (the system menu's items).
  QMenu* window_menu() const { return menu_; }

  // Called as the window goes (after CloseWindow).
  std::function<void()> on_closed;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // What names a row by value, so that a selection can be found again in
  // the rows of a rebuild.
  struct RowKey {
    bool identified = false;
    std::string component;
    int32_t number = 0;
    int32_t apex = -1;  // -1: an undetected component
  };

  void BuildControls();
  void ForgetRows();
  // The line of the fresh rows that shows what `key` named, or -1.
  int Relocate(const RowKey& key) const;
  ReportSettings& Report(int channel);
  void Quantitate();
  void ShowChannelSettings();
  void ShowWeights();
  void StoreFilters(int channel);
  void ChannelChosen(int index);
  void FilterClicked();
  void WeightEdited(int id);
  void Save(bool unattended_form);
  void Integration();
  void Calibrate();
  void CalibrateAll();
  void Format();
  void Copy();
  void CopyLog();
  void ClearLog();
  void ShowLog();
  void AddToLog();
  void Changed();

  Station& station_;
  std::vector<ResultRow> rows_;
  std::vector<RowKey> keys_;      // one per row
  uint64_t rows_generation_ = 0;  // of the peak list the rows point into
  int shown_channel_ = 0;
  bool opening_ = true;  // notifications of the controls are ignored
  bool closing_ = false;
  QTreeWidget* table_ = nullptr;
  QComboBox* channels_ = nullptr;
  QCheckBox* recognized_ = nullptr;
  QCheckBox* undetected_ = nullptr;
  QLineEdit* standard_weight_ = nullptr;
  QLineEdit* sample_weight_ = nullptr;
  QMenu* menu_ = nullptr;
  std::map<int, QPushButton*> buttons_;
  QPoint drag_offset_;
  bool dragging_ = false;
};

}  // namespace corv::ui
