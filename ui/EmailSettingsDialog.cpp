#include "ui/EmailSettingsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Messages.h"
#include "core/NumberText.h"
#include "delivery/EmailSession.h"
#include "delivery/EmailSettings.h"
#include "delivery/EmailTexts.h"
#include "station/Station.h"
#include "ui/DialogRegistry.h"
#include "ui/RecordDialogParts.h"
#include "ui/WaitCursor.h"

namespace corv::ui {

namespace {

using namespace email_text;

// Each text of the account holds at most 254 characters.
constexpr int kTextLimit = 254;

QString T(int number) {
  return QString::fromStdString(LookupString(number));
}

QLineEdit* Field(QWidget* parent, const char* name, int id, const std::string& value) {
  auto* f = new QLineEdit(QString::fromStdString(value), parent);
  f->setObjectName(name);
  f->setProperty(kControlIdProperty, id);
  f->setMaxLength(kTextLimit);
  return f;
}

std::string S(const QLineEdit* field) {
  return field->text().toStdString();
}

}  // namespace

EmailSettingsDialog::EmailSettingsDialog(Station& station, QWidget* parent)
    : QDialog(parent), station_(station) {
  RegisterEmailTexts();
  setWindowTitle(T(kDialogTitle));
  const OverallSettings& o = station.method().overall;
  server = Field(this, "server", 1000, o.email_server.str());
  port = Field(this, "port", 1001, std::to_string(o.email_port));
  security = new QComboBox(this);
  security->setObjectName("security");
  security->setProperty(kControlIdProperty, 1002);
  // The choice's position is the setting's value.
  security->addItems({T(kSecurityNone), T(kSecuritySsl), T(kSecurityTls)});
  security->setCurrentIndex(o.email_security >= 0 && o.email_security <= 2 ? o.email_security : 0);
  username = Field(this, "username", 1003, o.email_username.str());
  password = Field(this, "password", 1004, o.email_password.str());
  password->setEchoMode(QLineEdit::Password);
  sender = Field(this, "sender", 1005, o.email_sender.str());
  send_to = Field(this, "sendTo", 1006, o.email_send_to.str());
  server->setMinimumWidth(server->fontMetrics().averageCharWidth() * 40);
  port->setMaximumWidth(port->fontMetrics().averageCharWidth() * 10);

  auto* grid = new QGridLayout;
  const std::pair<int, QWidget*> rows[] = {{kServerLabel, server},     {kPortLabel, port},
                                           {kSecurityLabel, security}, {kUsernameLabel, username},
                                           {kPasswordLabel, password}, {kSenderLabel, sender},
                                           {kSendToLabel, send_to}};
  int row = 0;
  for (const auto& [label, field] : rows) {
    auto* text = new QLabel(T(label), this);
    text->setBuddy(field);
    grid->addWidget(text, row, 0);
    grid->addWidget(field, row++, 1, Qt::AlignLeft);
  }
  grid->setColumnStretch(1, 1);
  for (QWidget* wide : {static_cast<QWidget*>(server), static_cast<QWidget*>(username),
                        static_cast<QWidget*>(password), static_cast<QWidget*>(sender),
                        static_cast<QWidget*>(send_to)})
    wide->setMinimumWidth(server->minimumWidth());

  send_test = new QPushButton(T(kSendTest), this);
  send_test->setObjectName("sendTest");
  send_test->setProperty(kControlIdProperty, 1007);
  send_test->setAutoDefault(false);
  QDialogButtonBox* box = parts::OkCancel(this, [this] {
    Store();
    accept();
  });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(send_test);
  buttons->addStretch(1);
  buttons->addWidget(box);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  connect(send_test, &QPushButton::clicked, this, [this] { SendTest(); });
}

void EmailSettingsDialog::Store() {
  OverallSettings& o = station_.method().overall;
  o.email_server = S(server);
  int64_t number = 0;
  size_t pos = 0;
  const std::string port_text = S(port);
  if (ScanInt(port_text, pos, number) && pos == port_text.size() && number >= 0 && number <= 65535)
    o.email_port = static_cast<int32_t>(number);
  o.email_security = security->currentIndex();
  o.email_username = S(username);
  o.email_password = S(password);
  o.email_sender = S(sender);
  o.email_send_to = S(send_to);
}

void EmailSettingsDialog::SendTest() {
  Store();
  bool sent = false;
  {
    const WaitCursor wait;
    sent = SendTestEmail(station_.email(),
                         MailSettingsOf(station_.method().overall, &station_.settings()));
  }
  const QString text =
      sent ? T(kSentSuccessfully)
           : QString::fromStdString(Message(msg::kEmailFailed, {station_.email().last_error()}));
  if (report) {
    report(text);
    return;
  }
  QMessageBox::information(this, T(msg::kProgramName), text);
}

bool ShowEmailSettings(QWidget* parent, Station& station) {
  EmailSettingsDialog dialog(station, parent);
  return ExecDialog(&dialog, "Email") == QDialog::Accepted;
}

}  // namespace corv::ui
