/*
 * Shows a two-peak Gaussian model in one modeless window and lets the user change it by buttons.
 * Each button's click passes its id to Press, which has Run translate the id into a call on tool_,
 * copies the resulting model to the kept one and refills the fields. The ids, the text numbers and
 * the model's parameters are linked by arithmetic, so their orders must stay in step. A static
 * guarded pointer keeps the window single, while the kept model lives in a separate static and so
 * survives the window.
 */
#include "ui/DeconvolutionDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "station/Station.h"
#include "ui/DialogRegistry.h"
#include "ui/RecordDialogParts.h"
#include "ui/ValueFields.h"
#include "ui/WaitCursor.h"

namespace corv::ui {

namespace {

using parts::Q;
using parts::T;

constexpr int kTitle = 20373;   // "Deconvolution"
constexpr int kPeak = 20374;    // "Peak 1", "Peak 2"
// The order is that of the button ids from kLeft on, two per field row, because the constructor
// computes text and id from the same row and side.
constexpr int kMoves = 20376;   // 20376..20381 Left, Right, Down, Up, Thinner, Thicker
constexpr int kSteps = 20382;   // 20382..20388 the model's seven steps
constexpr int kFields = 20389;  // 20389..20392 Time, Height, Std. dev., Width change
constexpr int kClose = 20361;   // "Close", shared with the smoothing dialog

void RegisterDeconvolutionTexts() {
  RegisterTexts({
      {kTitle, "Deconvolution", "解卷积"},
      {kPeak, "Peak 1", "峰 1"},
      {kPeak + 1, "Peak 2", "峰 2"},
      {kMoves, "Left", "左移"},
      {kMoves + 1, "Right", "右移"},
      {kMoves + 2, "Down", "降低"},
      {kMoves + 3, "Up", "升高"},
      {kMoves + 4, "Thinner", "变窄"},
      {kMoves + 5, "Thicker", "变宽"},
      {kSteps, "Create gaussian peaks", "创建高斯峰"},
      {kSteps + 1, "Combine", "合并"},
      {kSteps + 2, "Calculate remaining baseline", "计算剩余基线"},
      {kSteps + 3, "Find optimum", "寻找最优"},
      {kSteps + 4, "Recreate", "重建"},
      {kSteps + 5, "Reduce", "减小"},
      {kSteps + 6, "Increase", "增大"},
      {kFields, "Time", "时间"},
      {kFields + 1, "Height", "高度"},
      {kFields + 2, "Std. dev.", "标准差"},
      {kFields + 3, "Width change", "宽度变化"},
      {kClose, "Close", "关闭"},
  });
}

// The fixed width, minimum equal to maximum, keeps the grid from shifting as values change.
QLineEdit* ResultField(QWidget* parent, const char* name, int id) {
  QLineEdit* field = parts::Field(parent, name, id);
  field->setReadOnly(true);
  field->setAlignment(Qt::AlignRight);
  // Room for a height of eight digits and its sign.
  field->setMinimumWidth(field->fontMetrics().horizontalAdvance("-00000000") + 16);
  field->setMaximumWidth(field->minimumWidth());
  return field;
}

// The number is formatted first and its decimal point exchanged afterwards, so every field follows
// the dialogs' decimal setting.
QString Shown(const char* format, double value) {
  return Q(WithDecimalPoint(FormatText(format, {value}), DialogDecimalPoint()));
}

// The QPointer turns null by itself when the window is deleted along with its parent, so a stale
// address is never raised.
QPointer<DeconvolutionDialog>& WindowPointer() {
  static QPointer<DeconvolutionDialog> window;
  return window;
}

}  // namespace

GaussianModel& KeptGaussianModel() {
  static GaussianModel kept;
  return kept;
}

DeconvolutionDialog::DeconvolutionDialog(Station& station, GaussianModel& kept, QWidget* parent)
    : QDialog(parent),
      station_(station),
      kept_(kept),
      tool_(station.channels(), station.integration(), kept) {
  // The texts must be registered before the first T() below looks one up.
  RegisterDeconvolutionTexts();
  setWindowTitle(T(kTitle));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  layout->addLayout(top);
  for (int k = 0; k < 2; ++k) {
    auto* group = new QGroupBox(T(kPeak + k), this);
    auto* grid = new QGridLayout(group);
    // Peak 1 takes the ids 1000 to 1005 and peak 2 1006 to 1011, which ends just before kCreate at
    // 1012.
    const int base = kLeft + 6 * k;
    PeakFields& f = peaks[static_cast<size_t>(k)];
    f.time = ResultField(group, k == 0 ? "time1" : "time2", 1100 + 3 * k);
    f.height = ResultField(group, k == 0 ? "height1" : "height2", 1101 + 3 * k);
    f.sd = ResultField(group, k == 0 ? "sd1" : "sd2", 1102 + 3 * k);
    QLineEdit* fields[] = {f.time, f.height, f.sd};
    for (int row = 0; row < 3; ++row) {
      grid->addWidget(new QLabel(T(kFields + row), group), row, 0);
      grid->addWidget(fields[row], row, 1);
      for (int side = 0; side < 2; ++side) {
        // For peak 2 (k = 1), row 2, side 0 this gives 1006 + 4 + 0 = 1010, its Thinner button.
        // Side 0 lowers the row's value and side 1 raises it.
        const int id = base + 2 * row + side;
        QPushButton* b = parts::Button(group, kMoves + 2 * row + side, id);
        connect(b, &QPushButton::clicked, this, [this, id] { Press(id); });
        grid->addWidget(b, row, 2 + side);
      }
    }
    top->addWidget(group);
  }

  auto* steps = new QVBoxLayout;
  // Relies on the step ids being consecutive and in the order of the texts from kSteps on. A step
  // added to the enum needs its text at the same place.
  for (int id = kCreate; id <= kIncrease; ++id) {
    QPushButton* b = parts::Button(this, kSteps + (id - kCreate), id);
    connect(b, &QPushButton::clicked, this, [this, id] { Press(id); });
    steps->addWidget(b);
  }
  steps->addStretch();
  top->addLayout(steps);

  auto* results = new QGridLayout;
  width_change = ResultField(this, "widthChange", 1106);
  results->addWidget(new QLabel(T(kFields + 3), this), 0, 0);
  results->addWidget(width_change, 0, 1);
  deviation = new QLabel(this);
  deviation->setProperty(kControlIdProperty, 1107);
  counters = new QLabel(this);
  counters->setProperty(kControlIdProperty, 1108);
  results->addWidget(deviation, 0, 2);
  results->addWidget(counters, 0, 3);
  results->setColumnStretch(4, 1);
  QPushButton* close = parts::Button(this, kClose, 2);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  results->addWidget(close, 0, 5);
  layout->addLayout(results);
  button(kCreate)->setFocus();  // the first step, not a result field
  ShowModel();
}

// Finds the button by its object name, "button" followed by the id, and gives null when no button
// has it. The constructor uses the result for kCreate unchecked.
QPushButton* DeconvolutionDialog::button(int id) const {
  return findChild<QPushButton*>(QString("button%1").arg(id));
}

void DeconvolutionDialog::Press(int id) {
  {
    // The inner block ends the wait cursor before the results are shown.
    WaitCursor wait;
    Run(id);
  }
  // Copied after each press rather than on closing, so the kept model is current however the
  // window goes away.
  kept_ = tool_.model();
  ShowModel();
  // Every step rewrites some of channels 2 to 6.
  station_.host().RequestRedraw(-1);
}

void DeconvolutionDialog::Run(int id) {
  if (id >= kLeft && id <= kThicker + 6) {
    // Id 1009 gives peak 1 and move 3, hence parameter 3 * 1 + 3 / 2 = 4 with direction +1: the
    // height of the second peak goes up. The cast needs GaussianParameter to list time, height and
    // standard deviation of the first peak, then the same of the second.
    const int peak = (id - kLeft) / 6, move = (id - kLeft) % 6;
    const auto parameter = static_cast<GaussianParameter>(3 * peak + move / 2);
    tool_.Adjust(parameter, move % 2 == 0 ? -1 : 1);
    return;
  }
  switch (id) {
    case kCreate:
      tool_.Create();  // says itself why it cannot
      return;
    case kCombine:
      tool_.Combine();
      return;
    case kRemainingBaseline:
      tool_.CalculateRemainingBaseline();
      return;
    case kFindOptimum:
      tool_.FindOptimum();
      return;
    case kRecreate:
      tool_.Recreate();
      return;
    case kReduce:
      tool_.ChangeWidth(-1);
      return;
    case kIncrease:
      tool_.ChangeWidth(1);
      return;
    // An unknown id changes nothing in the model, though Press still refreshes the fields and the
    // view.
    default:
      return;
  }
}

// Reads everything back from the tool instead of tracking changes, since one step can alter
// several values at once.
void DeconvolutionDialog::ShowModel() {
  const GaussianModel& m = tool_.model();
  for (size_t k = 0; k < 2; ++k) {
    peaks[k].time->setText(Shown("%.0f", m.peaks[k].time));
    peaks[k].height->setText(Shown("%.0f", m.peaks[k].height));
    peaks[k].sd->setText(Shown("%.1f", m.peaks[k].sd));
  }
  width_change->setText(Shown("%.1f", m.width_change));
  deviation->setText(Q(WithDecimalPoint(tool_.DeviationText(), DialogDecimalPoint())));
  counters->setText(Q(tool_.CountersText()));
}

DeconvolutionDialog* OpenDeconvolutionWindow() {
  return WindowPointer();
}

void OpenDeconvolution(QWidget* owner, Station& station) {
  QPointer<DeconvolutionDialog>& open = WindowPointer();
  if (open != nullptr) {
    open->raise();
    open->activateWindow();
    return;
  }
  // The parent is the owner's top-level window, so the dialog is destroyed with it even if it was
  // never closed.
  open = new DeconvolutionDialog(station, KeptGaussianModel(),
                                 owner != nullptr ? owner->window() : nullptr);
  DeconvolutionDialog* window = open;
  // The window is also the connection's context, so the lambda cannot run after the window is
  // gone.
  QObject::connect(window, &QDialog::finished, window, [window] {
    // deleteLater frees the window only once control is back in the event loop. Clearing the
    // pointer now lets a new window open in the meantime, and the comparison keeps a newer
    // window's entry from being wiped.
    if (WindowPointer() == window) WindowPointer() = nullptr;
    window->deleteLater();
  });
  window->show();
}

}  // namespace corv::ui
