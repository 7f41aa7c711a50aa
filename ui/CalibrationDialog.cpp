/*
 * Shows one component's calibration as a grid of levels with its curve, and lets the user edit,
 * refit, load, save, print and copy it. CalibratePeak rebuilds the peak results, asks
 * RecalibrationLevelDialog for a level and opens CalibrationDialog with that peak and level;
 * CalibrateComponent opens it with neither, for editing alone. The dialog keeps no copy of the
 * calibration: edits land in the component itself, Refit runs the curve fit, and ShowGrid then
 * writes the fields again and schedules a repaint of the graph. Grid rows and stored levels differ
 * when the list is descending, so row numbers must go through StorageLevel before they index the
 * calibration.
 */
#include "ui/CalibrationDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <ctime>

#include "core/Paths.h"
#include "integration/PeakResults.h"
#include "quant/CalibrationContext.h"
#include "quant/CalibrationCurve.h"
#include "quant/CalibrationFile.h"
#include "quant/CalibrationRecalibrate.h"
#include "quant/CurveFitMethods.h"
#include "station/Station.h"
#include "ui/DialogRegistry.h"
#include "ui/PrintDialogs.h"
#include "ui/Printing.h"
#include "ui/QuantDialogs.h"
#include "ui/RecordDialogParts.h"
#include "ui/RecordDialogs.h"
#include "ui/RecordTexts.h"
#include "ui/UiTexts.h"
#include "ui/ValueFields.h"
#include "ui/canvas/QtCanvas.h"

namespace corv::ui {

using parts::Button;
using parts::Field;
using parts::Q;
using parts::S;
using parts::T;

namespace ktext {
inline constexpr int kTitle = 19760;       // "Calibration - channel %d / %s"
inline constexpr int kIstdTitle = 19761;   // internal-standard title
inline constexpr int kInjected = 19762;    // column heads 19762-19768
// The constructor reaches the column heads and these history texts by adding a counter to the
// first id, so both runs have to stay consecutive and in this order.
inline constexpr int kUseCurrent = 19770;  // 19770-19772 history use
inline constexpr int kDescending = 19773;
inline constexpr int kLogLog = 19774;
inline constexpr int kLastCalibrated = 19775;
inline constexpr int kNa = 19776;
inline constexpr int kStatistics = 19777;
inline constexpr int kAcceptNew = 19778;
inline constexpr int kMethod = 19779;
inline constexpr int kCopy = 19780;
inline constexpr int kCopyAll = 19781;
inline constexpr int kClose = 19782;
inline constexpr int kSureClear = 19783;
inline constexpr int kSureOverwrite = 19784;
inline constexpr int kLoadTitle = 19785;
inline constexpr int kSaveTitle = 19786;
inline constexpr int kFilter = 19787;
inline constexpr int kLevelTitle = 19788;  // "Recalibration level"
inline constexpr int kAddLevel = 19789;
inline constexpr int kLevelInfo = 19790;  // "%s   %.3f min   %.3f"
inline constexpr int kPeakGone = 19791;   // the peak is no longer in the results
}  // namespace ktext

// Both dialog constructors call this first, since their titles and labels are looked up by id as
// they are built.
void RegisterCalibrationTexts() {
  // The static initializer runs once per process, so opening further dialogs does not register the
  // table again.
  static const bool done = [] {
    RegisterRecordTexts();
    RegisterTexts({
        {ktext::kTitle, "Calibration - channel %d / %s", "校准 - 通道 %d / %s"},
        {ktext::kIstdTitle, "Internal Standard Calibration - channel %d / %s (%s=%.2f)",
         "内标校准 - 通道 %d / %s (%s=%.2f)"},
        {ktext::kInjected, "Injected", "进样量"},
        {ktext::kInjected + 1, "Area/height", "面积/高度"},
        {ktext::kInjected + 2, "Previous#1", "前次#1"},
        {ktext::kInjected + 3, "Previous#2", "前次#2"},
        {ktext::kInjected + 4, "W", "W"},
        {ktext::kInjected + 5, "Result", "结果"},
        {ktext::kInjected + 6, "CF", "CF"},
        {ktext::kUseCurrent, "Use Current", "使用当前"},
        {ktext::kUseCurrent + 1, "1 previous", "1 次前值"},
        {ktext::kUseCurrent + 2, "2 previous", "2 次前值"},
        {ktext::kDescending, "Show list in descending order", "按降序显示列表"},
        {ktext::kLogLog, "Log/Log", "对数/对数"},
        {ktext::kLastCalibrated, "Last calibrated:", "上次校准:"},
        {ktext::kNa, "N/A", "N/A"},
        {ktext::kStatistics, "Statistics...", "统计..."},
        {ktext::kAcceptNew, "Accept new", "接受新值"},
        {ktext::kMethod, "Method...", "方法..."},
        {ktext::kCopy, "Copy", "复制"},
        {ktext::kCopyAll, "Copy to all other components", "复制到所有其他组分"},
        {ktext::kClose, "Close", "关闭"},
        {ktext::kSureClear, "Sure you want to clear calibration values?", "确定要清除校准值吗？"},
        {ktext::kSureOverwrite,
         "Sure you want to overwrite all other calibration curves with this one?",
         "确定要用此曲线覆盖所有其他校准曲线吗？"},
        {ktext::kLoadTitle, "Load calibration file", "载入校准文件"},
        {ktext::kSaveTitle, "Save calibration file", "保存校准文件"},
        {ktext::kFilter, "Calibration files(*.CAL)", "校准文件(*.CAL)"},
        {ktext::kLevelTitle, "Recalibration level", "重新校准级别"},
        {ktext::kAddLevel, "Add level", "添加级别"},
        {ktext::kLevelInfo, "%s   %.3f min   %.3f", "%s   %.3f 分钟   %.3f"},
        {ktext::kPeakGone, "The component has no peak in the results now",
         "该组分在当前结果中已无峰"},
    });
    return true;
  }();
  (void)done;
}

// --- Graph -------------------------------------------------------------------

namespace {

void TakeIn(double v, double& lo, double& hi) {
  lo = std::min(lo, v);
  hi = std::max(hi, v);
}

// Widens the limits by a decade at each end while keeping the lower one above zero, where a
// logarithm exists. Limits 5 and 200 become 0.5 and 2000; a lower limit under 1 becomes 0.1, and
// an upper one of at most 1 becomes 10.
void LogLimits(double& lo, double& hi) {
  lo = lo >= 1 ? lo / 10 : 0.1;
  if (lo < 0) lo = 0;
  hi = hi <= 1 ? 10 : hi * 10;
}

}  // namespace

// Amounts run along x and responses along y. The limits take in the levels in use and the waiting
// peak, if there is one; linear axes also take in the fitted curve and get a margin.
GraphRange CalibrationGraphRange(const ComponentCalibration& cal, const AmountScale& scale,
                                 std::optional<std::pair<double, double>> peak_point) {
  GraphRange r{100, 0, 100, 0};
  const int used = UsedLevels(cal);
  for (int i = 0; i < used; ++i) {
    TakeIn(LevelAmount(cal, i, scale), r.x_min, r.x_max);
    TakeIn(AveragedResponse(cal, i), r.y_min, r.y_max);
  }
  if (peak_point) {
    TakeIn(peak_point->first, r.x_min, r.x_max);
    TakeIn(peak_point->second, r.y_min, r.y_max);
  }
  // On log axes the curve's points do not widen the range: the levels and the peak alone set it,
  // and the extra decade at each end gives the margin.
  if (cal.loglog != 0) {
    LogLimits(r.x_min, r.x_max);
    LogLimits(r.y_min, r.y_max);
  } else {
    // Curve points hold the response in x and the amount in y, the reverse of the graph's axes,
    // hence the crossed assignment here and in the drawing.
    for (const CurvePoint& p : cal.curve) {
      TakeIn(p.y, r.x_min, r.x_max);
      TakeIn(p.x, r.y_min, r.y_max);
    }
    // Both widths are taken before any limit moves, so the two ends get the same 5 % margin: 0 to
    // 100 becomes -5 to 105.
    const double dx = (r.x_max - r.x_min) * 0.05, dy = (r.y_max - r.y_min) * 0.05;
    r.x_min -= dx, r.x_max += dx, r.y_min -= dy, r.y_max += dy;
  }
  // Equal limits would make the scaling in DrawCalibrationGraph divide by zero, so a range of 50
  // to 50 is opened to 50 to 150.
  if (r.x_min == r.x_max) r.x_max += 100;
  if (r.y_min == r.y_max) r.y_max += 100;
  return r;
}

// Paints from back to front: background, zero lines, curve, level crosses with their numbers, the
// waiting peak's ring, then the frame. It works on any canvas and takes the same range as
// CalibrationGraphRange gives for these arguments.
void DrawCalibrationGraph(view::Canvas& canvas, const view::Rect& area,
                          const ComponentCalibration& cal, const AmountScale& scale,
                          std::optional<std::pair<double, double>> peak_point) {
  const GraphRange r = CalibrationGraphRange(cal, scale, peak_point);
  const bool log = cal.loglog != 0;
  // Limits and points go through the same mapping, so the placing below is linear in either mode.
  const auto f = [log](double v) { return log ? std::log10(v) : v; };
  // The tiny floor keeps log10 finite should a lower limit be 0; on linear axes the limit is
  // compared with itself and stays as it is.
  const double x0 = f(std::max(r.x_min, log ? 1e-300 : r.x_min));
  const double x1 = f(r.x_max);
  const double y0 = f(std::max(r.y_min, log ? 1e-300 : r.y_min));
  const double y1 = f(r.y_max);
  const view::Rect plot{area.left + 8, area.top + 8, area.right - 8, area.bottom - 8};
  // Nothing placeable on log axes at or below 0.
  const auto place = [&](double x, double y) -> std::optional<std::pair<int, int>> {
    if (log && (x <= 0 || y <= 0)) return std::nullopt;
    const double px = plot.left + (f(x) - x0) / (x1 - x0) * plot.width();
    // Pixel rows count downwards, so the height is subtracted from the bottom edge.
    const double py = plot.bottom - (f(y) - y0) / (y1 - y0) * plot.height();
    if (!std::isfinite(px) || !std::isfinite(py)) return std::nullopt;
    // Converting a double outside the range of int is undefined, so far-off points are held at a
    // million pixels either way; the clip rectangle hides what falls outside the area.
    const auto clamp = [](double v) { return static_cast<int>(std::clamp(v, -1e6, 1e6)); };
    return std::pair{clamp(px), clamp(py)};
  };
  canvas.FillRect(area, {255, 255, 255});
  canvas.SetClip(area);
  canvas.SetPen({128, 128, 128});
  // The reference lines cross at 0,0 on linear axes and at 1,1 on log axes, where the logarithm is
  // 0.
  const double ox = log ? 1 : 0, oy = log ? 1 : 0;
  if (auto o = place(ox, oy)) {
    canvas.MoveTo(plot.left, o->second);
    canvas.LineTo(plot.right, o->second);
    canvas.MoveTo(o->first, plot.top);
    canvas.LineTo(o->first, plot.bottom);
  }
  canvas.SetPen({0, 0, 255});
  // Holds the previous point only if it could be placed. A point that cannot be placed therefore
  // leaves a gap in the curve instead of a line drawn across it.
  std::optional<std::pair<int, int>> last;
  for (const CurvePoint& p : cal.curve) {
    const auto at = place(p.y, p.x);
    if (at && last) {
      canvas.MoveTo(last->first, last->second);
      canvas.LineTo(at->first, at->second);
    }
    last = at;
  }
  canvas.SetPen({255, 0, 0});
  canvas.SetTextColor({0, 0, 0});
  canvas.SetFont(view::Font{"Arial", 11, false});
  const int used = UsedLevels(cal);
  for (int i = 0; i < used; ++i) {
    const double amount = LevelAmount(cal, i, scale), response = AveragedResponse(cal, i);
    // A calibration without values still counts one used level, so a single level at 0,0 means
    // empty and gets no cross.
    if (amount == 0 && response == 0 && i == 0 && used == 1) break;
    const auto at = place(amount, response);
    if (!at) continue;
    const auto [x, y] = *at;
    canvas.MoveTo(x - 3, y - 3);
    canvas.LineTo(x + 4, y + 4);
    canvas.MoveTo(x + 3, y - 3);
    canvas.LineTo(x - 4, y + 4);
    // Numbers match the grid's rows. With 4 levels in use and a descending list, stored level 0 is
    // labelled 4 and level 3 is labelled 1.
    const int number = cal.descending != 0 ? used - i : i + 1;
    const std::string label = std::to_string(number);
    const view::TextSize size = canvas.TextExtent(label);
    canvas.Text(x - size.width / 2, y - 4 - size.height, label);
  }
  if (peak_point) {
    if (const auto at = place(peak_point->first, peak_point->second)) {
      canvas.SetPen({0, 160, 0});
      canvas.Ellipse({at->first - 4, at->second - 4, at->first + 5, at->second + 5});
    }
  }
  canvas.ClearClip();
  canvas.SetPen({0, 0, 0});
  canvas.MoveTo(area.left, area.top);
  canvas.LineTo(area.right - 1, area.top);
  canvas.LineTo(area.right - 1, area.bottom - 1);
  canvas.LineTo(area.left, area.bottom - 1);
  canvas.LineTo(area.left, area.top);
}

namespace {

// The graph with its limits written at the axis ends.
class GraphWidget : public QWidget {
 public:
  // Takes the painting as a callback, so the widget knows nothing of calibrations and each paint
  // asks for the current state.
  GraphWidget(std::function<void(QImage&)> draw, QWidget* parent)
      : QWidget(parent), draw_(std::move(draw)) {
    setMinimumSize(320, 240);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // A new QImage has undefined pixels, so the callback has to cover the whole image;
    // DrawCalibrationGraph does so with its white fill.
    QImage image(size(), QImage::Format_RGB32);
    draw_(image);
    QPainter(this).drawImage(0, 0, image);
  }

 private:
  std::function<void(QImage&)> draw_;
};

// A time of 0 stands for never calibrated and gives the N/A text; other times are shown in the
// computer's local time zone.
std::string CalibratedText(int64_t t) {
  if (t == 0) return LookupString(ktext::kNa);
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a %b %d %H:%M:%S %Y", &tm);
  return buf;
}

std::string Fmt(double v, int decimals, char point) {
  return FieldText(v, decimals, point);
}

}  // namespace

// --- Calibration dialog ------------------------------------------------------

CalibrationDialog::CalibrationDialog(Station& station, int channel, ComponentEntry& component,
                                     PeakRef peak, int level, QWidget* parent)
    : QDialog(parent),
      station_(station),
      channel_(channel),
      component_(component),
      peak_(peak),
      level_(level),
      decimal_point_(DialogDecimalPoint()) {
  // Builds all the widgets, then fills them through ShowGrid. The texts must be registered and the
  // scale known before the title is set, because an internal standard changes both the title's
  // wording and its values.
  RegisterCalibrationTexts();
  const AmountScale scale = Scale();
  component_.calibration.internal_standard = scale.internal ? 1 : 0;
  if (scale.internal) {
    // The question marks stay in the title when no component of the channel carries the number
    // that istd_peak refers to.
    std::string istd_name = "??";
    for (const ComponentEntry& r : station_.channels()[channel].components)
      if (r.number == component_.istd_peak) {
        istd_name = r.name.str();
        break;
      }
    setWindowTitle(Q(Message(ktext::kIstdTitle,
                             {channel + 1, component_.name.str(), istd_name, scale.istd_amount})));
  } else {
    setWindowTitle(Q(Message(ktext::kTitle, {channel + 1, component_.name.str()})));
  }
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* grid = new QGridLayout;
  // Grid row 0 holds the heads and column 0 the level numbers, so each cell sits one row and one
  // column further on than its index in cells_.
  for (int c = 0; c < 7; ++c) grid->addWidget(new QLabel(T(ktext::kInjected + c), this), 0, c + 1);
  // Rows 0 to 6 are levels. Row 7, marked "?", is a converter between amount and response and
  // belongs to no level.
  for (int row = 0; row < 8; ++row) {
    const size_t r = static_cast<size_t>(row);
    numbers_[r] = new QLabel(row < 7 ? QString::number(row + 1) : QString("?"), this);
    grid->addWidget(numbers_[r], row + 1, 0);
    for (int c = 0; c < 5; ++c) {
      // The converter row gets just its amount and response fields, so loops over columns 2 to 4
      // must stop before row 7.
      if (row == 7 && c > 1) continue;
      // Field ids encode the position: row 2, column 3 becomes 1023.
      auto* f = Field(this, "", 1000 + row * 10 + c);
      f->setObjectName(QString("cell%1_%2").arg(row).arg(c));
      if (c == 4)
        f->setMaximumWidth(36);
      else
        f->setMinimumWidth(f->fontMetrics().horizontalAdvance("0000000.0000") + 12);
      cells_[r][static_cast<size_t>(c)] = f;
      grid->addWidget(f, row + 1, c + 1);
      if (row == 7)
        connect(f, &QLineEdit::editingFinished, this,
                [this, c] { c == 0 ? ConvertAmount() : ConvertResponse(); });
      else
        connect(f, &QLineEdit::editingFinished, this, [this, row] { RowEdited(row); });
    }
    result_[r] = new QLabel(this);
    cf_[r] = new QLabel(this);
    result_[r]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cf_[r]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (row < 7) grid->addWidget(result_[r], row + 1, 6);
    grid->addWidget(cf_[r], row + 1, 7);
  }
  left->addLayout(grid);

  auto* options = new QHBoxLayout;
  history_ = new QButtonGroup(this);
  for (int i = 0; i < 3; ++i) {
    auto* b = new QRadioButton(T(ktext::kUseCurrent + i), this);
    b->setObjectName(QString("history%1").arg(i));
    history_->addButton(b, i);
    options->addWidget(b);
  }
  // The stored value is clamped because button() returns null for an id outside 0 to 2. Checking a
  // button from code does not emit idClicked, so opening the dialog does not refit.
  if (auto* b = history_->button(std::clamp(component_.calibration.history_use, 0, 2)))
    b->setChecked(true);
  // Changing how many earlier responses are used changes the averaged ones, so the choice counts
  // as a calibration: it stamps the time and refits.
  connect(history_, &QButtonGroup::idClicked, this, [this](int id) {
    component_.calibration.history_use = id;
    component_.calibration.calib_time = station_.calibration().Now();
    Refit(false);
  });
  left->addLayout(options);
  auto* checks = new QHBoxLayout;
  descending_ = new QCheckBox(T(ktext::kDescending), this);
  descending_->setChecked(component_.calibration.descending != 0);
  // The order is a matter of display: the levels keep their places in storage and the curve needs
  // no new fit.
  connect(descending_, &QCheckBox::toggled, this, [this](bool on) {
    component_.calibration.descending = on ? 1 : 0;
    ShowGrid();
  });
  loglog_ = new QCheckBox(T(ktext::kLogLog), this);
  loglog_->setChecked(component_.calibration.loglog != 0);
  connect(loglog_, &QCheckBox::toggled, this, [this](bool on) {
    component_.calibration.loglog = on ? 1 : 0;
    Refit(false);
  });
  checks->addWidget(descending_);
  checks->addWidget(loglog_);
  checks->addStretch();
  left->addLayout(checks);
  auto* last_row = new QHBoxLayout;
  last_row->addWidget(new QLabel(T(ktext::kLastCalibrated), this));
  last_ = new QLabel(this);
  last_->setObjectName("lastCalibrated");
  last_row->addWidget(last_, 1);
  left->addLayout(last_row);
  // Runs at each repaint and reads the component then, so edits show up without being handed to
  // the graph.
  graph_ = new GraphWidget(
      [this](QImage& image) {
        QtCanvas canvas(image);
        std::optional<std::pair<double, double>> pending;
        // The waiting peak is drawn as long as "Accept new" can still take it. The button is
        // created further down, hence the null test.
        const PeakRecord* peak =
            accept_new_ != nullptr && accept_new_->isEnabled() ? Peak() : nullptr;
        if (peak != nullptr && level_ >= 0 && level_ < kCalibrationLevels)
          pending = {{LevelAmount(component_.calibration, level_, Scale()), PeakResponse(*peak)}};
        DrawCalibrationGraph(canvas, {0, 0, image.width(), image.height()}, component_.calibration,
                             Scale(), pending);
      },
      this);
  graph_->setObjectName("graph");
  left->addWidget(graph_, 1);
  layout->addLayout(left, 1);

  auto* buttons = new QVBoxLayout;
  const auto add = [&](int text, int id, void (CalibrationDialog::*action)()) {
    QPushButton* b = Button(this, text, id);
    if (action != nullptr)
      connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    buttons->addWidget(b);
    return b;
  };
  add(ktext::kStatistics, 1100, &CalibrationDialog::ShowStatistics);
  accept_new_ = add(ktext::kAcceptNew, 1101, &CalibrationDialog::AcceptNew);
  // Accepting needs both a peak and a valid level. CalibrateComponent passes an empty reference
  // and level -1, which leaves the button disabled.
  accept_new_->setEnabled(peak_.record != nullptr && level_ >= 0 && level_ < kCalibrationLevels);
  add(ktext::kMethod, 1102, &CalibrationDialog::ChooseMethod);
  add(text::kLoad, 1103, &CalibrationDialog::Load);
  add(text::kSave, 1104, &CalibrationDialog::Save);
  add(text::kClear, 1105, &CalibrationDialog::Clear);
  add(text::kPrint, 1106, &CalibrationDialog::Print);
  add(ktext::kCopy, 1107, &CalibrationDialog::CopyPicture);
  add(ktext::kCopyAll, 1108, &CalibrationDialog::CopyToOthers);
  buttons->addStretch();
  add(ktext::kClose, 1109, &CalibrationDialog::Close);
  layout->addLayout(buttons);
  // Has to follow the creation of all widgets, as it writes to the cells, the time label and the
  // graph. Focus comes after it because a field can take the focus only once it is enabled.
  ShowGrid();
  Focus();
}

// Finds the record this dialog was opened for, even after the channel's results were rebuilt. When
// the reference no longer resolves, the component's valued peak with the nearest apex takes its
// place: from apex 1200, a peak at 1150 wins over one at 1260. On a tie the earlier one in the
// list stays.
const PeakRecord* CalibrationDialog::Peak() {
  const PeakList& peaks = station_.channels()[channel_].peak_results;
  if (peak_.record == nullptr) return nullptr;
  if (const PeakRecord* same = peaks.Get(peak_)) return same;
  const PeakRecord* nearest = nullptr;
  const int32_t apex = peak_.apex;
  for (const PeakRecord& r : peaks) {
    // Records of other components and those without a quantified area cannot stand in for the
    // peak.
    if (r.component != &component_ || IsNoValue(r.quant_area)) continue;
    if (nearest == nullptr || std::abs(r.apex - apex) < std::abs(nearest->apex - apex))
      nearest = &r;
  }
  // With none, the apex stays for a later rebuild that has the peak again.
  if (nearest != nullptr) peak_ = peaks.Ref(nearest);
  return nearest;
}

// Computed on each call instead of being kept, so every use sees the component's and the channel's
// present settings.
AmountScale CalibrationDialog::Scale() const {
  return ScaleOf(station_.calibration(), component_, &station_.channels()[channel_]);
}

QLineEdit* CalibrationDialog::cell(int row, int column) const {
  return cells_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

// Turns a grid row into an index into the levels. Descending with 4 in use, rows 0 to 3 give
// levels 3 to 0, while row 4, the next free one, stays level 4. The mapping is its own inverse, so
// it also turns a used level into its row.
int CalibrationDialog::StorageLevel(int row) const {
  const int used = UsedLevels(component_.calibration);
  if (component_.calibration.descending != 0 && row < used) return used - 1 - row;
  return row;
}

// Writes the whole grid from the component. setText does not emit editingFinished, so filling the
// cells does not call RowEdited. Row 7 is left alone and keeps the user's conversion.
void CalibrationDialog::ShowGrid() {
  const ComponentCalibration& cal = component_.calibration;
  const AmountScale scale = Scale();
  const int used = UsedLevels(cal);
  const int history = cal.history_use;
  for (int row = 0; row < 7; ++row) {
    const size_t r = static_cast<size_t>(row);
    const int level = StorageLevel(row);
    const CalibrationLevel& l = cal.levels[static_cast<size_t>(level)];
    cells_[r][0]->setText(Q(Fmt(l.amount, 4, decimal_point_)));
    cells_[r][1]->setText(Q(Fmt(l.response, 4, decimal_point_)));
    cells_[r][2]->setText(Q(Fmt(l.previous1, 4, decimal_point_)));
    cells_[r][3]->setText(Q(Fmt(l.previous2, 4, decimal_point_)));
    cells_[r][4]->setText(QString::number(cal.level_weight[static_cast<size_t>(level)]));
    // The levels in use and the next one.
    const bool open = row <= used;
    cells_[r][0]->setEnabled(open);
    cells_[r][1]->setEnabled(open);
    // The earlier responses open one by one with the history choice: 1 opens the first column, 2
    // opens both.
    cells_[r][2]->setEnabled(open && history >= 1);
    cells_[r][3]->setEnabled(open && history >= 2);
    // Weights cannot be edited while the fit method is segments.
    cells_[r][4]->setEnabled(open && cal.fit_method != kFitSegments);
    // One used level with amount and response both 0 is an empty calibration, so its result
    // columns stay blank.
    const bool in_use = row < used && !(used == 1 && l.amount == 0 && l.response == 0);
    if (in_use) {
      const double avg = AveragedResponse(cal, level);
      const double amount = LevelAmount(cal, level, scale);
      result_[r]->setText(Q(Fmt(avg, 4, decimal_point_)));
      // The factor is averaged response over scaled amount, so 250 over 5 shows 50.000. An amount
      // of 0 shows 0 instead of dividing by zero.
      cf_[r]->setText(Q(Fmt(amount == 0 ? 0 : avg / amount, 3, decimal_point_)));
    } else {
      result_[r]->clear();
      cf_[r]->clear();
    }
  }
  last_->setText(Q(CalibratedText(cal.calib_time)));
  graph_->update();
}

// Puts the cursor on the value that breaks the order of the levels, so the user can correct it;
// with no break the focus stays where it is.
void CalibrationDialog::Focus() {
  const LevelOrder order = CheckLevelOrder(component_.calibration);
  if (order.break_level < 0) return;
  int row = order.break_level;
  // The break lies on a level not in use, shown in place on either order.
  const int used = UsedLevels(component_.calibration);
  // A level in use is looked up at its mirrored row: with 4 in use, level 1 stands in row 2.
  if (component_.calibration.descending != 0 && row < used) row = used - 1 - row;
  cell(row, order.break_field == LevelOrder::Field::kAmount ? 0 : 1)->setFocus();
}

// Call after any change to the values that the curve depends on. The grid is shown after the fit
// so that the time, the results and the graph belong to the new curve.
void CalibrationDialog::Refit(bool show_messages) {
  FitCurve(station_.calibration(), component_, show_messages, &station_.channels()[channel_]);
  ShowGrid();
}

void CalibrationDialog::RowEdited(int row) {
  ComponentCalibration& cal = component_.calibration;
  // Resolved before any value is stored, because the mapping depends on the number of used levels
  // and the edit can change that number. A descending list can therefore show the edited level in
  // another row afterwards.
  const int level = StorageLevel(row);
  if (level < 0 || level >= kCalibrationLevels) return;
  CalibrationLevel& l = cal.levels[static_cast<size_t>(level)];
  // Kept so the edit can be compared after all five fields have been read.
  const CalibrationLevel before = l;
  const uint32_t weight_before = cal.level_weight[static_cast<size_t>(level)];
  const size_t r = static_cast<size_t>(row);
  ReadField(S(cells_[r][0]->text()), decimal_point_, l.amount);
  ReadField(S(cells_[r][1]->text()), decimal_point_, l.response);
  ReadField(S(cells_[r][2]->text()), decimal_point_, l.previous1);
  ReadField(S(cells_[r][3]->text()), decimal_point_, l.previous2);
  // Read as a signed number so that a negative entry can be refused; cast straight to the unsigned
  // weight, -1 would become 4294967295.
  int32_t w = static_cast<int32_t>(weight_before);
  if (ReadField(S(cells_[r][4]->text()), decimal_point_, w) && w >= 0)
    cal.level_weight[static_cast<size_t>(level)] = static_cast<uint32_t>(w);
  const bool changed = l.amount != before.amount || l.response != before.response ||
                       l.previous1 != before.previous1 || l.previous2 != before.previous2 ||
                       cal.level_weight[static_cast<size_t>(level)] != weight_before;
  // editingFinished also fires when a field merely loses the focus. Without this return, moving
  // through unchanged cells would stamp a new calibration time and refit the curve.
  if (!changed) return;
  cal.calib_time = station_.calibration().Now();
  Refit(false);
  Focus();
}

// Fills in the response that the curve gives for the typed amount, and its factor. Nothing is
// stored in the calibration.
void CalibrationDialog::ConvertAmount() {
  double amount = 0;
  if (!ReadField(S(cells_[7][0]->text()), decimal_point_, amount)) return;
  const AmountScale scale = Scale();
  double lookup = amount;
  // With an internal standard the curve works on amounts relative to the standard's: amount 10
  // with a standard of 4 is looked up as 2.5. A standard amount no greater than kLevelRise gives 0
  // instead of a division by almost nothing.
  if (scale.internal) lookup = scale.istd_amount > kLevelRise ? amount / scale.istd_amount : 0;
  const double response = std::max(0.0, InverseCurveLookup(component_, lookup));
  cells_[7][1]->setText(Q(Fmt(response, 4, decimal_point_)));
  cf_[7]->setText(Q(Fmt(amount == 0 ? 0 : response / amount, 3, decimal_point_)));
}

// The opposite direction of ConvertAmount. Writing the other cell from code does not emit
// editingFinished, so the two conversions do not set each other off.
void CalibrationDialog::ConvertResponse() {
  double response = 0;
  if (!ReadField(S(cells_[7][1]->text()), decimal_point_, response)) return;
  const AmountScale scale = Scale();
  double amount = CurveLookupAmount(component_, response);
  // The curve's answer is relative to the standard, so 2.5 with a standard amount of 4 becomes 10.
  if (scale.internal) amount *= scale.istd_amount;
  amount = std::max(0.0, amount);
  cells_[7][0]->setText(Q(Fmt(amount, 4, decimal_point_)));
  cf_[7]->setText(Q(Fmt(amount == 0 ? 0 : response / amount, 3, decimal_point_)));
}

void CalibrationDialog::ShowStatistics() {
  const Channel& c = station_.channels()[channel_];
  StatisticsDialog dialog(component_.name.str(),
                          ComponentStatistics(station_.calibration(), component_, &c),
                          component_.calibration, Scale(), this);
  ExecDialog(&dialog, "Statistics");
}

void CalibrationDialog::ChooseMethod() {
  RecalibrationTypeDialog dialog(component_, this);
  if (ExecDialog(&dialog, "RecalibrationType") != QDialog::Accepted) return;
  // Reached only after OK. Messages are switched on here, unlike the refits that follow grid edits
  // and check boxes.
  Refit(true);
}

// Puts the waiting peak into the chosen level. Peak() is asked again at this moment because the
// results may have been rebuilt since the dialog opened.
void CalibrationDialog::AcceptNew() {
  const PeakRecord* peak = Peak();
  // Disabled on both paths before the grid is shown again: the peak can be taken once, and the
  // repaint no longer draws it as waiting.
  accept_new_->setEnabled(false);
  if (peak == nullptr) {
    // The run's re-integration left the component without a peak.
    station_.host().Warn(LookupString(ktext::kPeakGone));
    ShowGrid();
    return;
  }
  Recalibrate(station_.calibration(), component_, peak, level_, true, false,
              station_.channels()[channel_]);
  ShowGrid();
  Focus();
}

// The calibration file to load or save, in the data folder, proposing the
// component's own file; empty when cancelled.
std::string CalibrationDialog::AskCalibrationFile(bool save) {
  FileRequest r;
  r.save = save;
  r.title = LookupString(save ? ktext::kSaveTitle : ktext::kLoadTitle);
  r.filter = LookupString(ktext::kFilter);
  r.extension = "CAL";
  r.dir = station_.method().overall.data_file_path.str();
  r.proposed = FileNamePart(component_.calibration_file.str());
  return AskRecordFile(this, r);
}

void CalibrationDialog::Load() {
  const std::string chosen = AskCalibrationFile(false);
  if (chosen.empty()) return;
  const std::string previous = component_.calibration_file.str();
  // The reader takes the path from the component, so the full path goes in first. A failed read
  // puts the old name back; a successful one keeps just the file name without its folder.
  component_.calibration_file = chosen;
  if (!ReadCalibrationFile(station_.calibration(), component_, nullptr, {}))
    component_.calibration_file = previous;
  else
    component_.calibration_file = FileNamePart(chosen);
  // Brings the controls in line with the loaded values. Checking a history button from code does
  // not refit, but a check box whose state changes emits toggled and runs its handler, which for
  // Log/Log is a refit.
  history_->button(std::clamp(component_.calibration.history_use, 0, 2))->setChecked(true);
  descending_->setChecked(component_.calibration.descending != 0);
  loglog_->setChecked(component_.calibration.loglog != 0);
  ShowGrid();
  Focus();
}

void CalibrationDialog::Save() {
  const std::string chosen = AskCalibrationFile(true);
  if (chosen.empty()) return;
  // The chosen path is set on a copy, so the component keeps its former file name if writing
  // fails, and the bare new name if it succeeds.
  ComponentEntry target = component_;
  target.calibration_file = chosen;
  if (WriteCalibrationFile(station_.calibration(), target, {}))
    component_.calibration_file = FileNamePart(chosen);
}

// Asks only when there is a fitted curve to lose. The file name is dropped as well, so a later
// Close asks for one instead of writing the emptied calibration over the old file.
void CalibrationDialog::Clear() {
  if (!component_.calibration.curve.empty() &&
      !parts::AskYesNo(station_.host(), LookupString(ktext::kSureClear)))
    return;
  ClearCalibration(component_.calibration);
  component_.calibration_file = "";
  ShowGrid();
  Focus();
}

void CalibrationDialog::CopyPicture() {
  // Takes the whole dialog as a picture, grid and buttons included, and not just the graph.
  QApplication::clipboard()->setPixmap(grab());
}

void CalibrationDialog::CopyToOthers() {
  if (!parts::AskYesNo(station_.host(), LookupString(ktext::kSureOverwrite))) return;
  Channel& c = station_.channels()[channel_];
  CopyCalibrationToOthers(station_.calibration(), c, component_);
  // The peaks of the other components were quantified with their former curves, so the results are
  // built again. Peak() copes with the records replaced by this.
  BuildPeakResults(station_.channels(), channel_, station_.integration());
}

void CalibrationDialog::Print() {
  const Channel& c = station_.channels()[channel_];
  CalibrationConversion conversion;
  ReadField(S(cells_[7][0]->text()), decimal_point_, conversion.amount);
  ReadField(S(cells_[7][1]->text()), decimal_point_, conversion.response);
  const CalibrationStats stats = ComponentStatistics(station_.calibration(), component_, &c);
  PrintJob job;
  job.what = LookupString(ptext::kCalibration);
  // Statistics and conversion are captured by value, but the channel and component are reached
  // through this, so the job must not outlive the dialog.
  job.print = [this, stats, conversion](PrintContext& ctx, view::PrintDevice& device) {
    return PrintCalibration(ctx, device, channel_, component_, stats, conversion);
  };
  job.pdf_path = JoinPath(station_.method().overall.data_file_path.str(), "calibration.pdf");
  RunPrintJob(this, station_, std::move(job));
}

// Closing also stores the calibration: under its known name in the channel's component folder, or
// through Save when it has none. Cancelling that file dialog still closes the window, and the
// edits remain in the component.
void CalibrationDialog::Close() {
  if (component_.calibration_file.str().empty()) {
    Save();
  } else {
    const Channel& c = station_.channels()[channel_];
    WriteCalibrationFile(station_.calibration(), component_,
                         ChannelComponentPath(station_.calibration(), c));
  }
  accept();
}

// --- Recalibration level -----------------------------------------------------

RecalibrationLevelDialog::RecalibrationLevelDialog(const ComponentEntry* component,
                                                   const std::string& shown_name,
                                                   const PeakRecord* peak, double rate_hz,
                                                   QWidget* parent)
    : QDialog(parent), component_(component) {
  // Offers the levels as radio buttons in the order the calibration shows them, and remembers
  // which stored level each button stands for. Without a component all levels can be chosen and no
  // amounts are shown.
  RegisterCalibrationTexts();
  setWindowTitle(T(ktext::kLevelTitle));
  auto* layout = new QVBoxLayout(this);
  if (peak != nullptr) {
    // The apex is a sample index: at 10 Hz, apex 1500 is 1500 / 600 = 2.5 minutes. A rate of 0
    // shows 0 instead of dividing by it.
    const double minutes = rate_hz > 0 ? peak->apex / (rate_hz * 60.0) : 0;
    layout->addWidget(new QLabel(
        Q(WithDecimalPoint(Message(ktext::kLevelInfo, {shown_name, minutes, peak->quant_area}),
                           DialogDecimalPoint())),
        this));
  }
  group_ = new QButtonGroup(this);
  int used = kCalibrationLevels, in_use = kCalibrationLevels;
  bool descending = false;
  if (component != nullptr) {
    const ComponentCalibration& cal = component->calibration;
    used = UsedLevels(cal);
    const bool empty = cal.levels[0].amount == 0 && cal.levels[0].response == 0;
    // Separates an empty calibration from one real level, as UsedLevels gives 1 for both.
    in_use = used == 1 && empty ? 0 : used;
    descending = cal.descending != 0;
  }
  // Shared by all instances while the program runs, so the next dialog starts from the last
  // choice, even for another component. It holds a stored level, not a button number.
  static int last_chosen = 0;
  bool add = false;
  if (component != nullptr && in_use < kCalibrationLevels) {
    const ComponentCalibration& cal = component->calibration;
    // A further level is offered when its place has no amount yet and the peak's area exceeds the
    // response of the last level in use. After a last response of 500, an area of 620 qualifies
    // and 480 does not. An empty calibration needs no such comparison.
    add =
        cal.levels[static_cast<size_t>(in_use)].amount == 0 &&
        (in_use == 0 || (peak != nullptr &&
                         peak->quant_area > cal.levels[static_cast<size_t>(in_use - 1)].response));
  }
  auto* grid = new QGridLayout;
  for (int i = 0; i < kCalibrationLevels; ++i) {
    // The same mirroring as in CalibrationDialog::StorageLevel: descending with 3 in use, buttons
    // 0 to 2 stand for levels 2 to 0.
    const int storage = descending && i < in_use ? in_use - 1 - i : i;
    storage_[static_cast<size_t>(i)] = storage;
    const double amount = component != nullptr
                              ? component->calibration.levels[static_cast<size_t>(storage)].amount
                              : 0;
    // A level with an amount reads like "2 (5.000)"; one without shows its number alone.
    const std::string label =
        amount > 0 ? FormatText("%d (%.3f)", {i + 1, amount}) : std::to_string(i + 1);
    auto* b = new QRadioButton(Q(WithDecimalPoint(label, DialogDecimalPoint())), this);
    b->setObjectName(QString("level%1").arg(i));
    b->setEnabled(component == nullptr || i < in_use || (add && i == in_use));
    group_->addButton(b, i);
    buttons_[static_cast<size_t>(i)] = b;
    grid->addWidget(b, i, 0);
    // Only the first free level gets this button, which chooses that level and accepts in one
    // click.
    if (add && i == in_use) {
      add_level_ = Button(this, ktext::kAddLevel, 1020);
      connect(add_level_, &QPushButton::clicked, this, [this, b] {
        b->setChecked(true);
        accept();
      });
      grid->addWidget(add_level_, i, 1);
    }
  }
  layout->addLayout(grid);
  const int limit = std::max(0, (component == nullptr ? kCalibrationLevels : in_use) - 1);
  // Holds the remembered level within those in use: a last choice of 5 with 3 levels in use
  // preselects level 2. The loop below compares stored levels, so the right button is checked in a
  // descending list too.
  const int pre = std::min(last_chosen, limit);
  for (int i = 0; i < kCalibrationLevels; ++i)
    if (storage_[static_cast<size_t>(i)] == pre) buttons_[static_cast<size_t>(i)]->setChecked(true);
  layout->addWidget(parts::OkCancel(this, [this] {
    if (group_->checkedId() >= 0) last_chosen = storage_[static_cast<size_t>(group_->checkedId())];
    accept();
  }));
  // "Add level" calls accept() without passing through the OK handler, so its choice is remembered
  // here.
  connect(this, &QDialog::accepted, this, [this] {
    if (group_->checkedId() >= 0) last_chosen = storage_[static_cast<size_t>(group_->checkedId())];
  });
}

// Gives the stored level, ready to index the calibration, rather than the button's position; empty
// when no button is checked.
std::optional<int> RecalibrationLevelDialog::Level() const {
  const int id = group_->checkedId();
  if (id < 0) return std::nullopt;
  return storage_[static_cast<size_t>(id)];
}

// --- Entry points ------------------------------------------------------------

bool CalibrateComponent(QWidget* parent, Station& station, int channel, ComponentEntry& component) {
  // The empty peak reference and level -1 open the dialog for editing only, with nothing to
  // accept.
  CalibrationDialog dialog(station, channel, component, PeakRef{}, -1, parent);
  ExecDialog(&dialog, "Calibration");
  return true;
}

// Answers false when the index is out of range or the component has no valued peak. Cancelling the
// level dialog still answers true, since the request was dealt with.
bool CalibratePeak(QWidget* parent, Station& station, int channel, int component_index) {
  Channel& c = station.channels()[channel];
  if (component_index < 0 || component_index >= static_cast<int>(c.components.size())) return false;
  ComponentEntry& component = *std::next(c.components.begin(), component_index);
  // The records must be current before the component's peak is looked up in them.
  BuildPeakResults(station.channels(), channel, station.integration());
  const PeakRecord* peak = FirstValuedRecord(c, component);
  if (peak == nullptr) return false;
  std::string name = component.name.str();
  if (component.istd_peak > 0) {
    std::string istd = "?";
    for (const ComponentEntry& r : c.components)
      if (r.number == component.istd_peak) {
        istd = r.name.str();
        break;
      }
    name += "(" + istd + ")";
  }
  RecalibrationLevelDialog level(&component, name, peak, c.rate_hz, parent);
  if (ExecDialog(&level, "RecalibrationLevel") != QDialog::Accepted || !level.Level()) {
    BuildPeakResults(station.channels(), channel, station.integration());
    station.host().RequestRedraw(channel);
    return true;
  }
  // Building replaces the records, so the peak found before the level dialog is not used any more:
  // it is looked up again and handed on as a reference that Peak() can resolve later.
  BuildPeakResults(station.channels(), channel, station.integration());
  peak = FirstValuedRecord(c, component);
  CalibrationDialog dialog(station, channel, component, c.peak_results.Ref(peak), *level.Level(),
                           parent);
  ExecDialog(&dialog, "Calibration");
  // The curve may have changed in the dialog, so the results are built with it before the channel
  // is redrawn.
  BuildPeakResults(station.channels(), channel, station.integration());
  station.host().RequestRedraw(channel);
  return true;
}

}  // namespace corv::ui
