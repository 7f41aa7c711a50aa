/*
 * Builds a dialog from looked-up texts and ends it by a single route: the OK button, a mouse press
 * and the timer all lead to accept(). The constructor only prepares the timer, which stays idle
 * until ShowAsSplash starts it, so the same box can wait for the user or act as a banner.
 */
#include "ui/AboutBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Version.h"
#include "core/Channel.h"
#include "core/Messages.h"
#include "ui/DialogRegistry.h"
#include "ui/Icons.h"
#include "ui/UiTexts.h"

namespace corv::ui {

namespace {
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
}  // namespace

QString VersionLine() {
  return Q(Message(text::kVersionLine, {std::string_view(kVersion), int64_t{kChannelCount}}));
}

AboutBox::AboutBox(QWidget* parent) : QDialog(parent), splash_timer_(new QTimer(this)) {
  setWindowTitle(Q(LookupString(text::kProgramName)));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(ProgramIcon().pixmap(64, 64));
  auto* texts = new QVBoxLayout;
  auto* name = new QLabel(Q(LookupString(text::kProgramName)), this);
  QFont big = name->font();
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  name->setFont(big);
  auto* blurb = new QLabel(Q(LookupString(text::kAboutBlurb)), this);
  auto* version = new QLabel(VersionLine(), this);
  version->setProperty(kControlIdProperty, 1001);
  auto* built = new QLabel(Q(Message(text::kBuildDate, {std::string_view(__DATE__)})), this);
  built->setProperty(kControlIdProperty, 1002);
  texts->addWidget(name);
  texts->addWidget(blurb);
  texts->addWidget(version);
  texts->addWidget(built);
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addSpacing(12);
  top->addLayout(texts);
  layout->addLayout(top);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setText(Q(LookupString(text::kOk)));
  buttons->button(QDialogButtonBox::Ok)->setProperty(kControlIdProperty, 1);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  splash_timer_->setSingleShot(true);
  connect(splash_timer_, &QTimer::timeout, this, &QDialog::accept);
}

bool AboutBox::ShowAsSplash() {
  // A refused registration returns before WA_DeleteOnClose is set, so the caller still has to
  // dispose of the box. After success the box deletes itself on closing, so it must live on the
  // heap and not be used afterwards.
  if (!RegisterDialog(this, "About")) return false;
  setAttribute(Qt::WA_DeleteOnClose);
  show();
  raise();
  // The timer is a child of the box, so closing early takes the pending timeout with it.
  splash_timer_->start(kSplashMs);
  return true;
}

void AboutBox::mousePressEvent(QMouseEvent* event) {
  // The base class handles the event first, because accept() may put the box up for deletion.
  QDialog::mousePressEvent(event);
  accept();
}

}  // namespace corv::ui
