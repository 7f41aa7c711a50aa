#pragma once
// The method-wide settings (key "Overall", "Overall controls"): labels,
// board, port and sample rate, gradient limits, graph labels, the display
// period, files and the main window's title. A change of board, port or
// sample rate initialises the hardware again on OK (with [Ostrand]
// AutoInit); so does an Arduino board found by the port search.

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace corv {
class Station;
}

namespace corv::ui {

class OverallDialog : public QDialog {
 public:
  OverallDialog(Station& station, QWidget* parent = nullptr);
  bool Edit();
  void Store();

  QLineEdit* unknown_label;
  QCheckBox* retention_windows;
  QComboBox* board;
  QLineEdit* port;
  QComboBox* rate;
  std::array<QCheckBox*, 5> label_by{};
  QLineEdit* gradient_min;
  QLineEdit* gradient_max;
  QLineEdit* scale_x;
  QLineEdit* precision_x;
  QLineEdit* scale_y;
  QLineEdit* precision_y;
  QLineEdit* display_start;
  QLineEdit* display_end;
  QCheckBox* label_vertical;
  QCheckBox* overwrite_protect;
  QLineEdit* mdl_limit;
  QLineEdit* mdl_name;
  QLineEdit* data_path;
  QCheckBox* reset_relays;
  QCheckBox* hardware_loopback;
  QCheckBox* software_loopback;
  QCheckBox* drag_zero;
  QPushButton* pump_calibration;
  QCheckBox* both_formats;
  QLineEdit* autosave;
  QCheckBox* thumbnails;
  QCheckBox* zoom_rectangle;
  QLineEdit* window_title;
  QPushButton* email;

 private:
  void SearchArduino();
  double GradientScale();

  Station& station_;
  char point_;
  double autosave_shown_ = 0;
  int board_shown_ = 0;
};

// The overall dialog; true when confirmed (the caller redraws every channel).
bool ShowOverallDialog(QWidget* parent, Station& station);

}  // namespace corv::ui
