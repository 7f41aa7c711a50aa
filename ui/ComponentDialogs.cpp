/*
 * Edits a channel's component table, from the whole list down to the alarms of a single component.
 * EditComponents opens the list, whose buttons change the station's channel directly, while
 * EditComponent goes straight to the details of one row. The details dialog works on its own copy,
 * row_, which the alarm and calculation dialogs receive too; callers take the result with Entry()
 * only after the dialog was accepted. Both entry points then rebuild the peak results and ask for
 * a redraw if something changed. Window times are held in thousandths of a minute and shown in
 * minutes.
 */
#include "ui/ComponentDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "core/Paths.h"
#include "integration/PeakResults.h"
#include "quant/ComponentFile.h"
#include "quant/ComponentTable.h"
#include "station/Station.h"
#include "ui/CalibrationDialog.h"
#include "ui/ChromatogramViewWidget.h"
#include "ui/DialogRegistry.h"
#include "ui/Printing.h"
#include "ui/RecordDialogParts.h"
#include "ui/RecordDialogs.h"
#include "ui/RecordTexts.h"
#include "ui/UiTexts.h"
#include "ui/ValueFields.h"

namespace corv::ui {

using parts::Button;
using parts::Field;
using parts::Q;
using parts::S;
using parts::T;

namespace ctext {
// Texts are looked up by these numbers, so a new one also needs its English and Chinese copy in
// RegisterComponentTexts. 19722 to 19725 are taken although they have no name here: they are
// reached as kRule0 + 1 to kRule0 + 4.
inline constexpr int kTitle = 19700;  // "Channel %d components"
inline constexpr int kPeak = 19701;
inline constexpr int kName = 19702;
inline constexpr int kStart = 19703;
inline constexpr int kEnd = 19704;
inline constexpr int kCalibration = 19705;
inline constexpr int kCalibrate = 19706;
inline constexpr int kAComponent = 19707;
inline constexpr int kSureClear = 19708;
inline constexpr int kLoadTitle = 19709;
inline constexpr int kSaveTitle = 19710;
inline constexpr int kFilter = 19711;
inline constexpr int kDetails = 19712;
inline constexpr int kPeakNumber = 19713;
inline constexpr int kPeakName = 19714;
inline constexpr int kExpected = 19715;
inline constexpr int kIstd = 19716;
inline constexpr int kUnits = 19717;
inline constexpr int kIstdPeak = 19718;
inline constexpr int kRefPeak = 19719;
inline constexpr int kMultiple = 19720;
inline constexpr int kRule0 = 19721;  // five rules, 19721-19725
inline constexpr int kMeasurePeak = 19726;
inline constexpr int kArea = 19727;
inline constexpr int kHeight = 19728;
inline constexpr int kMultiplier = 19729;
inline constexpr int kTimeSlice = 19730;
inline constexpr int kAlarms = 19731;
inline constexpr int kUserCalcs = 19732;
inline constexpr int kMinutesNote = 19733;
inline constexpr int kAlarmTitle = 19740;
inline constexpr int kIfMeasure = 19741;
inline constexpr int kIfArea = 19742;
inline constexpr int kIfSignal = 19743;
inline constexpr int kAnd = 19744;
inline constexpr int kMv = 19745;
inline constexpr int kSound = 19746;
inline constexpr int kPrintWarning = 19747;
inline constexpr int kCloseRelay = 19748;
inline constexpr int kExecute = 19749;
inline constexpr int kDuringRun = 19750;
inline constexpr int kActions = 19751;
}  // namespace ctext

// Each dialog constructor here calls this before it asks for a text. The static initialiser makes
// the registration run on the first call and turns later calls into no-ops.
void RegisterComponentTexts() {
  static const bool done = [] {
    RegisterRecordTexts();
    RegisterTexts({
        {ctext::kTitle, "Channel %d components", "通道 %d 组分"},
        {ctext::kPeak, "Peak", "峰"},
        {ctext::kName, "Name", "名称"},
        {ctext::kStart, "Start", "开始"},
        {ctext::kEnd, "End", "结束"},
        {ctext::kCalibration, "Calibration", "校准"},
        {ctext::kCalibrate, "Calibrate...", "校准..."},
        {ctext::kAComponent, "a component", "一个组分"},
        {ctext::kSureClear, "Sure you want to clear components?", "确定要清除所有组分吗？"},
        {ctext::kLoadTitle, "Load component file", "载入组分文件"},
        {ctext::kSaveTitle, "Save component file", "保存组分文件"},
        {ctext::kFilter, "Component files(*.CPT)", "组分文件(*.CPT)"},
        {ctext::kDetails, "Component details", "组分详情"},
        {ctext::kPeakNumber, "Peak number", "峰号"},
        {ctext::kPeakName, "Peak name", "峰名"},
        {ctext::kExpected, "Expected", "预期"},
        {ctext::kIstd, "Internal standard", "内标"},
        {ctext::kUnits, "Units", "单位"},
        {ctext::kIstdPeak, "Internal standard peak", "内标峰"},
        {ctext::kRefPeak, "Ref peak", "参考峰"},
        {ctext::kMultiple, "In case of multiple peaks", "多峰情况"},
        {ctext::kRule0, "Show each peak separately", "分别显示每个峰"},
        {ctext::kRule0 + 1, "Show first peak only", "仅显示第一个峰"},
        {ctext::kRule0 + 2, "Show last peak only", "仅显示最后一个峰"},
        {ctext::kRule0 + 3, "Show largest peak only", "仅显示最大峰"},
        {ctext::kRule0 + 4, "Show total of all peaks", "显示所有峰的总和"},
        {ctext::kMeasurePeak, "Measure peak", "峰测量"},
        {ctext::kArea, "Area", "面积"},
        {ctext::kHeight, "Height", "高度"},
        {ctext::kMultiplier, "Multiplication factor", "乘数因子"},
        {ctext::kTimeSlice, "Calculate area as time-slice", "按时间片计算面积"},
        {ctext::kAlarms, "Alarms...", "报警..."},
        {ctext::kUserCalcs, "User calculations...", "用户计算..."},
        {ctext::kMinutesNote, "(minutes)", "(分钟)"},
        {ctext::kAlarmTitle, "Alarm details", "报警详情"},
        {ctext::kIfMeasure, "If external measure is not between", "如果外标量不在"},
        {ctext::kIfArea, "If area is not between", "如果面积不在"},
        {ctext::kIfSignal, "If signal is not between", "如果信号不在"},
        {ctext::kAnd, "and", "和"},
        {ctext::kMv, "mV", "mV"},
        {ctext::kSound, "Make sound", "发出声音"},
        {ctext::kPrintWarning, "Print warning", "打印警告"},
        {ctext::kCloseRelay, "Close relay", "闭合继电器"},
        {ctext::kExecute, "Execute command", "执行命令"},
        {ctext::kDuringRun, "Check during run", "运行中检查"},
        {ctext::kActions, "Actions", "动作"},
    });
    return true;
  }();
  (void)done;
}

namespace {

// The longest prefix of `text` of at most `bytes` bytes that ends on a whole
// UTF-8 character.
std::string_view CutUtf8(std::string_view text, size_t bytes) {
  if (text.size() <= bytes) return text;
  // text[n] is the first byte left out. If it is a continuation byte (10xxxxxx), the cut would
  // fall inside a character, so n moves back to that character's lead byte. Five three-byte
  // characters cut to 14 bytes: bytes 14 and 13 are continuations, byte 12 is a lead, so 12 bytes
  // remain.
  size_t n = bytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

// `text` cut to `width` bytes and padded (left-aligned) or right-aligned.
std::string Column(std::string_view text, size_t width, bool left) {
  const std::string_view cut = CutUtf8(text, width);
  // The subtraction cannot wrap below zero, because CutUtf8 returns at most `width` bytes. Width
  // is counted in bytes, not in glyphs: a name cut to 12 bytes gets two spaces in a column of 14.
  const std::string pad(width - cut.size(), ' ');
  return left ? std::string(cut) + pad : pad + std::string(cut);
}

}  // namespace

// Builds one row of the list as five tab-separated columns, which ShowTable splits again: number
// with marker, name, start, end, calibration file. The marker is "*" for a row with an internal
// standard amount, otherwise the number of its internal standard peak in brackets, if it has one.
// Row 3 with no amount and standard peak 1 begins "  3(1)"; with an amount above zero it begins "
// 3*", whatever its standard peak.
std::string ComponentListLine(const ComponentEntry& row, char decimal_point) {
  char head[32];
  std::snprintf(head, sizeof head, "%3d", row.number);
  std::string marker;
  if (row.istd_amount > 0)
    marker = "*";
  else if (row.istd_peak != 0)
    marker = "(" + std::to_string(row.istd_peak) + ")";
  char window[64];
  // Start and end are formatted together, so one WithDecimalPoint call treats both; the tab
  // between them makes two columns. A start of 5250 becomes 5.250 minutes.
  std::snprintf(window, sizeof window, "%8.3f\t%8.3f", row.window_start / 1000.0,
                row.window_end / 1000.0);
  return std::string(head) + marker + "\t" + Column(row.name.str(), 14, true) + "\t" +
         WithDecimalPoint(window, decimal_point) + "\t" +
         Column(FileNamePart(row.calibration_file.str()), 14, false);
}

// --- Alarm details -----------------------------------------------------------

AlarmDialog::AlarmDialog(const ComponentEntry& row, char decimal_point, QWidget* parent)
    : QDialog(parent), decimal_point_(decimal_point) {
  RegisterComponentTexts();
  setWindowTitle(T(ctext::kAlarmTitle));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // These arrays run in parallel: index 0 is the external measure, 1 the area, 2 the signal. Store
  // lists the record's fields in the same order, so a change of order here must be made there as
  // well.
  const int labels[] = {ctext::kIfMeasure, ctext::kIfArea, ctext::kIfSignal};
  const int32_t on[] = {row.measure_alarm, row.area_alarm, row.signal_alarm};
  const double lows[] = {row.measure_low, row.area_low, row.signal_low};
  const double highs[] = {row.measure_high, row.area_high, row.signal_high};
  for (int i = 0; i < 3; ++i) {
    const size_t k = static_cast<size_t>(i);
    alarm_[k] = new QCheckBox(T(labels[i]), this);
    alarm_[k]->setObjectName(QString("alarm%1").arg(i));
    alarm_[k]->setProperty(kControlIdProperty, 1000 + i);
    alarm_[k]->setChecked(on[i] != 0);
    low_[k] = Field(this, "", 1010 + i);
    // The name depends on the row, so it is set here and Field gets an empty one.
    low_[k]->setObjectName(QString("low%1").arg(i));
    low_[k]->setText(Q(FieldText(lows[i], 3, decimal_point)));
    high_[k] = Field(this, "", 1020 + i);
    high_[k]->setObjectName(QString("high%1").arg(i));
    high_[k]->setText(Q(FieldText(highs[i], 3, decimal_point)));
    grid->addWidget(alarm_[k], i, 0);
    grid->addWidget(low_[k], i, 1);
    grid->addWidget(new QLabel(T(ctext::kAnd), this), i, 2);
    grid->addWidget(high_[k], i, 3);
    // The unit stands only beside the signal limits, the third row.
    if (i == 2) grid->addWidget(new QLabel(T(ctext::kMv), this), i, 4);
  }
  layout->addLayout(grid);

  auto* actions = new QGroupBox(T(ctext::kActions), this);
  auto* a = new QGridLayout(actions);
  // Makes one action check box from a stored flag; any value but zero shows as checked, and Store
  // writes it back as 1.
  const auto box = [&](int text, const char* name, int id, int32_t value) {
    auto* b = new QCheckBox(T(text), actions);
    b->setObjectName(name);
    b->setProperty(kControlIdProperty, id);
    b->setChecked(value != 0);
    return b;
  };
  sound_ = box(ctext::kSound, "sound", 1030, row.alarm_sound);
  print_ = box(ctext::kPrintWarning, "print", 1031, row.alarm_print);
  relay_ = box(ctext::kCloseRelay, "relay", 1032, row.alarm_relay);
  relay_letter_ = new QComboBox(actions);
  relay_letter_->setObjectName("relayLetter");
  relay_letter_->setProperty(kControlIdProperty, 1033);
  for (char c = 'A'; c <= 'H'; ++c) relay_letter_->addItem(QString(QChar(c)));
  // The list position is the stored relay number, 0 for A to 7 for H. A number outside that range
  // selects A, so a confirmed dialog stores 0 in its place.
  relay_letter_->setCurrentIndex(
      row.alarm_relay_number >= 0 && row.alarm_relay_number < 8 ? row.alarm_relay_number : 0);
  command_ = box(ctext::kExecute, "command", 1034, row.alarm_command);
  command_text_ = Field(actions, "commandText", 1035, 20);
  command_text_->setText(Q(row.alarm_command_text.str()));
  a->addWidget(sound_, 0, 0);
  a->addWidget(print_, 1, 0);
  a->addWidget(relay_, 2, 0);
  a->addWidget(relay_letter_, 2, 1);
  a->addWidget(command_, 3, 0);
  a->addWidget(command_text_, 3, 1);
  layout->addWidget(actions);
  during_run_ = new QCheckBox(T(ctext::kDuringRun), this);
  during_run_->setObjectName("duringRun");
  during_run_->setProperty(kControlIdProperty, 1036);
  during_run_->setChecked(row.check_during_run != 0);
  layout->addWidget(during_run_);
  layout->addWidget(parts::OkCancel(this, [this] { accept(); }));
}

// Writes the controls into the row given, which need not be the one the dialog was built from.
// Nothing is written before this call, so a caller that skips it on Cancel leaves the row as it
// was.
void AlarmDialog::Store(ComponentEntry& row) const {
  int32_t* on[] = {&row.measure_alarm, &row.area_alarm, &row.signal_alarm};
  double* lows[] = {&row.measure_low, &row.area_low, &row.signal_low};
  double* highs[] = {&row.measure_high, &row.area_high, &row.signal_high};
  for (size_t k = 0; k < 3; ++k) {
    *on[k] = alarm_[k]->isChecked() ? 1 : 0;
    ReadField(S(low_[k]->text()), decimal_point_, *lows[k]);
    ReadField(S(high_[k]->text()), decimal_point_, *highs[k]);
  }
  row.alarm_sound = sound_->isChecked() ? 1 : 0;
  row.alarm_print = print_->isChecked() ? 1 : 0;
  row.alarm_relay = relay_->isChecked() ? 1 : 0;
  // A combo box with no selection reports -1, which is stored as relay A.
  row.alarm_relay_number = relay_letter_->currentIndex() < 0 ? 0 : relay_letter_->currentIndex();
  row.alarm_command = command_->isChecked() ? 1 : 0;
  row.alarm_command_text = S(command_text_->text());
  row.check_during_run = during_run_->isChecked() ? 1 : 0;
}

// --- Component details -------------------------------------------------------

ComponentDialog::ComponentDialog(const ComponentEntry& row,
                                 std::array<std::string, kUserCalcFields> calc_labels,
                                 char decimal_point, QWidget* parent)
    : QDialog(parent),
      row_(row),
      calc_labels_(std::move(calc_labels)),
      decimal_point_(decimal_point) {
  RegisterComponentTexts();
  setWindowTitle(T(ctext::kDetails));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int line = 0;
  // Puts a labelled field on the next grid row and moves `line` on. The object name is the key by
  // which Entry() finds the field again through field(), so both places must use the same
  // spelling.
  const auto add = [&](int label, const char* name, int id, const std::string& value,
                       int max_length = 0) {
    auto* f = Field(this, name, id, max_length);
    f->setText(Q(value));
    auto* l = new QLabel(T(label), this);
    l->setBuddy(f);
    grid->addWidget(l, line, 0);
    grid->addWidget(f, line, 1);
    ++line;
    return f;
  };
  const auto minutes = [&](double mm) { return FieldText(mm / 1000.0, 2, decimal_point); };
  add(ctext::kPeakNumber, "number", 1000, std::to_string(row.number));
  add(ctext::kPeakName, "name", 1001, row.name.str(), 44);
  add(ctext::kStart, "start", 1002, minutes(row.window_start));
  // add() has already moved `line` on, so line - 1 is the row of the start field just made.
  grid->addWidget(new QLabel(T(ctext::kMinutesNote), this), line - 1, 2);
  add(ctext::kEnd, "end", 1003, minutes(row.window_end));
  add(ctext::kExpected, "expected", 1004, minutes(row.expected));
  add(ctext::kIstd, "istdAmount", 1005, FieldText(row.istd_amount, 3, decimal_point));
  add(ctext::kUnits, "units", 1006, row.units.str(), 20);
  add(ctext::kIstdPeak, "istdPeak", 1007, std::to_string(row.istd_peak));
  add(ctext::kRefPeak, "refPeak", 1008, std::to_string(row.ref_peak));
  add(ctext::kMultiplier, "multiplier", 1009, FieldText(row.multiplier, 8, decimal_point));
  layout->addLayout(grid);

  auto* choices = new QHBoxLayout;
  auto* rule_box = new QGroupBox(T(ctext::kMultiple), this);
  auto* rule_layout = new QVBoxLayout(rule_box);
  rules_ = new QButtonGroup(this);
  for (int i = 0; i < 5; ++i) {
    auto* b = new QRadioButton(T(ctext::kRule0 + i), rule_box);
    b->setObjectName(QString("rule%1").arg(i));
    b->setProperty(kControlIdProperty, 1020 + i);
    // The button's id is the stored peak_rule value itself, 0 to 4, so the order of the five rule
    // texts must follow the meaning of those values.
    rules_->addButton(b, i);
    rule_layout->addWidget(b);
  }
  // button() gives null for a value outside 0 to 4. No rule is then marked, checkedId() stays -1
  // until the user picks one, and Entry() leaves the stored value alone.
  if (QAbstractButton* b = rules_->button(row.peak_rule)) b->setChecked(true);
  choices->addWidget(rule_box);
  auto* measure_box = new QGroupBox(T(ctext::kMeasurePeak), this);
  auto* measure_layout = new QVBoxLayout(measure_box);
  measure_ = new QButtonGroup(this);
  for (int i = 0; i < 2; ++i) {
    auto* b = new QRadioButton(T(i == 0 ? ctext::kArea : ctext::kHeight), measure_box);
    b->setObjectName(i == 0 ? "area" : "height");
    b->setProperty(kControlIdProperty, 1030 + i);
    measure_->addButton(b, i);
    measure_layout->addWidget(b);
  }
  measure_layout->addStretch();
  // Works as for the rules: 0 is area, 1 is height, and another value leaves both unmarked.
  if (QAbstractButton* b = measure_->button(row.measure_by)) b->setChecked(true);
  choices->addWidget(measure_box);
  layout->addLayout(choices);

  time_slice_ = new QCheckBox(T(ctext::kTimeSlice), this);
  time_slice_->setObjectName("timeSlice");
  time_slice_->setProperty(kControlIdProperty, 1040);
  time_slice_->setChecked(row.time_slice != 0);
  layout->addWidget(time_slice_);

  auto* buttons = new QHBoxLayout;
  alarms_ = Button(this, ctext::kAlarms, 1041);
  calcs_ = Button(this, ctext::kUserCalcs, 1042);
  connect(alarms_, &QPushButton::clicked, this, [this] { EditAlarms(); });
  connect(calcs_, &QPushButton::clicked, this, [this] { EditCalcs(); });
  buttons->addWidget(alarms_);
  buttons->addWidget(calcs_);
  buttons->addStretch();
  layout->addLayout(buttons);
  layout->addWidget(parts::OkCancel(this, [this] { accept(); }));
}

// Finds an input by the object name given in the constructor. An unknown name yields null, and
// Entry() uses the result without a test, so a field must not be renamed or dropped on one side
// alone.
QLineEdit* ComponentDialog::field(const char* name) const {
  return findChild<QLineEdit*>(name);
}

// Starts from row_ and overwrites what the dialog shows. Values without a control here, such as
// the channel, and the alarm settings already stored in row_ are thereby carried over into the
// result.
ComponentEntry ComponentDialog::Entry() const {
  ComponentEntry row = row_;
  const auto text = [this](const char* name) { return S(field(name)->text()); };
  const auto minutes = [&](const char* name, double& mm) {
    // Reads into a temporary, so text that ReadField rejects leaves the former time in place
    // instead of a zero. An accepted 5.25 is stored as 5250.
    double v = 0;
    if (ReadField(text(name), decimal_point_, v)) mm = v * 1000.0;
  };
  ReadField(text("number"), decimal_point_, row.number);
  row.name = text("name");
  minutes("start", row.window_start);
  minutes("end", row.window_end);
  minutes("expected", row.expected);
  ReadField(text("istdAmount"), decimal_point_, row.istd_amount);
  row.units = text("units");
  ReadField(text("istdPeak"), decimal_point_, row.istd_peak);
  ReadField(text("refPeak"), decimal_point_, row.ref_peak);
  ReadField(text("multiplier"), decimal_point_, row.multiplier);
  if (rules_->checkedId() >= 0) row.peak_rule = rules_->checkedId();
  if (measure_->checkedId() >= 0) row.measure_by = measure_->checkedId();
  row.time_slice = time_slice_->isChecked() ? 1 : 0;
  return row;
}

// Accepted alarm settings go into row_, not into the channel's table. If the user then cancels the
// details dialog, its callers never fetch Entry() and the alarm changes are dropped with it.
void ComponentDialog::EditAlarms() {
  AlarmDialog dialog(row_, decimal_point_, this);
  if (ExecDialog(&dialog, "Alarm") == QDialog::Accepted) dialog.Store(row_);
}

// Passes the working copy as well, so the table row is not touched from here.
void ComponentDialog::EditCalcs() {
  UserCalcDialog dialog(row_, calc_labels_, this);
  dialog.Edit(row_);
}

// --- Channel components ------------------------------------------------------

ComponentsDialog::ComponentsDialog(Station& station, int channel, QWidget* parent)
    : QDialog(parent),
      station_(station),
      channel_(channel),
      decimal_point_(DialogDecimalPoint()),
      file_(new QLabel(this)),
      list_(new QTreeWidget(this)) {
  RegisterComponentTexts();
  setWindowTitle(Q(Message(ctext::kTitle, {channel + 1})));
  auto* layout = new QVBoxLayout(this);
  auto* file_row = new QHBoxLayout;
  file_row->addWidget(new QLabel(T(text::kFileLabel), this));
  file_->setObjectName("componentFile");
  file_->setProperty(kControlIdProperty, 1000);
  file_row->addWidget(file_, 1);
  layout->addLayout(file_row);

  auto* body = new QHBoxLayout;
  list_->setObjectName("components");
  list_->setProperty(kControlIdProperty, 1001);
  list_->setRootIsDecorated(false);
  list_->setColumnCount(5);
  list_->setHeaderLabels(
      {T(ctext::kPeak), T(ctext::kName), T(ctext::kStart), T(ctext::kEnd), T(ctext::kCalibration)});
  // The fixed-width font has to be set before the metrics are read, since the column widths below
  // are multiples of its character width.
  list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  const int cw = list_->fontMetrics().averageCharWidth();
  // Widths in characters, with room around the texts of ComponentListLine: 14 for the name and the
  // calibration file, 8 for each time. Widening a column there calls for a wider one here.
  const int widths[] = {7, 16, 10, 10, 17};
  for (int i = 0; i < 5; ++i) list_->setColumnWidth(i, cw * widths[i] + 8);
  list_->setMinimumSize(cw * 68, list_->fontMetrics().lineSpacing() * 14);
  body->addWidget(list_, 1);
  // Button texts paired with their handlers, in the order passed to ListButtons. Print is handed
  // over separately.
  const std::pair<int, void (ComponentsDialog::*)()> actions[] = {
      {text::kAdd, &ComponentsDialog::Add},       {text::kChange, &ComponentsDialog::Change},
      {text::kRemove, &ComponentsDialog::Remove}, {ctext::kCalibrate, &ComponentsDialog::Calibrate},
      {text::kLoad, &ComponentsDialog::Load},     {text::kSave, &ComponentsDialog::Save},
      {text::kClear, &ComponentsDialog::Clear}};
  QVBoxLayout* buttons = parts::ListButtons(this, actions, &ComponentsDialog::Print);
  body->addLayout(buttons);
  layout->addLayout(body);
  layout->addWidget(parts::OkCancel(
      this, [this] { accept(); }, false));
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { Change(); });
  ShowTable();
}

Channel& ComponentsDialog::channel() {
  return station_.channels()[channel_];
}

// Rebuilds the list from the channel's table. Item i must show component i, because SelectedRow
// turns the item's position back into a place in the table; sorting the list on screen alone would
// make the buttons act on the wrong component.
void ComponentsDialog::ShowTable() {
  const Channel& c = channel();
  file_->setText(Q(c.component_file.str()));
  // clear() drops the current item, so its position is saved first. It is -1 if there was none.
  const int current = list_->currentIndex().row();
  list_->clear();
  for (const ComponentEntry& row : c.components) {
    const QStringList columns = Q(ComponentListLine(row, decimal_point_)).split('\t');
    auto* item = new QTreeWidgetItem(list_, columns);
    for (int i : {2, 3, 4}) item->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
  }
  // The position is restored, not the component: after removing the second of five rows, the
  // former third one becomes current. After removing the last row, the saved position no longer
  // exists and nothing is selected here.
  if (current >= 0 && current < list_->topLevelItemCount())
    list_->setCurrentItem(list_->topLevelItem(current));
}

// Returns the table entry behind the selected item, or null after telling the user why there is
// none, so callers simply return on null. The pointer leads into the channel's own table: writing
// through it changes the channel, and it must not be used once that entry is removed.
ComponentEntry* ComponentsDialog::SelectedRow() {
  auto& rows = channel().components;
  if (rows.empty()) {
    parts::TellNothingToSelect(station_.host());
    return nullptr;
  }
  QTreeWidgetItem* item = list_->currentItem();
  const int i = item == nullptr ? -1 : list_->indexOfTopLevelItem(item);
  // An item can be current without being selected, so isSelected() is tested too. The i < 0 test
  // comes first and keeps a null item from being dereferenced.
  if (i < 0 || i >= static_cast<int>(rows.size()) || !item->isSelected()) {
    parts::TellMustSelect(station_.host(), ctext::kAComponent);
    return nullptr;
  }
  return &*std::next(rows.begin(), i);
}

// Called after the channel's table was altered. changed_ is never reset here, and it is what makes
// EditComponents rebuild the peak results after the dialog closes.
void ComponentsDialog::TableChanged() {
  changed_ = true;
  ShowTable();
}

void ComponentsDialog::Add() {
  ComponentEntry fresh;
  // The details dialog has no control for the channel, so it is set beforehand and reaches the new
  // entry through Entry().
  fresh.channel = channel_;
  ComponentDialog dialog(fresh, CalcLabelsOf(station_, channel_), decimal_point_, this);
  if (ExecDialog(&dialog, "Component") != QDialog::Accepted) return;
  // If memory runs out, the user is warned and the function leaves before TableChanged, so the
  // failed insertion is not reported as a change.
  try {
    InsertComponent(channel(), dialog.Entry());
  } catch (const std::bad_alloc&) {
    station_.host().Warn(LookupString(6));
    return;
  }
  TableChanged();
}

void ComponentsDialog::Change() {
  ComponentEntry* row = SelectedRow();
  if (row == nullptr) return;
  // The dialog copies the row, so Cancel leaves the table entry untouched. The entry must stay in
  // the table while the dialog is open, because the result is written through the same pointer.
  ComponentDialog dialog(*row, CalcLabelsOf(station_, channel_), decimal_point_, this);
  if (ExecDialog(&dialog, "Component") != QDialog::Accepted) return;
  // The row keeps its place in the table.
  *row = dialog.Entry();
  TableChanged();
}

void ComponentsDialog::Remove() {
  ComponentEntry* row = SelectedRow();
  if (row == nullptr) return;
  // Compares addresses, not contents, so another component with identical values stays.
  channel().components.remove_if([row](const ComponentEntry& r) { return &r == row; });
  TableChanged();
}

void ComponentsDialog::Calibrate() {
  ComponentEntry* row = SelectedRow();
  // `calibrate` is a callback that EditComponents supplies; where it is not set, the button has no
  // effect on a selected row. It works on the table entry itself and returns whether the list
  // needs refreshing.
  if (row == nullptr || !calibrate) return;
  if (calibrate(*row)) TableChanged();
}

void ComponentsDialog::Load() {
  FileRequest r;
  r.title = LookupString(ctext::kLoadTitle);
  r.filter = LookupString(ctext::kFilter);
  r.extension = "CPT";
  r.dir = station_.method().overall.data_file_path.str();
  r.proposed = channel().component_file.str();
  const std::string chosen = AskRecordFile(this, r);
  if (chosen.empty()) return;
  Channel& c = channel();
  // Clearing waits until a file has been chosen, so cancelling the file dialog keeps the current
  // table. It comes before the read so that the rows from the file do not join the old ones.
  ClearComponents(c);
  bool ok = false;
  ReadComponentsWithCurves(station_.host(), station_.calibration_hooks(), c, chosen, &ok);
  // The channel takes the new file name only if the read reports success. TableChanged follows in
  // either case, because the former rows are gone by then.
  if (ok) c.component_file = FileNamePart(chosen);
  TableChanged();
}

void ComponentsDialog::Save() {
  FileRequest r;
  r.save = true;
  r.title = LookupString(ctext::kSaveTitle);
  r.filter = LookupString(ctext::kFilter);
  r.extension = "CPT";
  r.dir = station_.method().overall.data_file_path.str();
  r.proposed = channel().component_file.str();
  const std::string chosen = AskRecordFile(this, r);
  if (chosen.empty()) return;
  // A failed write leaves the channel's file name and the change mark as they were.
  if (!WriteComponentFile(chosen, channel(), false, station_.host(), &station_.calibration_hooks()))
    return;
  channel().component_file = FileNamePart(chosen);
  // Saving does not alter the components, but the channel's file name may be new, so it counts as
  // a change for EditComponents.
  changed_ = true;
  ShowTable();
}

void ComponentsDialog::Clear() {
  Channel& c = channel();
  // An empty table returns without a question, and its component file name then stays as it is.
  if (c.components.empty()) return;
  if (!parts::AskYesNo(station_.host(), LookupString(ctext::kSureClear))) return;
  ClearComponents(c);
  c.component_file = "";
  TableChanged();
}

// --- Entry points ------------------------------------------------------------

std::array<std::string, kUserCalcFields> CalcLabelsOf(Station& station, int channel) {
  // Indexes the reports and channels without a range test; EditComponents and EditComponent check
  // the channel before they get here.
  return UserCalcLabels(&station.method().reports[static_cast<size_t>(channel)],
                        station.channels()[channel].temperature_type == 2);
}

// Channels count from 0, while the dialog's title shows channel + 1. Returns true if the table or
// its file name was changed, false for a channel out of range.
bool EditComponents(QWidget* parent, Station& station, int channel) {
  if (channel < 0 || channel >= kChannelCount) return false;
  ComponentsDialog dialog(station, channel, parent);
  // The callback captures the dialog by reference to use it as parent window. That holds because
  // both live in this function and the callback runs while the dialog is open.
  dialog.calibrate = [&dialog, &station, channel](ComponentEntry& row) {
    return CalibrateComponent(&dialog, station, channel, row);
  };
  // The result of the dialog is ignored: the buttons have already changed the channel, so
  // changed() decides, however the dialog was closed.
  ExecDialog(&dialog, "Components");
  if (!dialog.changed()) return false;
  // The peak results depend on the component table, so they are rebuilt before the redraw is
  // requested.
  BuildPeakResults(station.channels(), channel, station.integration());
  station.host().RequestRedraw(channel);
  return true;
}

// Edits one component without the list; `index` is its position in the channel's table, from 0. An
// index outside the table or a cancelled dialog returns false and changes nothing. Otherwise the
// entry is overwritten in place, keeping its position even if its times changed.
bool EditComponent(QWidget* parent, Station& station, int channel, int index) {
  if (channel < 0 || channel >= kChannelCount || index < 0) return false;
  auto& rows = station.channels()[channel].components;
  if (index >= static_cast<int>(rows.size())) return false;
  ComponentEntry& row = *std::next(rows.begin(), index);
  ComponentDialog dialog(row, CalcLabelsOf(station, channel), DialogDecimalPoint(), parent);
  if (ExecDialog(&dialog, "Component") != QDialog::Accepted) return false;
  row = dialog.Entry();
  BuildPeakResults(station.channels(), channel, station.integration());
  station.host().RequestRedraw(channel);
  return true;
}

void ComponentsDialog::Print() {
  PrintChannelTable(this, station_, channel_, ChannelPrintout::Components);
}

}  // namespace corv::ui
