/*
 * Lets the user edit nine colours and two line thicknesses on a separate copy of the settings.
 * ColorsForDialog fills the copy, the dialog changes it, and ApplyDialogColors writes it back. The
 * retention colour is stored combined by exclusive-or with the graph background, so both functions
 * convert it.
 */
#include "ui/ColorsDialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/Messages.h"
#include "ui/DialogRegistry.h"
#include "ui/UiTexts.h"

namespace corv::ui {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The order is a contract: the same index selects the colour in DisplayColors, the swatch and the
// label text.
std::array<Rgb*, 9> Fields(OverallSettings& o) {
  return {&o.background_color, &o.label_color,     &o.graph_color,
          &o.zero_line_color,  &o.base_line_color, &o.chrom_line_color,
          &o.peak_color,       &o.overlay_color,   &o.retention_color};
}

// Both must match the positions in Fields; moving an entry there means changing them too.
constexpr size_t kRetention = 8;
constexpr size_t kGraph = 2;

}  // namespace

// Applying it twice with the same colour gives back the first value, so one function serves both
// directions.
Rgb XorRgb(Rgb a, Rgb b) {
  return {static_cast<uint8_t>(a.red ^ b.red), static_cast<uint8_t>(a.green ^ b.green),
          static_cast<uint8_t>(a.blue ^ b.blue)};
}

DisplayColors ColorsForDialog(const OverallSettings& overall) {
  DisplayColors d;
  // Fields needs a settings object it may modify, so its pointers lead into this local copy.
  OverallSettings copy = overall;
  const auto fields = Fields(copy);
  for (size_t i = 0; i < fields.size(); ++i) d.colors[i] = *fields[i];
  // A stored red of 55 on a graph red of 255 shows as 200; ApplyDialogColors turns 200 back into
  // 55.
  d.colors[kRetention] = XorRgb(overall.retention_color, overall.graph_color);
  d.chrom_thickness = overall.chrom_thickness;
  d.overlay_thickness = overall.overlay_thickness;
  return d;
}

void ApplyDialogColors(OverallSettings& overall, const DisplayColors& colors) {
  const auto fields = Fields(overall);
  for (size_t i = 0; i < fields.size(); ++i) *fields[i] = colors.colors[i];
  // Must follow the loop, which has just put the visible colour into this field. Using the newly
  // chosen graph colour keeps the retention colour looking as picked even when the background
  // changed.
  overall.retention_color = XorRgb(colors.colors[kRetention], colors.colors[kGraph]);
  overall.chrom_thickness = colors.chrom_thickness;
  overall.overlay_thickness = colors.overlay_thickness;
}

ColorsDialog::ColorsDialog(const DisplayColors& colors, QWidget* parent)
    : QDialog(parent), colors_(colors), chrom_(new QSpinBox(this)), overlay_(new QSpinBox(this)) {
  setWindowTitle(Q(LookupString(text::kColorsTitle)));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  for (int i = 0; i < 9; ++i) {
    grid->addWidget(new QLabel(Q(LookupString(text::kColorNames + i)), this), i, 0);
    auto* swatch = new QPushButton(this);
    swatch->setProperty(kControlIdProperty, 1000 + i);
    swatch->setMinimumWidth(80);
    swatches_[static_cast<size_t>(i)] = swatch;
    grid->addWidget(swatch, i, 1);
    connect(swatch, &QPushButton::clicked, this, [this, i] { Choose(i); });
    ShowSwatch(i);
  }
  // The range is set before the value; a stored thickness outside 1 to 20 is clamped, and OK then
  // returns the clamped number.
  chrom_->setRange(1, 20);
  overlay_->setRange(1, 20);
  chrom_->setValue(colors_.chrom_thickness);
  overlay_->setValue(colors_.overlay_thickness);
  chrom_->setProperty(kControlIdProperty, 1010);
  overlay_->setProperty(kControlIdProperty, 1011);
  grid->addWidget(new QLabel(Q(LookupString(text::kLineThickness)), this), 9, 0);
  grid->addWidget(chrom_, 9, 1);
  grid->addWidget(new QLabel(Q(LookupString(text::kOverlayThickness)), this), 10, 0);
  grid->addWidget(overlay_, 10, 1);
  layout->addLayout(grid);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(Q(LookupString(text::kOk)));
  buttons->button(QDialogButtonBox::Cancel)->setText(Q(LookupString(text::kCancel)));
  layout->addWidget(buttons);
  // Thicknesses are taken over only on OK, whereas Choose changes the colours at once. After
  // Cancel the copy may therefore hold new colours, and the caller has to go by the result of
  // Edit.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    colors_.chrom_thickness = chrom_->value();
    colors_.overlay_thickness = overlay_->value();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ColorsDialog::ShowSwatch(int index) {
  const Rgb c = colors_.colors[static_cast<size_t>(index)];
  swatches_[static_cast<size_t>(index)]->setStyleSheet(
      QString("background-color: rgb(%1,%2,%3);").arg(c.red).arg(c.green).arg(c.blue));
}

void ColorsDialog::Choose(int index) {
  Rgb& c = colors_.colors[static_cast<size_t>(index)];
  const QColor chosen = QColorDialog::getColor(QColor(c.red, c.green, c.blue), this);
  // An invalid colour means the picker was cancelled; the old one stays.
  if (!chosen.isValid()) return;
  c = {static_cast<uint8_t>(chosen.red()), static_cast<uint8_t>(chosen.green()),
       static_cast<uint8_t>(chosen.blue())};
  ShowSwatch(index);
}

bool ColorsDialog::Edit() {
  return ExecDialog(this, "Colors") == QDialog::Accepted;
}

}  // namespace corv::ui
