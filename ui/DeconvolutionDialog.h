#pragma once
// The modeless "Deconvolution" window: the first two peaks of channel 1
// modelled as two Gaussian peaks, moved by hand or by the search, with the
// parts of the model spread over channels 2 to 6 (2 and 3 the peaks, 4
// their sum, 5 the residual, 6 the reconstruction). One window at a time;
// the model outlives it, and closing it leaves the channels as they are.

#include <QDialog>
#include <array>

#include "tools/Deconvolution.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace corv {
class Station;
}

namespace corv::ui {

class DeconvolutionDialog : public QDialog {
 public:
  // The window's buttons: per peak k (0, 1) kLeft + 6k .. kThicker + 6k,
  // then the model's steps.
  enum ButtonId : int {
    kLeft = 1000,
    kRight,
    kDown,
    kUp,
    kThinner,
    kThicker,
    kCreate = 1012,
    kCombine,
    kRemainingBaseline,
    kFindOptimum,
    kRecreate,
    kReduce,
    kIncrease,
  };

  DeconvolutionDialog(Station& station, GaussianModel& kept, QWidget* parent = nullptr);

  // Carries out the button's step, shows the model and redraws the view.
  void Press(int id);
  QPushButton* button(int id) const;

  struct PeakFields {
    QLineEdit* time;
    QLineEdit* height;
    QLineEdit* sd;
  };
  std::array<PeakFields, 2> peaks{};
  QLineEdit* width_change;
  QLabel* deviation;
  QLabel* counters;

 private:
  void Run(int id);
  void ShowModel();

  Station& station_;
  GaussianModel& kept_;
  Deconvolution tool_;
};

// The model the window starts from: where the last window left it, for as
// long as the program runs.
GaussianModel& KeptGaussianModel();

// Opens the window, or brings the open one forward.
void OpenDeconvolution(QWidget* owner, Station& station);

// The window while it is open, else null.
DeconvolutionDialog* OpenDeconvolutionWindow();

}  // namespace corv::ui
