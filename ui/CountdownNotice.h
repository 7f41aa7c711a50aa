#pragma once
// The self-closing notice: the text and an OK button that counts the
// seconds down; when the count reaches zero the notice closes by itself,
// so an unattended instrument is never held up. Dialog key "TimeOut".

#include <QDialog>
#include <functional>
#include <vector>

#include "platform/Host.h"

class QLabel;
class QPushButton;
class QTimer;

namespace corv::ui {

class CountdownNotice : public QDialog {
 public:
  CountdownNotice(const QString& text, int seconds, QWidget* parent = nullptr);

  // Shows the notice without waiting for it: it deletes itself when it
  // closes, after running every `on_closed` handed to it. False when the
  // user may not see the dialog (nothing is shown and nothing runs).
  bool Open();
  // The same text again while the notice is open: the countdown starts over
  // from `seconds` and `on_closed` joins those run at the close.
  void Renew(int seconds, std::function<void()> on_closed);
  void AddClosedHandler(std::function<void()> on_closed);
  int remaining() const { return remaining_; }
  const QString& text() const { return text_; }

 private:
  void Step();
  void ShowRemaining();

  QPushButton* ok_;
  QTimer* timer_;
  QString text_;
  int remaining_;
  std::vector<std::function<void()>> on_closed_;
};

}  // namespace corv::ui
