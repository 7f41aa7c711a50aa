/*
 * Runs a modal notice and turns its ending into an Answer. Run starts a one-second timer and
 * enters the event loop; the ticks go to Step, which rewrites the button text until the count is
 * used up. timed_out_ carries the outcome, because Escape and the timeout both end exec with
 * Rejected.
 */
#include "ui/CountdownNotice.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Messages.h"
#include "ui/DialogRegistry.h"
#include "ui/UiTexts.h"

namespace corv::ui {

CountdownNotice::CountdownNotice(const QString& text, int seconds, QWidget* parent)
    : QDialog(parent),
      ok_(new QPushButton(this)),
      timer_(new QTimer(this)),
      remaining_(std::max(seconds, 1)) {
  setWindowTitle(QString::fromStdString(LookupString(text::kProgramName)));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(text, this);
  label->setWordWrap(true);
  label->setProperty(kControlIdProperty, 1000);
  ok_->setProperty(kControlIdProperty, 1);
  layout->addWidget(label);
  layout->addWidget(ok_, 0, Qt::AlignHCenter);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(timer_, &QTimer::timeout, this, [this] { Step(); });
  ShowRemaining();
}

void CountdownNotice::ShowRemaining() {
  ok_->setText(QString::fromStdString(Message(text::kCountdownOk, {int64_t{remaining_}})));
}

// A start of 3 shows 3, 2, 1 and closes on the third tick; zero or less was raised to 1 and closes
// on the first.
void CountdownNotice::Step() {
  if (--remaining_ > 0) {
    ShowRemaining();
    return;
  }
  timed_out_ = true;
  timer_->stop();
  done(QDialog::Rejected);
}

Answer CountdownNotice::Run() {
  // A refused registration counts as Ok, so the caller goes on without a notice.
  if (!RegisterDialog(this, "TimeOut")) return Answer::Ok;
  timer_->start(1000);
  const int result = exec();
  timer_->stop();
  if (timed_out_) return Answer::TimedOut;
  (void)result;  // OK and Escape both give up waiting
  return Answer::Ok;
}

}  // namespace corv::ui
