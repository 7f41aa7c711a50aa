#pragma once
// The colours dialog (command 1203, key "Colors"): the nine display colours
// and the two printed line thicknesses. The retention-window colour is kept
// combined by exclusive-or with the graph colour, because the windows are
// drawn in exclusive-or mode over the graph: on screen they then show the
// colour the user chose. The dialog offers the chosen colour.

#include <QDialog>
#include <array>

#include "method/OverallSettings.h"

class QPushButton;
class QSpinBox;

namespace corv::ui {

struct DisplayColors {
  // Background, labels, graph, zero line, baseline, chromatogram, peaks,
  // overlays, retention windows (as the user sees it).
  std::array<Rgb, 9> colors{};
  int chrom_thickness = 1;
  int overlay_thickness = 1;
};

Rgb XorRgb(Rgb a, Rgb b);
DisplayColors ColorsForDialog(const OverallSettings& overall);
void ApplyDialogColors(OverallSettings& overall, const DisplayColors& colors);

class ColorsDialog : public QDialog {
 public:
  ColorsDialog(const DisplayColors& colors, QWidget* parent = nullptr);
  const DisplayColors& colors() const { return colors_; }
  // Exec with registration; true when confirmed.
  bool Edit();

 private:
  void Choose(int index);
  void ShowSwatch(int index);

  DisplayColors colors_;
  std::array<QPushButton*, 9> swatches_{};
  QSpinBox* chrom_;
  QSpinBox* overlay_;
};

}  // namespace corv::ui
