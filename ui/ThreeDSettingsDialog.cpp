/*
 * Lets the user edit the 3D settings on copies and hands them back on request. The constructor
 * fills the widgets from the settings and the y range, Accept checks the typed numbers and keeps
 * them in members, and Store writes the result out. Radio buttons and check boxes are read
 * directly in Store, whereas the limits and the autosave count come from what Accept last parsed.
 * Limits are volts outside the dialog and millivolts inside it.
 */
#include "ui/ThreeDSettingsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/DialogRegistry.h"
#include "ui/RecordDialogParts.h"
#include "ui/ThreeDRenderer.h"
#include "ui/ThreeDTexts.h"
#include "ui/ValueFields.h"

namespace corv::ui {

namespace {

using parts::Q;
using parts::T;
namespace tt = threed_text;

// Builds a titled box of N exclusive radio buttons and leaves them in `out`; N follows from the
// list of texts. A button's position is the number stored in the settings, so reordering the texts
// changes the meaning of saved values. Object names are `name` plus the position, such as
// projection0.
template <size_t N>
QGroupBox* Choices(QWidget* parent, int title, const int (&texts)[N], const char* name, int chosen,
                   std::array<QRadioButton*, N>& out) {
  auto* box = new QGroupBox(T(title), parent);
  auto* layout = new QVBoxLayout(box);
  auto* group = new QButtonGroup(box);
  for (size_t i = 0; i < N; ++i) {
    out[i] = new QRadioButton(T(texts[i]), box);
    out[i]->setObjectName(QString("%1%2").arg(name).arg(i));
    group->addButton(out[i], static_cast<int>(i));
    layout->addWidget(out[i]);
  }
  // A stored number outside the list is pulled to the nearest choice: with three texts, 7 selects
  // the last and -1 the first. One button is therefore checked from the start.
  out[static_cast<size_t>(std::clamp(chosen, 0, static_cast<int>(N) - 1))]->setChecked(true);
  return box;
}

QCheckBox* Check(QWidget* parent, int text, const char* name, bool on) {
  auto* box = new QCheckBox(T(text), parent);
  box->setObjectName(name);
  box->setChecked(on);
  return box;
}

// The counterpart of Choices: returns the position of the checked button, or 0 if none is checked.
template <size_t N>
int Chosen(const std::array<QRadioButton*, N>& buttons) {
  for (size_t i = 0; i < N; ++i)
    if (buttons[i]->isChecked()) return static_cast<int>(i);
  return 0;
}

}  // namespace

// The members start with the incoming values, so Store has limits, a count and a colour to return
// even before Accept has run.
ThreeDSettingsDialog::ThreeDSettingsDialog(const ThreeDSettings& s, const view::AxisRanges& ranges,
                                           QWidget* parent)
    : QDialog(parent),
      background_(BackColour(s.back_color)),
      max_mv_(ranges.y_hi * 1000.0),
      min_mv_(ranges.y_lo * 1000.0),
      autosave_count_(s.autosave) {
  // Comes before the first text of this dialog is looked up by its number.
  tt::RegisterThreeDTexts();
  setObjectName("ThreeDSettings");
  setWindowTitle(T(tt::kSettingsTitle));
  // Accept asks for the decimal point in the same way, so the limits are read back by the
  // convention they were written in.
  const char point = DialogDecimalPoint();
  auto* grid = new QGridLayout(this);

  // The order fixes the stored projection type: 0 is orthographic, 1 is perspective.
  grid->addWidget(Choices(this, tt::kProjection, {tt::kOrthographic, tt::kPerspective},
                          "projection", s.projection_type, projection_),
                  0, 0);
  auto* limits = new QGroupBox(T(tt::kLimits), this);
  auto* limit_grid = new QGridLayout(limits);
  max_ = parts::Field(limits, "max", 1001);
  min_ = parts::Field(limits, "min", 1002);
  max_->setText(Q(FieldText(ranges.y_hi * 1000.0, 3, point)));
  min_->setText(Q(FieldText(ranges.y_lo * 1000.0, 3, point)));
  limit_grid->addWidget(new QLabel(T(tt::kMax), limits), 0, 0);
  limit_grid->addWidget(max_, 0, 1);
  limit_grid->addWidget(new QLabel(T(tt::kMillivolts), limits), 0, 2);
  limit_grid->addWidget(new QLabel(T(tt::kMin), limits), 1, 0);
  limit_grid->addWidget(min_, 1, 1);
  limit_grid->addWidget(new QLabel(T(tt::kMillivolts), limits), 1, 2);
  grid->addWidget(limits, 0, 1);

  auto* flags = new QVBoxLayout;
  summary_ = Check(this, tt::kShowSummary, "summary", s.summary != 0);
  areas_ = Check(this, tt::kShowAreas, "areas", s.areas != 0);
  hardware_ = Check(this, tt::kHardware, "hardware", s.hardware != 0);
  flags->addWidget(summary_);
  flags->addWidget(areas_);
  flags->addWidget(hardware_);
  auto* autosave = new QHBoxLayout;
  autosave_ = parts::Field(this, "autosave", 1003, 6);
  autosave_->setText(QString::number(s.autosave));
  autosave_->setMaximumWidth(autosave_->fontMetrics().horizontalAdvance("0000000"));
  autosave->addWidget(new QLabel(T(tt::kAutosaveEvery), this));
  autosave->addWidget(autosave_);
  autosave->addWidget(new QLabel(T(tt::kFiles), this));
  autosave->addStretch();
  flags->addLayout(autosave);
  grid->addLayout(flags, 1, 0, 1, 2);

  // Stored as 0 for lines, 1 for contours and 2 for contours with the grid.
  grid->addWidget(Choices(this, tt::kDisplayType, {tt::kLines, tt::kContours, tt::kContoursGrid},
                          "display", s.display_type, display_),
                  2, 0);
  grid->addWidget(Choices(this, tt::kDescriptive, {tt::kDescription, tt::kFilename, tt::kNone},
                          "description", s.description, description_),
                  2, 1);
  QPushButton* colour = parts::Button(this, tt::kBackground, 1004);
  colour->setObjectName("background");
  connect(colour, &QPushButton::clicked, this, [this] { ChooseBackground(); });
  grid->addWidget(colour, 3, 0);
  grid->addWidget(parts::OkCancel(this, [this] { Accept(); }), 4, 0, 1, 2);
}

// Changes the dialog's own copy; the settings receive the colour in Store. Without an ask_colour
// replacement the standard dialog is shown, whose invalid colour on cancelling becomes nullopt and
// leaves background_ as it was.
void ThreeDSettingsDialog::ChooseBackground() {
  const std::optional<QColor> chosen =
      ask_colour ? ask_colour(background_) : [this]() -> std::optional<QColor> {
    const QColor c = QColorDialog::getColor(background_, this);
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
  }();
  if (chosen) background_ = *chosen;
}

// Stops at the first field that cannot be read, selects its text for retyping and keeps the dialog
// open. The maximum is taken over before the minimum is read, so max_mv_ may already be new when
// the minimum is refused.
void ThreeDSettingsDialog::Accept() {
  const char point = DialogDecimalPoint();
  for (QLineEdit* field : {max_, min_}) {
    double v = 0;
    if (!ReadField(field->text().toStdString(), point, v)) {
      field->setFocus();
      field->selectAll();
      return;
    }
    (field == max_ ? max_mv_ : min_mv_) = v;
  }
  int32_t n = 0;
  // Zero is accepted, a negative count is not. ReadField must run first, as it fills n.
  if (!ReadField(autosave_->text().toStdString(), point, n) || n < 0) {
    autosave_->setFocus();
    autosave_->selectAll();
    return;
  }
  autosave_count_ = n;
  // QDialog's own accept, which closes the dialog with the accepted result; reached once all three
  // numbers have been read.
  accept();
}

void ThreeDSettingsDialog::Store(ThreeDSettings& s, view::AxisRanges& ranges) const {
  s.projection_type = Chosen(projection_);
  s.display_type = Chosen(display_);
  s.description = Chosen(description_);
  s.summary = summary_->isChecked() ? 1 : 0;
  s.areas = areas_->isChecked() ? 1 : 0;
  s.hardware = hardware_->isChecked() ? 1 : 0;
  s.autosave = autosave_count_;
  s.back_color = BackColourValue(background_);
  // Back from millivolts to volts, 50 becoming 0.05. The settings get the same two numbers as the
  // view's range, so the two agree afterwards.
  ranges.y_hi = max_mv_ / 1000.0;
  ranges.y_lo = min_mv_ / 1000.0;
  s.max_y = ranges.y_hi;
  s.min_y = ranges.y_lo;
}

}  // namespace corv::ui
