#pragma once
// One channel's details (key "Details"): description, run length, display
// limits, timebase, remote start, baseline and overlay channels, retention
// references, what the program controls, the pump port, detector options and
// the door to its datalogger settings. A change of remote start, pump port
// or "Acquire from previous channel" initialises the hardware again on OK
// (when [Ostrand] AutoInit is on).

#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace corv {
class Station;
}

namespace corv::ui {

class ChannelDetailsDialog : public QDialog {
 public:
  ChannelDetailsDialog(Station& station, int channel, QWidget* parent = nullptr);
  bool Edit();
  // OK: stores the fields in the order of the dialog, then re-initialises
  // when a hardware setting changed.
  void Store();

  QLineEdit* description;
  QLineEdit* end_time;
  QLineEdit* max;
  QLineEdit* min;
  std::array<QRadioButton*, 4> timebase{};
  QCheckBox* remote_start;
  QCheckBox* baseline;
  QLineEdit* baseline_channel;
  QCheckBox* overlay;
  QLineEdit* overlay_channel;
  QLineEdit* relative_start;
  QLineEdit* unretained;
  std::array<QRadioButton*, 3> control_by{};
  QLineEdit* pump_port;
  QCheckBox* absorbance;
  QLineEdit* norm_area;
  QCheckBox* reverse_polarity;
  QCheckBox* acquire_from_previous;
  QPushButton* datalogger;

 private:
  void ShowDataloggerLabel();

  Station& station_;
  int channel_;
  char point_;
};

// The details dialog for channel 0..5; true when confirmed. The caller
// redraws the channel.
bool EditChannelDetails(QWidget* parent, Station& station, int channel);

}  // namespace corv::ui
