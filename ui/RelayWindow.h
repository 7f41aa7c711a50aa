#pragma once
// The relay/pump window (modeless, " Relays/pump  "): eight buttons A..H,
// black with a white letter while the relay is on, white with a black letter
// while off (swapped while pressed), each with the relay's name; the pump
// speed in ml/min with its scroll bar; Start and Stop of pumps 1 and 2. Its
// place is kept in [Windows] Relays.

#include <QAbstractButton>
#include <QDialog>
#include <array>

#include "method/WindowPlace.h"

class QLabel;
class QLineEdit;
class QScrollBar;

namespace corv {
class Station;
}

namespace corv::ui {

class RelayButton : public QAbstractButton {
 public:
  RelayButton(int relay, QWidget* parent);
  void SetOn(bool on);
  bool on() const { return on_; }
  QSize sizeHint() const override { return {32, 26}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int relay_;
  bool on_ = false;
};

// The pump speed a typed or scrolled value gives: taken only within
// 0.01..99.99, else the old speed stays.
double AcceptPumpSpeed(double old_speed, double value);

class RelayWindow : public QDialog {
 public:
  RelayWindow(Station& station, QWidget* main_window);
  ~RelayWindow() override;
  // Buttons and names again from the relay flags and channel 1's descriptions.
  void Refresh();

  std::array<RelayButton*, 8> buttons{};
  std::array<QLabel*, 8> names{};
  QLineEdit* speed;
  QScrollBar* speed_bar;

 public:
  // Escape closes the window as its close box does, keeping its place.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Place(QWidget* main_window);
  void SavePlace();
  void SetSpeed(double value);
  void ShowSpeed();

  Station& station_;
};

}  // namespace corv::ui
