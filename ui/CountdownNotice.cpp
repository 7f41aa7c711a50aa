/*
 * A one-second timer drives the countdown: each tick lowers the number on the OK button, and
 * running out closes the notice as rejected, while the button closes it as accepted. Both ways end
 * in the finished handler, which runs the collected callbacks and then schedules deletion, so a
 * caller must not use its pointer after that.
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
      text_(text),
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

void CountdownNotice::Step() {
  // Started with 2, the first tick shows 1 and the second closes the notice; 0 is never displayed.
  if (--remaining_ > 0) {
    ShowRemaining();
    return;
  }
  timer_->stop();
  done(QDialog::Rejected);
}

bool CountdownNotice::Open() {
  // On refusal the finished handler is not connected yet, so the notice does not delete itself.
  if (!RegisterDialog(this, "TimeOut")) return false;
  setModal(false);
  connect(this, &QDialog::finished, this, [this] {
    timer_->stop();
    // Handlers may open notices of their own: run a copy.
    const auto handlers = std::move(on_closed_);
    // A moved-from vector has unspecified contents; clearing makes it surely empty.
    on_closed_.clear();
    for (const auto& handler : handlers)
      if (handler) handler();
    deleteLater();
  });
  timer_->start(1000);
  show();
  raise();
  return true;
}

void CountdownNotice::Renew(int seconds, std::function<void()> on_closed) {
  remaining_ = std::max(seconds, 1);
  ShowRemaining();
  AddClosedHandler(std::move(on_closed));
  raise();
}

void CountdownNotice::AddClosedHandler(std::function<void()> on_closed) {
  if (on_closed) on_closed_.push_back(std::move(on_closed));
}

}  // namespace corv::ui
