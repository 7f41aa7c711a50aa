#include "ui/ProgressNotice.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

#include "ui/DialogRegistry.h"

namespace corv::ui {

ProgressNotice::ProgressNotice(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), label_(new QLabel(this)) {
  setObjectName("Notify");
  // Without a caption the window needs an edge to stand out from the one below.
  setStyleSheet("QDialog#Notify { border: 1px solid palette(shadow); }");
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(label_);
  label_->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
  RegisterDialog(this, "Notify");
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

ProgressNotice::~ProgressNotice() {
  if (QWidget::mouseGrabber() == this) releaseMouse();
  QApplication::restoreOverrideCursor();
}

void ProgressNotice::SetText(const QString& text) {
  label_->setText(text);
  adjustSize();
  if (parentWidget() != nullptr) move(parentWidget()->geometry().center() - rect().center());
  if (!isVisible()) {
    show();
    grabMouse();
  }
  raise();
  // The work that follows holds the one thread: paint the text now.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString ProgressNotice::text() const {
  return label_->text();
}

}  // namespace corv::ui
