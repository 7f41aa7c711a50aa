#pragma once
// The self-closing notice: the text and an OK button that counts the
// seconds down; when the count reaches zero the notice closes by itself,
// so an unattended instrument is never held up. Dialog key "TimeOut".

#include <QDialog>

#include "platform/Host.h"

class QLabel;
class QPushButton;
class QTimer;

namespace corv::ui {

class CountdownNotice : public QDialog {
 public:
  CountdownNotice(const QString& text, int seconds, QWidget* parent = nullptr);

  // Shows the notice modally: Ok when the user pressed OK, TimedOut when
  // the countdown ran out.
  Answer Run();
  int remaining() const { return remaining_; }

 private:
  void Step();
  void ShowRemaining();

  QPushButton* ok_;
  QTimer* timer_;
  int remaining_;
  bool timed_out_ = false;
};

}  // namespace corv::ui
