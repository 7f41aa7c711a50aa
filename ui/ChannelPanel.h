#pragma once
// A plain panel for one displayed channel: its number, its state and its
// trace, in the method's display colours. It stands in the main window's
// centre until the chromatogram view takes its place.

#include <QWidget>

namespace corv {
class Station;
}

namespace corv::ui {

class ChannelPanel : public QWidget {
 public:
  ChannelPanel(Station& station, int channel, QWidget* parent = nullptr);
  int channel() const { return channel_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Station& station_;
  int channel_;
};

}  // namespace corv::ui
