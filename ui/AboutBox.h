#pragma once
// The About box: the program's version line and build date. At start-up it
// is a banner that also closes by itself after three seconds. It closes on
// OK, on any command and on a click. Dialog key "About".

#include <QDialog>

class QTimer;

namespace corv::ui {

class AboutBox : public QDialog {
 public:
  static constexpr int kSplashMs = 3000;

  explicit AboutBox(QWidget* parent = nullptr);

  // Shows the box without waiting; it closes itself after three seconds.
  // False when the dialog may not open.
  bool ShowAsSplash();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QTimer* splash_timer_;
};

// The version line: "%s (%d channel)" with the version and 6.
QString VersionLine();

}  // namespace corv::ui
