#pragma once
// The print dialogs: the print dialog itself (key "Print"), the header format
// (key "PrintHeader"), the chromatogram format (key "PrintChrom"), the margin
// column chooser, and the abort window shown while a job prints. Each dialog
// copies its controls into the method's records on OK; Cancel keeps them.

#include <QDialog>
#include <QFont>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "method/ControlValues.h"
#include "method/ReportSettings.h"
#include "postrun/Report.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace corv {
class Station;
struct ComponentEntry;
}  // namespace corv

namespace corv::ui {

namespace ptext {
inline constexpr int kNoPrinter = 10;            // "No printer installed"
inline constexpr int kEventsWhat = 156;          // "Events"
inline constexpr int kPressureProgram = 177;     // "Pressure program"
inline constexpr int kTemperatureProgram = 216;  // "Temperature program"
inline constexpr int kGradientProgram = 269;     // "Gradient program"

inline constexpr int kPrintTitle = 20100;  // "Print"
inline constexpr int kPrinter = 20101;
inline constexpr int kPrintToPdf = 20102;
inline constexpr int kChannel = 20103;
inline constexpr int kMultiple = 20104;
inline constexpr int kPrintHeader = 20105;
inline constexpr int kPrintChrom = 20106;
inline constexpr int kPrintReport = 20107;
inline constexpr int kFormat = 20108;
inline constexpr int kCopies = 20109;
inline constexpr int kPrinterSetup = 20110;
inline constexpr int kUseChannel1 = 20111;
inline constexpr int kHeaderTitle = 20113;  // "Header format"
inline constexpr int kCopyFrom = 20114;
inline constexpr int kComments = 20115;
inline constexpr int kList = 20116;
inline constexpr int kFont = 20117;
inline constexpr int kChromTitle = 20118;  // "Chromatogram format"
inline constexpr int kStart = 20119;
inline constexpr int kStop = 20120;
inline constexpr int kMin = 20121;
inline constexpr int kMax = 20122;
inline constexpr int kChartSpeed = 20123;
inline constexpr int kInchPerMinute = 20124;  // "(in/min)"
inline constexpr int kCmPerMinute = 20125;    // "(cm/min)"
inline constexpr int kUseScreenLimits = 20126;
inline constexpr int kRetentionWindows = 20127;
inline constexpr int kScaleFont = 20128;
inline constexpr int kLeftMargin = 20129;
inline constexpr int kOnPeaks = 20130;
inline constexpr int kRightMargin = 20131;
inline constexpr int kAbortTitle = 20132;  // "Printing"
inline constexpr int kPrinting = 20133;    // "Printing:"
inline constexpr int kTo = 20134;          // "To:"
inline constexpr int kPdfFilter = 20135;
inline constexpr int kSavePdfTitle = 20136;
inline constexpr int kAvailable = 20137;
inline constexpr int kSelected = 20138;
inline constexpr int kAddColumn = 20139;
inline constexpr int kRemoveColumn = 20140;
inline constexpr int kPrintFailed = 20141;       // "Printing to %s failed"
inline constexpr int kMenuPrintChannel = 20142;  // "Print c&hannel"
inline constexpr int kComponentTable = 20143;
inline constexpr int kAlarmMessage = 20144;
inline constexpr int kCalibration = 20145;
inline constexpr int kReportOfChannel = 20146;  // "Report of channel %d"
inline constexpr int kHeaderItem0 = 20160;      // "Lab name" .. 20180 "QC batch"
}  // namespace ptext

void RegisterPrintTexts();

// The stored printer name of the "Print to PDF" choice. A CUPS queue name
// never holds a blank, so it cannot name a system printer.
inline constexpr std::string_view kPrintToPdfName = "Print to PDF";

// Fonts of the method (logical descriptions, heights in pixels of a
// 96-dpi screen as a font dialog gives them) and Qt's fonts. All zero is the
// default font.
QFont FontFromLogical(const LogicalFont& font);
LogicalFont LogicalFromFont(const QFont& font);

// A font chosen by the user starting from `font`; false when cancelled.
bool ChooseFont(QWidget* parent, LogicalFont& font);

// What the print dialogs ask of other windows. Each may be unset.
struct PrintDialogHooks {
  // The page setup of `printer` (a system printer or kPrintToPdfName); unset:
  // Qt's page setup dialog.
  std::function<void(QWidget* parent, const std::string& printer)> printer_setup;
};
PrintDialogHooks& PrintHooks();

// The page setup of `printer` through the hook, else Qt's dialog; the
// choices are kept for the rest of the run.
void PrinterSetup(QWidget* parent, const std::string& printer);

// The abort window: what prints, where to, and Cancel.
class AbortWindow : public QDialog {
 public:
  AbortWindow(const std::string& what, const std::string& device, QWidget* parent = nullptr);
  void SetWhat(const std::string& what);
  bool cancelled() const { return cancelled_; }
  QString what() const;

 protected:
  void reject() override;

 private:
  QLabel* what_;
  bool cancelled_ = false;
};

// The print dialog. OK stores; "&Print" stores and ends with kPrintNow.
class PrintDialog : public QDialog {
 public:
  static constexpr int kPrintNow = 2;
  PrintDialog(Station& station, QWidget* parent = nullptr);

  void Store();
  QComboBox* printers() const { return printer_; }
  QButtonGroup* channels() const { return channel_; }
  QCheckBox* multi(int k) const { return multi_[static_cast<size_t>(k)]; }
  QCheckBox* header() const { return header_; }
  QCheckBox* chrom() const { return chrom_; }
  QCheckBox* report() const { return report_; }
  QSpinBox* copies() const { return copies_; }
  QCheckBox* use_channel_1() const { return use_channel_1_; }
  // The channel whose report settings the dialog shows and formats.
  int FormatChannel() const;

 private:
  void ShowChannel();
  void KeepShown();
  void Format(int which);
  void Setup();

  Station& station_;
  QComboBox* printer_;
  QButtonGroup* channel_;
  std::array<QCheckBox*, 6> multi_{};
  QCheckBox* header_;
  QCheckBox* chrom_;
  QCheckBox* report_;
  QSpinBox* copies_;
  QCheckBox* use_channel_1_;
  // The sections and copies of each channel as the dialog holds them.
  struct Sections {
    int header = 0, chrom = 0, report = 0, copies = 1;
  };
  std::array<Sections, 6> sections_{};
  int shown_ = 0;
};

// The header items of one channel, with the run's description texts.
class HeaderFormatDialog : public QDialog {
 public:
  HeaderFormatDialog(Station& station, int channel, QWidget* parent = nullptr);
  void Store();
  // Shows the header settings and texts of `from` (stored only on OK).
  void CopyFrom(int from);
  QCheckBox* item(int i) const { return items_[static_cast<size_t>(i)]; }
  QLineEdit* text(int i) const { return texts_[static_cast<size_t>(i)]; }
  QCheckBox* list(int i) const { return lists_[static_cast<size_t>(i)]; }

 private:
  void Show(int from);

  Station& station_;
  int channel_;
  std::array<QCheckBox*, kReportHeaderItems> items_{};
  std::array<QLineEdit*, kReportHeaderItems> texts_{};
  std::array<QCheckBox*, 3> lists_{};
  LogicalFont font_;
};

// The chromatogram section of one channel.
class ChromFormatDialog : public QDialog {
 public:
  ChromFormatDialog(Station& station, int channel, QWidget* parent = nullptr);
  // Stores the fields; one whose text does not read keeps its value.
  void Store();
  QLineEdit* start() const { return start_; }
  QLineEdit* stop() const { return stop_; }
  QLineEdit* min() const { return min_; }
  QLineEdit* max() const { return max_; }
  QLineEdit* speed() const { return speed_; }
  QCheckBox* screen_limits() const { return screen_; }
  QCheckBox* retention() const { return retention_; }
  bool metric() const { return metric_; }

 private:
  Station& station_;
  int channel_;
  bool metric_;
  char point_;
  QLineEdit* start_;
  QLineEdit* stop_;
  QLineEdit* min_;
  QLineEdit* max_;
  QLineEdit* speed_;
  QCheckBox* screen_;
  QCheckBox* retention_;
  // Working copies, stored on OK.
  LogicalFont chrom_font_;
  std::array<FieldList, 3> fields_;
  std::array<LogicalFont, 3> fonts_;
};

// Chart speed in the units the dialog shows: inches per minute, or
// centimetres per minute on a metric system.
double ShownChartSpeed(double inches_per_minute, bool metric);
double StoredChartSpeed(double shown, bool metric);

// A margin's or the peaks' column list with its font.
class ColumnListDialog : public QDialog {
 public:
  ColumnListDialog(const std::string& title, const FieldList& fields, const LogicalFont& font,
                   const ReportSettings& report, bool gradient, QWidget* parent = nullptr);
  FieldList Fields() const;
  LogicalFont Font() const { return font_; }
  QListWidget* available() const { return available_; }
  QListWidget* selected() const { return selected_; }
  void AddChosen();
  void RemoveChosen();

 private:
  QListWidget* available_;
  QListWidget* selected_;
  LogicalFont font_;
};

}  // namespace corv::ui
