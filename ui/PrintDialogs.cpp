/*
 * Builds the print dialog and the dialogs it opens for header, chromatogram and margin column
 * formats, with the font conversion, printer setup and abort window they need. Each format dialog
 * copies settings into its controls and members, edits those, and writes them to the station only
 * in Store, which the caller runs after an accepted dialog. PrintDialog also keeps a copy of the
 * section choices of every channel, because its one set of boxes shows a single channel at a time.
 * The texts must be registered before a dialog looks them up, so the constructors call
 * RegisterPrintTexts first.
 */
#include "ui/PrintDialogs.h"
#include "ui/Printers.h"
#include "ui/canvas/PdfDevice.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <map>
#include <memory>
#include <type_traits>

#include "core/Messages.h"
#include "quant/ResultColumn.h"
#include "station/Station.h"
#include "ui/CommentsDialog.h"
#include "ui/DialogRegistry.h"
#include "ui/FormatDialog.h"
#include "ui/Printing.h"
#include "ui/RecordDialogParts.h"
#include "ui/RecordTexts.h"
#include "ui/UiTexts.h"
#include "ui/ValueFields.h"

namespace corv::ui {

using parts::Button;
using parts::Q;
using parts::S;
using parts::T;

// The static's initialiser runs on the first call only, so every constructor may call this without
// registering the texts twice.
void RegisterPrintTexts() {
  static const bool done = [] {
    using namespace ptext;
    // An ampersand marks the shortcut letter, and %s and %d are filled in later, so both languages
    // must keep them. The kHeaderItem0 entries are numbered like header_fields and kTextItems:
    // offset 18 is the operator in all three. Inserting an item in the middle would shift labels
    // against stored settings.
    RegisterTexts({
        {kNoPrinter, "No printer installed", "未安装打印机"},
        {kEventsWhat, "Events", "事件"},
        {kPressureProgram, "Pressure program", "压力程序"},
        {kTemperatureProgram, "Temperature program", "温度程序"},
        {kGradientProgram, "Gradient program", "梯度程序"},
        {kPrintTitle, "Print", "打印"},
        {kPrinter, "Printer:", "打印机:"},
        {kPrintToPdf, "Print to PDF", "打印到 PDF"},
        {kChannel, "Channel:", "通道:"},
        {kMultiple, "Multiple:", "多通道:"},
        {kPrintHeader, "Print &header", "打印页眉(&H)"},
        {kPrintChrom, "Print &chromatogram", "打印色谱图(&C)"},
        {kPrintReport, "Print &report", "打印报告(&R)"},
        {kFormat, "Format...", "格式..."},
        {kCopies, "Copies:", "份数:"},
        {kPrinterSetup, "Printer &setup...", "打印机设置(&S)..."},
        {kUseChannel1, "Use channel 1 format for all channels", "所有通道使用通道 1 的格式"},
        {kHeaderTitle, "Header format", "页眉格式"},
        {kCopyFrom, "Cop&y from>>", "复制自(&Y)>>"},
        {kComments, "Comments...", "备注..."},
        {kList, "List", "列表"},
        {kFont, "Font...", "字体..."},
        {kChromTitle, "Chromatogram format", "色谱图格式"},
        {kStart, "Start (min):", "开始 (分钟):"},
        {kStop, "Stop (min):", "结束 (分钟):"},
        {kMin, "Min (mV):", "最小 (mV):"},
        {kMax, "Max (mV):", "最大 (mV):"},
        {kChartSpeed, "Chart speed:", "走纸速度:"},
        {kInchPerMinute, "(in/min)", "(英寸/分钟)"},
        {kCmPerMinute, "(cm/min)", "(厘米/分钟)"},
        {kUseScreenLimits, "&Use screen limits", "使用屏幕范围(&U)"},
        {kRetentionWindows, "Draw &retention windows", "绘制保留时间窗(&R)"},
        {kScaleFont, "Scale font...", "刻度字体..."},
        {kLeftMargin, "Left margin...", "左边距..."},
        {kOnPeaks, "On peaks...", "峰上..."},
        {kRightMargin, "Right margin...", "右边距..."},
        {kAbortTitle, "Printing", "正在打印"},
        {kPrinting, "Printing:", "正在打印:"},
        {kTo, "To:", "到:"},
        {kPdfFilter, "PDF files (*.pdf *.PDF)", "PDF 文件 (*.pdf *.PDF)"},
        {kSavePdfTitle, "Print to PDF file", "打印到 PDF 文件"},
        {kAvailable, "Available:", "可用:"},
        {kSelected, "Selected:", "已选:"},
        {kAddColumn, "Add >>", "添加 >>"},
        {kRemoveColumn, "<< Remove", "<< 移除"},
        {kPrintFailed, "Printing to %s failed", "打印到 %s 失败"},
        {kMenuPrintChannel, "Print c&hannel", "打印通道(&H)"},
        {kComponentTable, "Component table", "组分表"},
        {kAlarmMessage, "Alarm message", "报警信息"},
        {kCalibration, "Calibration points", "校准点"},
        {kReportOfChannel, "Report of channel %d", "通道 %d 的报告"},
        {kHeaderItem0 + 0, "Lab name", "实验室名称"},
        {kHeaderItem0 + 1, "Client", "客户"},
        {kHeaderItem0 + 2, "Client ID", "客户编号"},
        {kHeaderItem0 + 3, "Collected", "采集日期"},
        {kHeaderItem0 + 4, "Holding time", "保存时间"},
        {kHeaderItem0 + 5, "Analysis date", "分析日期"},
        {kHeaderItem0 + 6, "Method", "方法"},
        {kHeaderItem0 + 7, "Lab ID", "实验室编号"},
        {kHeaderItem0 + 8, "Description", "描述"},
        {kHeaderItem0 + 9, "Column", "色谱柱"},
        {kHeaderItem0 + 10, "Carrier", "载气"},
        {kHeaderItem0 + 11, "Temp. prog", "温度程序"},
        {kHeaderItem0 + 12, "Events", "事件"},
        {kHeaderItem0 + 13, "Components", "组分"},
        {kHeaderItem0 + 14, "Integration", "积分"},
        {kHeaderItem0 + 15, "Control filename", "控制文件名"},
        {kHeaderItem0 + 16, "Data file", "数据文件"},
        {kHeaderItem0 + 17, "Sample", "样品"},
        {kHeaderItem0 + 18, "Operator", "操作员"},
        {kHeaderItem0 + 19, "Comments", "备注"},
        {kHeaderItem0 + 20, "QC batch", "质控批次"},
    });
    return true;
  }();
  (void)done;
}

// One set of hooks for the whole program, returned by reference so that callers can assign to it.
// PrinterSetup looks at it on each call, so a hook set later takes effect at once.
PrintDialogHooks& PrintHooks() {
  static PrintDialogHooks hooks;
  return hooks;
}

// --- Fonts -------------------------------------------------------------------

namespace {
// A font dialog's heights are pixels of the screen it was shown on.
constexpr double kScreenDpi = 96;
}  // namespace

// A LogicalFont equal to a default one means no choice was made and gives the application's
// default font. Otherwise the height becomes points with its sign dropped: -16 gives 16 * 72 / 96
// = 12 points. A height or weight of zero leaves Qt's default for that property.
QFont FontFromLogical(const LogicalFont& font) {
  if (font == LogicalFont{}) return QFont();
  QFont f(Q(font.face_name.str()));
  if (font.height != 0) f.setPointSizeF(std::abs(font.height) * 72.0 / kScreenDpi);
  // Weights are held within 100 to 900, so 1000 becomes 900.
  if (font.weight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 100, 900)));
  f.setItalic(font.italic != 0);
  f.setUnderline(font.underline != 0);
  f.setStrikeOut(font.strike_out != 0);
  return f;
}

// The reverse of FontFromLogical: 12 points become 12 * 96 / 72 = 16 and are stored as -16.
// Heights are whole pixels, so sizes in between are rounded: 10 points give 13.33, stored as -13,
// which reads back as 9.75 points.
LogicalFont LogicalFromFont(const QFont& font) {
  LogicalFont f;
  f.face_name = S(font.family());
  // A font whose size was set in pixels reports a point size of -1. Its pixels are then turned
  // into points at 96 per inch: 16 * 0.75 = 12.
  const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
  f.height = -static_cast<int32_t>(std::lround(points * kScreenDpi / 72.0));
  f.weight = font.weight();
  f.italic = font.italic() ? 1 : 0;
  f.underline = font.underline() ? 1 : 0;
  f.strike_out = font.strikeOut() ? 1 : 0;
  return f;
}

// On cancel the caller's font is left untouched and the result is false, so callers can pass their
// stored copy directly.
bool ChooseFont(QWidget* parent, LogicalFont& font) {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, FontFromLogical(font), parent);
  if (ok) font = LogicalFromFont(chosen);
  return ok;
}

// --- Abort window ------------------------------------------------------------

AbortWindow::AbortWindow(const std::string& what, const std::string& device, QWidget* parent)
    : QDialog(parent), what_(new QLabel(Q(what), this)) {
  RegisterPrintTexts();
  setWindowTitle(T(ptext::kAbortTitle));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(T(ptext::kPrinting), this), 0, 0);
  what_->setObjectName("what");
  // Room for about 36 characters from the start, so the window need not grow for each new text
  // that SetWhat puts in.
  what_->setMinimumWidth(what_->fontMetrics().averageCharWidth() * 36);
  grid->addWidget(what_, 0, 1);
  grid->addWidget(new QLabel(T(ptext::kTo), this), 1, 0);
  auto* to = new QLabel(Q(device), this);
  to->setObjectName("device");
  grid->addWidget(to, 1, 1);
  auto* cancel = new QPushButton(T(text::kCancel), this);
  cancel->setObjectName("cancel");
  cancel->setProperty(kControlIdProperty, 2);
  connect(cancel, &QPushButton::clicked, this, &AbortWindow::reject);
  grid->addWidget(cancel, 2, 0, 1, 2, Qt::AlignHCenter);
}

void AbortWindow::SetWhat(const std::string& what) {
  what_->setText(Q(what));
}

QString AbortWindow::what() const {
  return what_->text();
}

// Both the Cancel button and the Escape key arrive here. QDialog::reject is not called, so the
// window stays on screen and only the flag changes.
void AbortWindow::reject() {
  // The job stops at its next test; the runner closes the window.
  cancelled_ = true;
}

// --- Print dialog ------------------------------------------------------------

namespace {

void QtPrinterSetup(QWidget* parent, const std::string& name) {
  // One printer object per name for the whole run, so a second setup starts
  // from the first one's choices.
  static auto* printers = new std::map<std::string, std::unique_ptr<QPrinter>>;
  // A reference to the map's slot, which is empty the first time a name is asked for; filling it
  // below stores the printer for later calls.
  std::unique_ptr<QPrinter>& printer = (*printers)[name];
  if (!printer) {
    // Print to PDF is an entry of the program's own and not an installed printer, so it gets a
    // plain QPrinter in PDF format, starting from the user's paper size.
    if (name == kPrintToPdfName) {
      printer = std::make_unique<QPrinter>();
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setPageSize(QPageSize(UserPaper()));
    } else {
      printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(Q(name)));
    }
  }
  QPageSetupDialog dialog(printer.get(), parent);
  // The choice is what the printer or the PDF prints on from now on.
  if (dialog.exec() == QDialog::Accepted) KeepPageSetup(name, printer->pageLayout());
}

}  // namespace

// A hook, when set, replaces the Qt page setup entirely; the two never both run.
void PrinterSetup(QWidget* parent, const std::string& printer) {
  if (PrintHooks().printer_setup)
    PrintHooks().printer_setup(parent, printer);
  else
    QtPrinterSetup(parent, printer);
}

// Fills the controls from the method's overall settings and copies each channel's section choices
// into sections_. From then on the boxes work on that copy, and only Store writes it back, so
// Cancel drops the changes made in this dialog's own controls.
PrintDialog::PrintDialog(Station& station, QWidget* parent) : QDialog(parent), station_(station) {
  RegisterPrintTexts();
  setWindowTitle(T(ptext::kPrintTitle));
  const OverallSettings& o = station.method().overall;
  auto* layout = new QVBoxLayout(this);

  auto* printer_row = new QHBoxLayout;
  printer_row->addWidget(new QLabel(T(ptext::kPrinter), this));
  printer_ = new QComboBox(this);
  printer_->setObjectName("printer");
  printer_->setProperty(kControlIdProperty, 1000);
  // The name is kept as item data beside the shown text. Store reads the data, so the PDF entry is
  // saved as kPrintToPdfName whatever language its label is in.
  for (const std::string& p : PrinterNames(station)) printer_->addItem(Q(p), Q(p));
  printer_->addItem(T(ptext::kPrintToPdf), Q(kPrintToPdfName));
  // findData gives -1 for a name not in the list. The saved printer is tried first, then the
  // default one, then the first entry, which exists since the PDF entry is added in any case.
  int current = printer_->findData(Q(o.printer_name.str()));
  if (current < 0) current = printer_->findData(Q(DefaultPrinterName(station)));
  printer_->setCurrentIndex(std::max(current, 0));
  printer_row->addWidget(printer_, 1);
  layout->addLayout(printer_row);

  auto* channel_row = new QHBoxLayout;
  channel_row->addWidget(new QLabel(T(ptext::kChannel), this));
  channel_ = new QButtonGroup(this);
  for (int k = 0; k < kChannelCount; ++k) {
    auto* b = new QRadioButton(QString::number(k + 1), this);
    b->setObjectName(QString("channel%1").arg(k + 1));
    b->setProperty(kControlIdProperty, 1010 + k);
    channel_->addButton(b, k);
    channel_row->addWidget(b);
  }
  auto* multiple = new QRadioButton(T(ptext::kMultiple), this);
  multiple->setObjectName("multiple");
  multiple->setProperty(kControlIdProperty, 1016);
  // The id after the last channel stands for the multiple choice; ids 0 to kChannelCount - 1 are
  // the channels themselves. FormatChannel, ShowChannel and Store rely on this numbering.
  channel_->addButton(multiple, kChannelCount);
  channel_row->addWidget(multiple);
  for (int k = 0; k < kChannelCount; ++k) {
    auto* box = new QCheckBox(QString::number(k + 1), this);
    box->setObjectName(QString("multi%1").arg(k + 1));
    box->setProperty(kControlIdProperty, 1020 + k);
    box->setChecked(o.print_multi_channels[static_cast<size_t>(k)] != 0);
    multi_[static_cast<size_t>(k)] = box;
    channel_row->addWidget(box);
  }
  channel_row->addStretch();
  layout->addLayout(channel_row);
  channel_
      ->button(o.print_multi_channel != 0 ? kChannelCount
                                          : std::clamp(o.print_channel, 0, kChannelCount - 1))
      ->setChecked(true);

  auto* sections = new QGridLayout;
  // The row says which section is meant: 0 header, 1 chromatogram, 2 report. It also sets the
  // control ids, and the Format button passes it on to Format, which branches on the same numbers.
  const auto section = [&](int text, const char* name, int row) {
    auto* box = new QCheckBox(T(text), this);
    box->setObjectName(name);
    box->setProperty(kControlIdProperty, 1030 + row);
    sections->addWidget(box, row, 0);
    QPushButton* format = Button(this, ptext::kFormat, 1040 + row);
    connect(format, &QPushButton::clicked, this, [this, row] { Format(row); });
    sections->addWidget(format, row, 1);
    return box;
  };
  header_ = section(ptext::kPrintHeader, "header", 0);
  chrom_ = section(ptext::kPrintChrom, "chrom", 1);
  report_ = section(ptext::kPrintReport, "report", 2);
  // The Format buttons keep their size beside the boxes.
  sections->setColumnStretch(2, 1);
  layout->addLayout(sections);

  auto* copies_row = new QHBoxLayout;
  copies_row->addWidget(new QLabel(T(ptext::kCopies), this));
  copies_ = new QSpinBox(this);
  copies_->setObjectName("copies");
  copies_->setProperty(kControlIdProperty, 1050);
  // The spin box forces any value into this range, so a stored count of 150 shows as 99 and is
  // kept as 99 by the next KeepShown.
  copies_->setRange(1, 99);
  copies_row->addWidget(copies_);
  copies_row->addStretch();
  QPushButton* setup = Button(this, ptext::kPrinterSetup, 1051);
  connect(setup, &QPushButton::clicked, this, [this] { Setup(); });
  copies_row->addWidget(setup);
  layout->addLayout(copies_row);

  use_channel_1_ = new QCheckBox(T(ptext::kUseChannel1), this);
  use_channel_1_->setObjectName("useChannel1");
  use_channel_1_->setProperty(kControlIdProperty, 1052);
  use_channel_1_->setChecked(o.print_use_channel_1 != 0);
  layout->addWidget(use_channel_1_);

  for (int k = 0; k < kChannelCount; ++k) {
    const ReportSettings& r = station.method().reports[static_cast<size_t>(k)];
    // Copied for all channels, not just the shown one, so switching between them loses no edits. A
    // stored copy count below 1 becomes 1.
    sections_[static_cast<size_t>(k)] = {r.print_header, r.print_chrom, r.print_report,
                                         std::max(r.copies, 1)};
  }
  // This first ShowChannel only loads the boxes. It finds no "shown" property on header_ yet and
  // so skips KeepShown, which would otherwise overwrite the channel's copied choices with the
  // still empty boxes. The signals are connected afterwards.
  shown_ = FormatChannel();
  ShowChannel();
  connect(channel_, &QButtonGroup::idClicked, this, [this] { ShowChannel(); });
  connect(use_channel_1_, &QCheckBox::toggled, this, [this] { ShowChannel(); });

  auto* buttons = new QHBoxLayout;
  QPushButton* print = Button(this, text::kPrint, 1053);
  print->setObjectName("print");
  // Stores just as OK does, but ends the dialog with kPrintNow as its result.
  connect(print, &QPushButton::clicked, this, [this] {
    Store();
    done(kPrintNow);
  });
  buttons->addWidget(print);
  buttons->addStretch();
  buttons->addWidget(parts::OkCancel(this, [this] {
    Store();
    accept();
  }));
  layout->addLayout(buttons);
}

// The index of the channel whose format the boxes show. Radio button 3 has id 2 and gives 2, while
// the multiple choice, no choice at all, or the shared channel 1 format give 0.
int PrintDialog::FormatChannel() const {
  const int chosen = channel_->checkedId();
  if (use_channel_1_->isChecked() || chosen < 0 || chosen >= kChannelCount) return 0;
  return chosen;
}

// Saves the boxes under shown_ and not under the checked button. When a click switches from
// channel 1 to 3, the button has changed already, but shown_ is still 0, so the edits go to
// channel 1 as they should.
void PrintDialog::KeepShown() {
  sections_[static_cast<size_t>(shown_)] = {header_->isChecked() ? 1 : 0,
                                            chrom_->isChecked() ? 1 : 0,
                                            report_->isChecked() ? 1 : 0, copies_->value()};
}

void PrintDialog::ShowChannel() {
  // The boxes show the channel whose format is used: keep what they showed.
  if (header_->property("shown").isValid()) KeepShown();
  // Marks the boxes as holding real values, so that each later call saves them before loading
  // another channel.
  header_->setProperty("shown", true);
  // Must follow KeepShown, which still needs the old index.
  shown_ = FormatChannel();
  const Sections& s = sections_[static_cast<size_t>(shown_)];
  header_->setChecked(s.header != 0);
  chrom_->setChecked(s.chrom != 0);
  report_->setChecked(s.report != 0);
  copies_->setValue(s.copies);
  const bool multiple = channel_->checkedId() == kChannelCount;
  // The channel ticks can be changed only under the multiple choice, but they keep their state
  // while disabled and Store writes them either way.
  for (QCheckBox* box : multi_) box->setEnabled(multiple);
}

void PrintDialog::Store() {
  // Edits since the last channel switch are still only in the boxes, so they are taken into
  // sections_ before it is written out.
  KeepShown();
  OverallSettings& o = station_.method().overall;
  // The item data, not the label, as filled in by the constructor.
  o.printer_name = S(printer_->currentData().toString());
  const int chosen = channel_->checkedId();
  o.print_multi_channel = chosen == kChannelCount ? 1 : 0;
  // A multi-channel report starts from channel 1.
  o.print_channel = chosen >= 0 && chosen < kChannelCount ? chosen : 0;
  for (int k = 0; k < kChannelCount; ++k)
    o.print_multi_channels[static_cast<size_t>(k)] = multi_[static_cast<size_t>(k)]->isChecked();
  o.print_use_channel_1 = use_channel_1_->isChecked() ? 1 : 0;
  // Each channel gets its own choices back, also when the channel 1 format is used for all: the
  // others keep what they had and show it again once that box is cleared.
  for (int k = 0; k < kChannelCount; ++k) {
    ReportSettings& r = station_.method().reports[static_cast<size_t>(k)];
    const Sections& s = sections_[static_cast<size_t>(k)];
    r.print_header = s.header;
    r.print_chrom = s.chrom;
    r.print_report = s.report;
    r.copies = s.copies;
  }
}

// Opens the format dialog of one section for the channel that FormatChannel names. The header and
// chromatogram dialogs store into the station as soon as they are accepted, so cancelling the
// print dialog afterwards does not take those changes back.
void PrintDialog::Format(int which) {
  KeepShown();
  const int channel = FormatChannel();
  if (which == 0) {
    HeaderFormatDialog dialog(station_, channel, this);
    if (ExecDialog(&dialog, "PrintHeader") == QDialog::Accepted) dialog.Store();
  } else if (which == 1) {
    ChromFormatDialog dialog(station_, channel, this);
    if (ExecDialog(&dialog, "PrintChrom") == QDialog::Accepted) dialog.Store();
  } else {
    EditReportFormat(this, station_.method().reports[static_cast<size_t>(channel)],
                     &station_.settings(), channel);
  }
}

void PrintDialog::Setup() {
  PrinterSetup(this, S(printer_->currentData().toString()));
}

// --- Header format -----------------------------------------------------------

namespace {

// A header item whose value is a description text of the channel.
struct TextItem {
  // The header item number, which is at once the grid row, the index in texts_ and the offset from
  // kHeaderItem0.
  int item;
  std::string (*get)(const Channel&);
  void (*set)(Channel&, const std::string&);
  // Taken from the capacity of the channel's field, and used as the length limit of the edit
  // field.
  int max_length;
};

// Makes the table entry for one text member of Channel. The member is a template argument, so the
// two lambdas capture nothing and can be stored as plain function pointers; the capacity comes
// from the member's own type.
template <auto Member>
constexpr TextItem Item(int item) {
  using Field = std::remove_reference_t<decltype(std::declval<Channel&>().*Member)>;
  return {item, [](const Channel& c) { return (c.*Member).str(); },
          [](Channel& c, const std::string& s) { c.*Member = s; },
          static_cast<int>(Field::kCapacity)};
}

// The items that have an edit field; the constructor, Show and Store all loop over this table.
// Items 5, 11 to 16 and 19 are not in it, so texts_ must not be used for them. Item 8, labelled
// Description, is kept in the channel's instrument member.
constexpr TextItem kTextItems[] = {
    Item<&Channel::lab_name>(0),     Item<&Channel::client>(1),
    Item<&Channel::client_id>(2),    Item<&Channel::collection_date>(3),
    Item<&Channel::holding_time>(4), Item<&Channel::method>(6),
    Item<&Channel::lab_id>(7),       Item<&Channel::instrument>(8),
    Item<&Channel::column>(9),       Item<&Channel::carrier>(10),
    Item<&Channel::sample_name>(17), Item<&Channel::operator_name>(18),
    Item<&Channel::qc_batch>(20),
};

constexpr int kOperatorItem = 18;
constexpr int kCommentsItem = 19;
// The order must match ListFlag: position 0 is item 11 and belongs to header_temp_list, 1 is the
// event list, 2 the component list.
constexpr int kListItems[] = {11, 12, 13};  // program, events, components

// A template so that the same choice serves a const report in Show, where the flag is read, and a
// writable one in Store, where it is assigned.
template <typename R>
auto& ListFlag(R& r, int i) {
  return i == 0 ? r.header_temp_list : i == 1 ? r.header_event_list : r.header_comp_list;
}

}  // namespace

// Lays out one grid row per header item: a tick box in the first column and, where the item has
// one, a text field, a list box or the comments button in the second. Show then loads the values.
HeaderFormatDialog::HeaderFormatDialog(Station& station, int channel, QWidget* parent)
    : QDialog(parent), station_(station), channel_(channel) {
  RegisterPrintTexts();
  setWindowTitle(T(ptext::kHeaderTitle));
  const bool logins = station.method_context().user_logged_in;
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  for (int i = 0; i < kReportHeaderItems; ++i) {
    auto* box = new QCheckBox(T(ptext::kHeaderItem0 + i), this);
    box->setObjectName(QString("item%1").arg(i));
    box->setProperty(kControlIdProperty, 1000 + i);
    items_[static_cast<size_t>(i)] = box;
    grid->addWidget(box, i, 0);
  }
  for (const TextItem& t : kTextItems) {
    QLineEdit* edit = parts::Field(this, "", 1100 + t.item, t.max_length);
    edit->setObjectName(QString("text%1").arg(t.item));
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 32);
    texts_[static_cast<size_t>(t.item)] = edit;
    grid->addWidget(edit, t.item, 1);
  }
  for (size_t i = 0; i < 3; ++i) {
    auto* box = new QCheckBox(T(ptext::kList), this);
    box->setObjectName(QString("list%1").arg(kListItems[i]));
    box->setProperty(kControlIdProperty, 1200 + kListItems[i]);
    lists_[i] = box;
    grid->addWidget(box, kListItems[i], 1);
  }
  QPushButton* comments = Button(this, ptext::kComments, 1300);
  connect(comments, &QPushButton::clicked, this, [this] {
    Channel& c = station_.channels()[channel_];
    CommentsDialog dialog(c, this);
    // Comments are written to the channel when their own dialog is accepted, without waiting for
    // this dialog's Store.
    if (ExecDialog(&dialog, "Comments") == QDialog::Accepted) dialog.Store(c);
  });
  grid->addWidget(comments, kCommentsItem, 1, Qt::AlignLeft);
  layout->addLayout(grid);

  auto* row = new QHBoxLayout;
  QPushButton* font = Button(this, ptext::kFont, 1301);
  // The choice stays in font_ until Store, so cancelling this dialog leaves the report's font
  // alone.
  connect(font, &QPushButton::clicked, this, [this] { ChooseFont(this, font_); });
  row->addWidget(font);
  QPushButton* copy = Button(this, ptext::kCopyFrom, 1302);
  auto* menu = new QMenu(copy);
  for (int k = 0; k < kChannelCount; ++k) {
    // Copying a channel onto itself is left out. The menu numbers channels from 1, while CopyFrom
    // gets the index from 0: channel 3 in the menu passes 2.
    if (k == channel) continue;
    menu->addAction(Q(Message(text::kChannelPanel, {int64_t{k + 1}})), this,
                    [this, k] { CopyFrom(k); });
  }
  copy->setMenu(menu);
  row->addWidget(copy);
  row->addStretch();
  row->addWidget(parts::OkCancel(this, [this] { accept(); }));
  layout->addLayout(row);

  Show(channel);
  if (logins) {
    // The operator line is always printed while users log in, and the
    // operator is the logged-in user.
    items_[kOperatorItem]->setChecked(true);
    items_[kOperatorItem]->setEnabled(false);
    texts_[kOperatorItem]->setReadOnly(true);
  }
}

// Loads the controls from the given channel without touching channel_. That lets CopyFrom reuse
// it: the values may come from elsewhere, but Store still writes to the dialog's own channel.
void HeaderFormatDialog::Show(int from) {
  const ReportSettings& r = station_.method().reports[static_cast<size_t>(from)];
  const Channel& c = station_.channels()[from];
  const bool logins = station_.method_context().user_logged_in;
  for (int i = 0; i < kReportHeaderItems; ++i) {
    if (logins && i == kOperatorItem) continue;
    items_[static_cast<size_t>(i)]->setChecked(r.header_fields[static_cast<size_t>(i)] != 0);
  }
  for (const TextItem& t : kTextItems) {
    // The logged-in user is this channel's operator, whoever is copied from.
    const Channel& source = logins && t.item == kOperatorItem ? station_.channels()[channel_] : c;
    texts_[static_cast<size_t>(t.item)]->setText(Q(t.get(source)));
  }
  for (int i = 0; i < 3; ++i) lists_[static_cast<size_t>(i)]->setChecked(ListFlag(r, i) != 0);
  font_ = r.header_font;
}

// Only the controls change. The copied values reach the channel through Store, so Cancel still
// discards them.
void HeaderFormatDialog::CopyFrom(int from) {
  Show(from);
}

void HeaderFormatDialog::Store() {
  ReportSettings& r = station_.method().reports[static_cast<size_t>(channel_)];
  Channel& c = station_.channels()[channel_];
  const bool logins = station_.method_context().user_logged_in;
  for (int i = 0; i < kReportHeaderItems; ++i)
    r.header_fields[static_cast<size_t>(i)] = items_[static_cast<size_t>(i)]->isChecked() ? 1 : 0;
  for (const TextItem& t : kTextItems) {
    // The operator's name is the logged-in user's and its field is read-only, so the channel keeps
    // the name it has. The tick above is still stored, and it is set in this case.
    if (logins && t.item == kOperatorItem) continue;
    t.set(c, S(texts_[static_cast<size_t>(t.item)]->text()));
  }
  for (int i = 0; i < 3; ++i) ListFlag(r, i) = lists_[static_cast<size_t>(i)]->isChecked() ? 1 : 0;
  r.header_font = font_;
}

// --- Chromatogram format -----------------------------------------------------

double ShownChartSpeed(double inches_per_minute, bool metric) {
  // The report holds the speed in inches per minute; only the display is converted: 0.5 is shown
  // as 1.27 with metric units.
  return metric ? inches_per_minute * 2.54 : inches_per_minute;
}

double StoredChartSpeed(double shown, bool metric) {
  // The reverse of ShownChartSpeed: 1.27 typed with metric units is stored as 1.27 / 2.54 = 0.5.
  return metric ? shown / 2.54 : shown;
}

namespace {

// Picks a margin's column list by number: 0 left, 1 on peaks, anything else right. It returns a
// reference, so the constructor can copy from it and Store assign through it. MarginFont and the
// order of margin_texts use the same numbers.
FieldList& MarginFields(ReportSettings& r, int which) {
  return which == 0 ? r.left_fields : which == 1 ? r.peak_fields : r.right_fields;
}
LogicalFont& MarginFont(ReportSettings& r, int which) {
  return which == 0 ? r.left_font : which == 1 ? r.peak_font : r.right_font;
}

}  // namespace

// Shows the channel's limits and chart speed as text, and copies the fonts and margin lists into
// members for editing. Metric units apply when the kIntlMeasure setting reads 0. The decimal point
// is fetched once into point_, because Store must read the fields with the same character they
// were written with.
ChromFormatDialog::ChromFormatDialog(Station& station, int channel, QWidget* parent)
    : QDialog(parent),
      station_(station),
      channel_(channel),
      metric_(station.settings().Read(settings::kIntlMeasure) == 0),
      point_(DialogDecimalPoint()) {
  RegisterPrintTexts();
  setWindowTitle(T(ptext::kChromTitle));
  ReportSettings& r = station.method().reports[static_cast<size_t>(channel)];
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // Each field takes two grid columns, the label and the edit field to its right, so calls pass
  // column 0 or 2.
  const auto field = [&](int text, const char* name, int id, const std::string& value, int row,
                         int column) {
    QLineEdit* edit = parts::Field(this, name, id);
    edit->setText(Q(value));
    edit->setMaximumWidth(edit->fontMetrics().averageCharWidth() * 14);
    grid->addWidget(new QLabel(T(text), this), row, column);
    grid->addWidget(edit, row, column + 1);
    return edit;
  };
  start_ = field(ptext::kStart, "start", 1000, MinutesText(r.print_start, 3, point_), 0, 0);
  stop_ = field(ptext::kStop, "stop", 1001, MinutesText(r.print_stop, 3, point_), 0, 2);
  min_ = field(ptext::kMin, "min", 1002, FieldText(r.print_min, 3, point_), 1, 0);
  max_ = field(ptext::kMax, "max", 1003, FieldText(r.print_max, 3, point_), 1, 2);
  speed_ = field(ptext::kChartSpeed, "speed", 1004,
                 FieldText(ShownChartSpeed(r.chart_speed, metric_), 2, point_), 2, 0);
  auto* units = new QLabel(T(metric_ ? ptext::kCmPerMinute : ptext::kInchPerMinute), this);
  units->setObjectName("speedUnits");
  grid->addWidget(units, 2, 2);
  layout->addLayout(grid);

  screen_ = new QCheckBox(T(ptext::kUseScreenLimits), this);
  screen_->setObjectName("screenLimits");
  screen_->setProperty(kControlIdProperty, 1005);
  screen_->setChecked(r.use_screen_limits != 0);
  layout->addWidget(screen_);
  retention_ = new QCheckBox(T(ptext::kRetentionWindows), this);
  retention_->setObjectName("retention");
  retention_->setProperty(kControlIdProperty, 1006);
  retention_->setChecked(r.retention_windows != 0);
  layout->addWidget(retention_);

  // Working copies: the font and column buttons change these, and Store puts them into the report.
  chrom_font_ = r.chrom_font;
  for (int i = 0; i < 3; ++i) {
    fields_[static_cast<size_t>(i)] = MarginFields(r, i);
    fonts_[static_cast<size_t>(i)] = MarginFont(r, i);
  }
  auto* row = new QHBoxLayout;
  QPushButton* scale = Button(this, ptext::kScaleFont, 1007);
  connect(scale, &QPushButton::clicked, this, [this] { ChooseFont(this, chrom_font_); });
  row->addWidget(scale);
  const int margin_texts[] = {ptext::kLeftMargin, ptext::kOnPeaks, ptext::kRightMargin};
  for (int i = 0; i < 3; ++i) {
    QPushButton* b = Button(this, margin_texts[i], 1008 + i);
    // The index is captured by value, since each button must keep its own margin after the loop
    // has moved on.
    connect(b, &QPushButton::clicked, this, [this, i, b] {
      const size_t w = static_cast<size_t>(i);
      const Channel& c = station_.channels()[channel_];
      // The title is the button's text without its shortcut mark and dots: "Left margin..."
      // becomes "Left margin". The lists handed over are the working copies, so opening the dialog
      // again shows earlier edits that are not stored yet.
      ColumnListDialog dialog(S(b->text().remove('&').remove("...")), fields_[w], fonts_[w],
                              station_.method().reports[static_cast<size_t>(channel_)],
                              c.temperature_type == 2, this);
      // The same kind of list as the report format dialog.
      if (ExecDialog(&dialog, "Format") != QDialog::Accepted) return;
      // Reached only after OK, so cancelling the column dialog leaves both the list and its font
      // as they were.
      fields_[w] = dialog.Fields();
      fonts_[w] = dialog.Font();
    });
    row->addWidget(b);
  }
  layout->addLayout(row);
  layout->addWidget(parts::OkCancel(this, [this] { accept(); }));
}

void ChromFormatDialog::Store() {
  // A field that does not read as a number keeps its value.
  ReportSettings& r = station_.method().reports[static_cast<size_t>(channel_)];
  ReadMinutes(S(start_->text()), point_, r.print_start);
  ReadMinutes(S(stop_->text()), point_, r.print_stop);
  ReadField(S(min_->text()), point_, r.print_min);
  ReadField(S(max_->text()), point_, r.print_max);
  double shown = 0;
  // Read into a local first, because the number is in the shown units. The report's speed changes
  // only after a successful read and after conversion; text that is no number leaves it alone.
  if (ReadField(S(speed_->text()), point_, shown)) r.chart_speed = StoredChartSpeed(shown, metric_);
  r.use_screen_limits = screen_->isChecked() ? 1 : 0;
  r.retention_windows = retention_->isChecked() ? 1 : 0;
  r.chrom_font = chrom_font_;
  for (int i = 0; i < 3; ++i) {
    MarginFields(r, i) = fields_[static_cast<size_t>(i)];
    MarginFont(r, i) = fonts_[static_cast<size_t>(i)];
  }
}

// --- Column lists ------------------------------------------------------------

namespace {

// Makes a list row for one column. The column number goes into the user data, since the heading
// may be a title set in the report and cannot identify the column. The number indexes two tables
// unchecked, so callers must pass 0 to kResultColumnCount - 1.
QListWidgetItem* ColumnItem(int column, const ReportSettings& report, bool gradient) {
  const ResultColumn& c = ResultColumns()[static_cast<size_t>(column)];
  auto* item = new QListWidgetItem(
      Q(ColumnHeading(c, gradient, report.column_titles[static_cast<size_t>(column)].str())));
  item->setData(Qt::UserRole, column);
  return item;
}

}  // namespace

ColumnListDialog::ColumnListDialog(const std::string& title, const FieldList& fields,
                                   const LogicalFont& font, const ReportSettings& report,
                                   bool gradient, QWidget* parent)
    : QDialog(parent),
      available_(new QListWidget(this)),
      selected_(new QListWidget(this)),
      font_(font) {
  RegisterPrintTexts();
  setWindowTitle(Q(title));
  available_->setObjectName("available");
  available_->setProperty(kControlIdProperty, 1000);
  selected_->setObjectName("selected");
  selected_->setProperty(kControlIdProperty, 1001);
  // Splits the columns over the two lists. With fields 3 and 0, the selected list shows 3 then 0,
  // keeping the given order, and the available list gets 1, 2, 4 and so on, ascending.
  // RemoveChosen depends on that ascending order.
  std::array<bool, kResultColumnCount> chosen{};
  for (int32_t f : fields) {
    // Numbers outside the column table are dropped here, before they can index chosen or reach
    // ColumnItem; Fields then returns the list without them.
    if (f < 0 || f >= kResultColumnCount) continue;
    chosen[static_cast<size_t>(f)] = true;
    selected_->addItem(ColumnItem(f, report, gradient));
  }
  for (int k = 0; k < kResultColumnCount; ++k)
    if (!chosen[static_cast<size_t>(k)]) available_->addItem(ColumnItem(k, report, gradient));

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(T(ptext::kAvailable), this), 0, 0);
  grid->addWidget(new QLabel(T(ptext::kSelected), this), 0, 2);
  grid->addWidget(available_, 1, 0);
  auto* middle = new QVBoxLayout;
  QPushButton* add = Button(this, ptext::kAddColumn, 1002);
  QPushButton* remove = Button(this, ptext::kRemoveColumn, 1003);
  QPushButton* font_button = Button(this, ptext::kFont, 1004);
  connect(add, &QPushButton::clicked, this, [this] { AddChosen(); });
  connect(remove, &QPushButton::clicked, this, [this] { RemoveChosen(); });
  connect(font_button, &QPushButton::clicked, this, [this] { ChooseFont(this, font_); });
  connect(available_, &QListWidget::itemDoubleClicked, this, [this] { AddChosen(); });
  connect(selected_, &QListWidget::itemDoubleClicked, this, [this] { RemoveChosen(); });
  middle->addStretch();
  middle->addWidget(add);
  middle->addWidget(remove);
  middle->addStretch();
  middle->addWidget(font_button);
  grid->addLayout(middle, 1, 1);
  grid->addWidget(selected_, 1, 2);
  grid->addWidget(parts::OkCancel(this, [this] { accept(); }), 2, 0, 1, 3);
}

void ColumnListDialog::AddChosen() {
  // A full list takes no more, so adding cannot take the selection past kFieldListMax, the limit
  // of what Fields gathers.
  if (static_cast<size_t>(selected_->count()) >= kFieldListMax) return;
  const int row = available_->currentRow();
  // The row is -1 when no item is current, as in an empty list.
  if (row < 0) return;
  // takeItem hands the item over to the caller, and addItem gives it to the other list. Between
  // the two calls nothing owns it, so no return may come in between.
  QListWidgetItem* item = available_->takeItem(row);
  // Appended at the end, so the order of adding becomes the order of the columns that Fields
  // returns.
  selected_->addItem(item);
  selected_->setCurrentItem(item);
}

void ColumnListDialog::RemoveChosen() {
  const int row = selected_->currentRow();
  if (row < 0) return;
  QListWidgetItem* item = selected_->takeItem(row);
  // Back among the available columns in column order.
  const int column = item->data(Qt::UserRole).toInt();
  // Finds the first available column with a higher number. Putting back 5 among 1, 4 and 6 stops
  // at position 2, before the 6; if none is higher, the loop ends at the count and the item goes
  // last.
  int at = 0;
  while (at < available_->count() && available_->item(at)->data(Qt::UserRole).toInt() < column)
    ++at;
  available_->insertItem(at, item);
}

// Reads the column numbers from top to bottom, so the result keeps the order of the selected list;
// an empty list gives an empty result.
FieldList ColumnListDialog::Fields() const {
  FieldList fields;
  for (int i = 0; i < selected_->count(); ++i)
    fields.push_back(selected_->item(i)->data(Qt::UserRole).toInt());
  return fields;
}

}  // namespace corv::ui
