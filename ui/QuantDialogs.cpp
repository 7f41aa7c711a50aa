/*
 * Builds the dialogs for the fit method, the calibration statistics and adding many components,
 * and the text that the statistics dialog copies. Each constructor registers the dialog texts
 * before it looks one up. The fit method dialog writes to the caller's component on OK, the
 * statistics dialog changes no calibration data, and the add dialog leaves its input to be
 * collected with Request. AddManyComponentsAt runs that last dialog from start to finish, from a
 * view position to new rows in the channel's table.
 */
#include "ui/QuantDialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/Messages.h"
#include "core/TimeBase.h"
#include "integration/PeakResults.h"
#include "quant/CurveFitMethods.h"
#include "station/Station.h"
#include "ui/DialogRegistry.h"
#include "ui/RecordDialogParts.h"
#include "ui/UiTexts.h"
#include "ui/ValueFields.h"

namespace corv::ui {

using parts::Button;
using parts::Field;
using parts::Q;
using parts::S;
using parts::T;

namespace qtext {
inline constexpr int kTypeTitle = 19900;   // "Recalibration type"
// The offset is the fit method's own number, not its place in the list on screen.
inline constexpr int kMethodBase = 19901;  // 19901-19908: fit methods 0-7
inline constexpr int kStatsTitle = 19910;  // "Calibration statistics"
inline constexpr int kStatLabels = 19911;  // 19911-19917: the dialog's labels
inline constexpr int kCopy = 19918;        // "Copy"
inline constexpr int kComponent = 19919;   // "Component"
inline constexpr int kAddTitle = 19920;    // "Add many components"
// The order is that of fields_: count, first number, first start, first end, period.
inline constexpr int kAddLabels = 19921;   // 19921-19925: its fields
inline constexpr int kSdFormat = 19926;    // "%.1f/%.1f"
}  // namespace qtext

void RegisterQuantDialogTexts() {
  // The static local runs the lambda on the first call only, so each dialog can call this function
  // without registering the texts again.
  static const bool done = [] {
    RegisterTexts({
        {qtext::kTypeTitle, "Recalibration type", "重新校准类型"},
        {qtext::kMethodBase + 0, "&Single &line through origin (Ax) [average CF]",
         "过原点单直线 (Ax) [平均 CF](&S)"},
        {qtext::kMethodBase + 1, "&Single line (Ax+B)", "单直线 (Ax+B)(&S)"},
        {qtext::kMethodBase + 2, "M&ultiple line segments", "多段折线(&U)"},
        {qtext::kMethodBase + 3, "&Parabolic (Ax2+B)", "抛物线 (Ax2+B)(&P)"},
        {qtext::kMethodBase + 4, "Quadratic through &origin (Ax2+Bx)",
         "过原点二次曲线 (Ax2+Bx)(&O)"},
        {qtext::kMethodBase + 5, "Quadratic (Ax2+Bx+C)", "二次曲线 (Ax2+Bx+C)"},
        {qtext::kMethodBase + 6, "Power (Ax^B)", "幂函数 (Ax^B)"},
        {qtext::kMethodBase + 7, "Single line though origin (Ax) [least squares]",
         "过原点单直线 (Ax) [最小二乘]"},
        {qtext::kStatsTitle, "Calibration statistics", "校准统计"},
        {qtext::kStatLabels + 0, "Avg. slope of curve", "曲线平均斜率"},
        {qtext::kStatLabels + 1, "Y intercept", "Y 截距"},
        {qtext::kStatLabels + 2, "Linearity", "线性度"},
        {qtext::kStatLabels + 3, "Number of levels", "级别数"},
        {qtext::kStatLabels + 4, "SD/relative SD of CF's", "CF 的标准偏差/相对标准偏差"},
        {qtext::kStatLabels + 5, "r2", "r2"},
        {qtext::kStatLabels + 6, "Formula", "公式"},
        {qtext::kCopy, "&Copy", "复制(&C)"},
        {qtext::kComponent, "Component", "组分"},
        {qtext::kAddTitle, "Add many components", "添加多个组分"},
        {qtext::kAddLabels + 0, "Number of components to add", "要添加的组分数"},
        {qtext::kAddLabels + 1, "First component number", "第一个组分编号"},
        {qtext::kAddLabels + 2, "First component start (min)", "第一个组分开始 (分钟)"},
        {qtext::kAddLabels + 3, "First component end (min)", "第一个组分结束 (分钟)"},
        {qtext::kAddLabels + 4, "Period between components (min)", "组分间隔 (分钟)"},
        {qtext::kSdFormat, "%.1f/%.1f", "%.1f/%.1f"},
    });
    return true;
  }();
  (void)done;
}

// --- Statistics text ----------------------------------------------------------

std::string ShortestNumber(double value, char decimal_point) {
  // to_chars/from_chars ignore the process locale, so "." is always the
  // point they write and the user's separator goes in afterwards.
  std::array<char, 64> buf{};
  std::string text;
  // 15 digits give the short form where it is exact, and 17 are enough for any finite double. 0.1
  // stops at 15 digits as "0.1", while 0.1 + 0.2 fails at 15 and 16 and ends as
  // "0.30000000000000004".
  for (int digits = 15; digits <= 17; ++digits) {
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                         std::chars_format::general, digits);
    if (ec != std::errc()) continue;
    text.assign(buf.data(), end);
    double back = 0;
    const auto read = std::from_chars(buf.data(), end, back);
    // A NaN never equals itself, so the loop runs out and the last text written is kept.
    if (read.ec == std::errc() && back == value) break;
  }
  std::replace(text.begin(), text.end(), '.', decimal_point);
  return text;
}

// The labels are fixed English and not looked up, so the copied text keeps the same labels
// whatever language the dialog shows. Numbers go through ShortestNumber and so keep the full
// precision that the dialog's rounded fields do not.
std::string StatisticsCopyText(const std::string& component_name, const CalibrationStats& stats,
                               const ComponentCalibration& cal, const AmountScale& scale,
                               char decimal_point) {
  const auto num = [&](double v) { return ShortestNumber(v, decimal_point); };
  std::string out;
  const auto line = [&](const char* label, const std::string& value) {
    out += label;
    out += '\t';
    out += value;
    out += "\r\n";
  };
  line("Component", component_name);
  line("Formula", stats.formula);
  line("Coefficient A", num(stats.a));
  line("Coefficient B", num(stats.b));
  line("Coefficient C", num(stats.c));
  line("Avg. slope of curve", num(stats.average_slope));
  line("Y intercept", num(stats.y_intercept));
  line("Linearity", num(stats.linearity));
  line("Number of levels", std::to_string(stats.levels));
  line("SD of CFs", num(stats.cf_sd));
  line("Relative SD of CFs (%)", num(stats.cf_rsd));
  line("r2", num(stats.r2));
  // The leading line break leaves an empty line between the items and the table of levels.
  out += "\r\nLevel\tAmount\tArea\r\n";
  const int used = UsedLevels(cal);
  // Only the levels that UsedLevels counts are listed. They are numbered from 1, while LevelAmount
  // and AveragedResponse take the index from 0.
  for (int i = 0; i < used; ++i)
    out += std::to_string(i + 1) + '\t' + num(LevelAmount(cal, i, scale)) + '\t' +
           num(AveragedResponse(cal, i)) + "\r\n";
  return out;
}

// --- Recalibration type --------------------------------------------------------

namespace {
// The order the methods are listed in: both lines through the origin first.
constexpr std::array<int, 8> kMethodOrder{
    kFitAverageCf, kFitLeastSquaresOrigin, kFitLine,      kFitSegments,
    kFitParabolic, kFitQuadraticOrigin,    kFitQuadratic, kFitPower};
}  // namespace

// The component is held by reference, so it must outlive the dialog.
RecalibrationTypeDialog::RecalibrationTypeDialog(ComponentEntry& component, QWidget* parent)
    : QDialog(parent), component_(component) {
  RegisterQuantDialogTexts();
  setWindowTitle(T(qtext::kTypeTitle));
  auto* layout = new QVBoxLayout(this);
  group_ = new QButtonGroup(this);
  // kMethodOrder decides only the order on screen. Text, control number, group id and slot in
  // buttons_ all follow the method number: method 3 has text 19904 and control number 1003
  // wherever it is listed. The list must name each method from 0 to 7 once, or a slot in buttons_
  // stays null.
  for (int method : kMethodOrder) {
    auto* b = new QRadioButton(T(qtext::kMethodBase + method), this);
    b->setObjectName(QString("method%1").arg(method));
    b->setProperty(kControlIdProperty, 1000 + method);
    group_->addButton(b, method);
    buttons_[static_cast<size_t>(method)] = b;
    layout->addWidget(b);
  }
  // The stored method goes through EffectiveFitMethod first; the result indexes buttons_ and so
  // has to lie in 0 to 7.
  buttons_[static_cast<size_t>(EffectiveFitMethod(component_.calibration.fit_method))]->setChecked(
      true);
  layout->addWidget(parts::OkCancel(this, [this] {
    // checkedId is -1 when no button is checked; the stored method then stays as it is.
    if (group_->checkedId() >= 0) component_.calibration.fit_method = group_->checkedId();
    accept();
  }));
}

// --- Statistics -----------------------------------------------------------------

StatisticsDialog::StatisticsDialog(std::string component_name, const CalibrationStats& stats,
                                   const ComponentCalibration& cal, const AmountScale& scale,
                                   QWidget* parent)
    : QDialog(parent) {
  RegisterQuantDialogTexts();
  const char point = DialogDecimalPoint();
  // The copy text is made here, while the statistics and calibration are at hand. The dialog keeps
  // no reference to them, so they need not outlive the constructor.
  copy_text_ = StatisticsCopyText(component_name, stats, cal, scale, point);
  setWindowTitle(T(qtext::kStatsTitle));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  const auto row = [&](int label, const std::string& value, const char* name) {
    auto* v = new QLabel(Q(value), this);
    v->setObjectName(name);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(T(label), v);
  };
  row(qtext::kComponent, component_name, "component");
  row(qtext::kStatLabels + 0, FieldText(stats.average_slope, 2, point), "slope");
  row(qtext::kStatLabels + 1, FieldText(stats.y_intercept, 2, point), "intercept");
  row(qtext::kStatLabels + 2, FieldText(stats.linearity, 2, point), "linearity");
  row(qtext::kStatLabels + 3, std::to_string(stats.levels), "levels");
  // Both deviations share one row, formatted by a registered text; the decimal point is put in
  // afterwards, over the whole result.
  row(qtext::kStatLabels + 4,
      WithDecimalPoint(FormatText(LookupString(qtext::kSdFormat), {stats.cf_sd, stats.cf_rsd}),
                       point),
      "sd");
  row(qtext::kStatLabels + 5, FieldText(stats.r2, 4, point), "r2");
  row(qtext::kStatLabels + 6, stats.formula, "formula");
  layout->addLayout(form);
  auto* buttons = parts::OkCancel(
      this, [this] { accept(); }, false);
  QPushButton* copy = Button(this, qtext::kCopy, 1010);
  // With ActionRole a click neither accepts nor rejects, so the dialog stays open after copying.
  buttons->addButton(copy, QDialogButtonBox::ActionRole);
  connect(copy, &QPushButton::clicked, this, [this] { Copy(); });
  layout->addWidget(buttons);
}

void StatisticsDialog::Copy() {
  QApplication::clipboard()->setText(Q(copy_text_));
}

// --- Add many components ---------------------------------------------------------

AddComponentsDialog::AddComponentsDialog(const AddManyRequest& defaults, QWidget* parent)
    : QDialog(parent), request_(defaults), decimal_point_(DialogDecimalPoint()) {
  RegisterQuantDialogTexts();
  setWindowTitle(T(qtext::kAddTitle));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  // The order must match fields_ and the label numbers, since the loop below pairs them by index.
  // The three times are kept in thousandths of a minute and shown in minutes: 2500 appears as 2.5
  // minutes.
  const std::array<std::string, 5> texts{
      std::to_string(defaults.count), std::to_string(defaults.first_number),
      FieldText(defaults.first_start_mm / 1000, 3, decimal_point_),
      FieldText(defaults.first_end_mm / 1000, 3, decimal_point_),
      FieldText(defaults.period_mm / 1000, 3, decimal_point_)};
  for (size_t i = 0; i < fields_.size(); ++i) {
    fields_[i] = Field(this, "", 1000 + static_cast<int>(i), 20);
    fields_[i]->setObjectName(QString("field%1").arg(i));
    fields_[i]->setText(Q(texts[i]));
    form->addRow(T(qtext::kAddLabels + static_cast<int>(i)), fields_[i]);
  }
  layout->addLayout(form);
  layout->addWidget(parts::OkCancel(this, [this] { accept(); }));
}

// Starts from the defaults given to the constructor and replaces only what reads. It can be called
// after the dialog has closed, as long as the object exists, because the fields live as long as it
// does.
AddManyRequest AddComponentsDialog::Request() const {
  AddManyRequest r = request_;
  // Reading into copies keeps a failed read from touching the request.
  int32_t count = r.count, number = r.first_number;
  if (ReadField(S(fields_[0]->text()), decimal_point_, count)) r.count = count;
  if (ReadField(S(fields_[1]->text()), decimal_point_, number)) r.first_number = number;
  // Points at the three times in the order of fields 2 to 4, so one loop can convert them back: an
  // entry of 2.5 is stored as 2500. Infinity and NaN are refused even if they read as numbers.
  double* minutes[3] = {&r.first_start_mm, &r.first_end_mm, &r.period_mm};
  for (size_t i = 0; i < 3; ++i) {
    double v = *minutes[i] / 1000;
    if (ReadField(S(fields_[i + 2]->text()), decimal_point_, v) && std::isfinite(v))
      *minutes[i] = v * 1000;
  }
  return r;
}

bool AddManyComponentsAt(QWidget* parent, Station& station, int channel, int64_t sample) {
  // The numbers go on from one use to the next.
  static int next_number = 1;
  ChannelTable& channels = station.channels();
  const int rate = channels.timing_rate();
  // The sample index becomes a time in thousandths of a minute, the unit of the request, and
  // serves as the position from which the defaults are made.
  const double position = SamplesToMilliMinutesF(static_cast<double>(sample), rate);
  AddComponentsDialog dialog(DefaultAddManyRequest(position, next_number, rate), parent);
  if (ExecDialog(&dialog, "AddComponents") != QDialog::Accepted) return false;
  const AddManyRequest request = dialog.Request();
  // A count of zero or less adds nothing and leaves next_number alone, as Cancel does.
  if (request.count <= 0) return false;
  bool out_of_memory = false;
  // AddManyComponents returns the number that the next use will offer as its first, and reports a
  // memory shortage through the last argument.
  next_number = AddManyComponents(channels[channel], request, rate, out_of_memory);
  if (out_of_memory) station.host().Warn(Message(msg::kOutOfMemory));
  return true;
}

}  // namespace corv::ui
