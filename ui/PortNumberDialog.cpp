/*
 * Asks for a port number and reports it together with the way the dialog ended. Ask presets the
 * reply, runs the dialog through ExecDialog and returns what Finish or reject has put into the
 * reply meanwhile. The three buttons differ only in the answer they hand to Finish; the number is
 * read from the field in every case.
 */
#include "ui/PortNumberDialog.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Messages.h"
#include "ui/DialogRegistry.h"
#include "ui/UiTexts.h"

namespace corv::ui {

namespace {
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

QPushButton* Button(QWidget* parent, int text_number, int id) {
  auto* b = new QPushButton(Q(LookupString(text_number)), parent);
  b->setObjectName(QString("button%1").arg(id));
  b->setProperty(kControlIdProperty, id);
  // A focused auto-default button would take the Enter key. With this off, Enter stays with the
  // button that is made the default below.
  b->setAutoDefault(false);
  return b;
}
}  // namespace

PortNumberDialog::PortNumberDialog(QWidget* parent)
    : QDialog(parent), number_(new QLineEdit(this)) {
  setWindowTitle(Q(LookupString(text::kProgramName)));
  auto* layout = new QVBoxLayout(this);
  auto* message = new QLabel(Q(LookupString(text::kNoPortNumber)), this);
  message->setProperty(kControlIdProperty, 1000);
  layout->addWidget(message);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(Q(LookupString(text::kPortNumberLabel)), this));
  // Keeps signs, letters and numbers above 99999 out while typing, but the field can still be left
  // empty.
  number_->setValidator(new QIntValidator(0, 99999, number_));
  number_->setProperty(kControlIdProperty, 1001);
  number_->setObjectName("portNumber");
  row->addWidget(number_);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  QPushButton* proceed = Button(this, text::kPortContinue, 1);
  QPushButton* later = Button(this, text::kPortLater, 1002);
  QPushButton* never = Button(this, text::kPortNeverAsk, 1003);
  proceed->setDefault(true);
  buttons->addWidget(proceed);
  buttons->addWidget(later);
  buttons->addWidget(never);
  layout->addLayout(buttons);
  connect(proceed, &QPushButton::clicked, this, [this] { Finish(PortAnswer::Continue); });
  connect(later, &QPushButton::clicked, this, [this] { Finish(PortAnswer::Later); });
  connect(never, &QPushButton::clicked, this, [this] { Finish(PortAnswer::NeverAsk); });
}

void PortNumberDialog::Finish(PortAnswer answer) {
  reply_.answer = answer;
  // An empty field gives 0, because toInt returns 0 for text that is not a number.
  reply_.number = number_->text().toInt();
  // All three buttons end as accepted, so the caller has to look at the answer and not at the
  // dialog result. The base class is named because only reject is overridden here.
  QDialog::accept();
}

// Escape (and the close box) keep the number but do not save it.
void PortNumberDialog::reject() {
  reply_.answer = PortAnswer::Escape;
  reply_.number = number_->text().toInt();
  QDialog::reject();
}

PortNumberReply PortNumberDialog::Ask() {
  // A dialog the user may not open changes nothing, like "later".
  reply_ = {PortAnswer::Later, 0};
  ExecDialog(this, "PortNumber");
  return reply_;
}

}  // namespace corv::ui
