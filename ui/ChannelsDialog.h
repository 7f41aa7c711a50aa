#pragma once
// The six channels side by side (key "Channels"): each row's label, its
// "Active", "Display" and "Integrate" switches and the doors to the
// channel's own dialogs. With Ctrl held the same rows come as a property
// sheet with one page per channel. OK keeps at least channel 1 displayed and
// initialises the hardware again when an "Active" switch changed.

#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

namespace corv {
class Station;
}

namespace corv::ui {

class ChannelsDialog : public QDialog {
 public:
  // The buttons of a row, in their order.
  enum Door { kDetails, kTemperature, kEvents, kIntegration, kComponents, kPostrun, kDoorCount };

  ChannelsDialog(Station& station, bool property_sheet, QWidget* parent = nullptr);
  bool Edit();
  void Store();

  struct Row {
    QLabel* label = nullptr;
    QCheckBox* active = nullptr;
    QCheckBox* display = nullptr;
    QCheckBox* integrate = nullptr;
    std::array<QPushButton*, kDoorCount> doors{};
  };
  std::array<Row, 6> rows;

 private:
  QWidget* MakeRow(QWidget* parent, int channel, bool with_label);
  void ShowLabel(int channel);
  void Open(int channel, int door);

  Station& station_;
};

// The Channels dialog; true when confirmed (the caller lays the view out again).
bool ShowChannelsDialog(QWidget* parent, Station& station, bool property_sheet);

}  // namespace corv::ui
