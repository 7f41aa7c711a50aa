/*
 * Edits the four overlay values of a channel in place. The constructor fills the spin boxes from
 * the channel, and each later change comes back through Apply, whether from an arrow, a finished
 * entry, Preview or Close. Apply writes all four values together and then calls the redraw
 * function. Nothing is held back for a confirmation, so Escape leaves what was already applied.
 * The channel is kept by reference and must outlive the dialog.
 */
#include "ui/OverlayScaleDialog.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <cmath>

#include "core/Channel.h"
#include "ui/DialogRegistry.h"
#include "ui/TooltipTable.h"
#include "ui/ViewWidgetTexts.h"

namespace corv::ui {

namespace {
QString T(int number) {
  return QString::fromStdString(LookupString("", static_cast<unsigned>(number)));
}
}  // namespace

OverlayScaleDialog::OverlayScaleDialog(Channel& channel, std::function<void()> redraw,
                                       QWidget* parent)
    : QDialog(parent), channel_(channel), redraw_(std::move(redraw)) {
  setObjectName("OVERLAYSCALE");
  setWindowTitle(T(text::kOverlayTitle));
  auto* form = new QFormLayout;
  const auto field = [&](int label, int id, double value, double step) {
    auto* box = new QDoubleSpinBox(this);
    box->setDecimals(3);
    // Set before the value: a new spin box only goes from 0 to 99.99 and would clamp a negative or
    // larger shift.
    box->setRange(-100000, 100000);
    box->setSingleStep(step);
    // Comes before the connection below, so loading the start value does not run Apply.
    box->setValue(value);
    // Typed values count on an arrow, Preview or Close, not on each key.
    box->setKeyboardTracking(false);
    box->setProperty(kControlIdProperty, id);
    connect(box, &QDoubleSpinBox::valueChanged, this, [this] { Apply(); });
    form->addRow(T(label), box);
    return box;
  };
  // The channel holds this shift in thousandths of a minute: 250 shows as 0.250, and one step of
  // 0.05 adds 50.
  x_shift_ = field(text::kOverlayXShift, 100, channel.overlay_shift_x / 1000.0, 0.05);
  x_factor_ = field(text::kOverlayXFactor, 101, channel.overlay_factor_x, 0.05);
  y_shift_ = field(text::kOverlayYShift, 102, channel.overlay_shift_y, 10);
  y_factor_ = field(text::kOverlayYFactor, 103, channel.overlay_factor_y, 0.05);
  auto* preview = new QPushButton(T(text::kOverlayPreview), this);
  auto* close = new QPushButton(T(text::kOverlayClose), this);
  preview->setProperty(kControlIdProperty, 104);
  close->setProperty(kControlIdProperty, 105);
  connect(preview, &QPushButton::clicked, this, [this] { Apply(); });
  connect(close, &QPushButton::clicked, this, [this] {
    Apply();
    accept();
  });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(preview);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
}

void OverlayScaleDialog::Apply() {
  // Takes text still being typed. A changed value emits valueChanged and enters Apply again; the
  // outer call then stores the same values once more.
  for (QDoubleSpinBox* box : {x_shift_, x_factor_, y_shift_, y_factor_})
    if (box != nullptr) box->interpretText();
  if (y_factor_ == nullptr) return;  // still being built
  // Minutes on screen, milli-minutes rounded to the nearest in the channel.
  channel_.overlay_shift_x = std::round(x_shift_->value() * 1000.0);
  channel_.overlay_factor_x = x_factor_->value();
  channel_.overlay_shift_y = y_shift_->value();
  channel_.overlay_factor_y = y_factor_->value();
  if (redraw_) redraw_();
}

void OverlayScaleDialog::mousePressEvent(QMouseEvent* event) {
  // Keeps the distance from the frame's corner to the pointer. A press at (510, 320) on a frame at
  // (500, 300) keeps (10, 20); moving to (560, 330) then puts the frame at (550, 310).
  drag_from_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
  QDialog::mousePressEvent(event);
}

void OverlayScaleDialog::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - drag_from_);
  QDialog::mouseMoveEvent(event);
}

}  // namespace corv::ui
