#include "ui/FtpDialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QMessageBox>
#include <QVBoxLayout>

#include "core/Channel.h"
#include "delivery/FtpDelivery.h"
#include "delivery/FtpProbe.h"
#include "platform/Host.h"
#include "ui/FtpTexts.h"
#include "ui/RecordDialogParts.h"
#include "ui/SettingsDialogSupport.h"
#include "ui/UiTexts.h"
#include "ui/WaitCursor.h"

namespace corv::ui {

namespace {

// The address, user, password and folder fields hold 265 characters.
constexpr int kFieldLength = 265;

QLineEdit* TextField(QWidget* parent, int id, const std::string& value) {
  auto* field = Numbered(new QLineEdit(Q(value), parent), id);
  field->setMaxLength(kFieldLength);
  field->setMinimumWidth(320);
  return field;
}

QLineEdit* MinutesField(QWidget* parent, int id, int32_t value) {
  auto* field = Numbered(new QLineEdit(QString::number(value), parent), id);
  field->setValidator(new QIntValidator(0, 35000, field));
  field->setMaximumWidth(70);
  return field;
}

QCheckBox* Check(QWidget* parent, int id, int text, int32_t value) {
  auto* box = Numbered(new QCheckBox(T(text), parent), id);
  box->setChecked(value != 0);
  return box;
}

}  // namespace

FtpSendDialog::FtpSendDialog(Channel& channel1, FtpDelivery& ftp, Host& host, QWidget* parent)
    : QDialog(parent), channel_(channel1), ftp_(ftp), host_(host) {
  RegisterFtpDialogTexts();
  setWindowTitle(T(text::kFtpSendTitle));
  address_ = TextField(this, 1001, channel1.ftp_address.str());
  username_ = TextField(this, 1002, channel1.ftp_username.str());
  password_ = TextField(this, 1003, channel1.ftp_password.str());
  password_->setEchoMode(QLineEdit::Password);
  test_ = Numbered(new QPushButton(T(text::kFtpTestConnection), this), 1004);
  unsent_ = Numbered(new QPushButton(T(text::kFtpUnsentFiles), this), 1005);
  retry_ = Check(this, 1006, text::kFtpRetryEvery, channel1.ftp_retry);
  interval_ = MinutesField(this, 1007, channel1.ftp_retry_interval);
  minutes_ = new QLabel(T(text::kFtpMinutes), this);
  direct_ = Check(this, 1008, text::kFtpCopyDirect, channel1.ftp_copy_direct);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(T(text::kFtpUrl), this), 0, 0);
  grid->addWidget(address_, 0, 1);
  grid->addWidget(new QLabel(T(text::kFtpUsername), this), 1, 0);
  grid->addWidget(username_, 1, 1);
  grid->addWidget(new QLabel(T(text::kFtpPassword), this), 2, 0);
  grid->addWidget(password_, 2, 1);
  auto* buttons_row = new QHBoxLayout;
  buttons_row->addWidget(test_);
  buttons_row->addWidget(unsent_);
  buttons_row->addStretch();
  auto* retry_row = new QHBoxLayout;
  retry_row->addWidget(retry_);
  retry_row->addWidget(interval_);
  retry_row->addWidget(minutes_);
  retry_row->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons_row);
  layout->addLayout(retry_row);
  layout->addWidget(direct_);
  layout->addWidget(parts::OkCancel(this, [this] { accept(); }));

  connect(direct_, &QCheckBox::toggled, this, [this] { FollowDirectCopy(); });
  connect(test_, &QPushButton::clicked, this, [this] { TestConnection(); });
  connect(unsent_, &QPushButton::clicked, this, [this] { host_.OpenDocument(ftp_.queue_path()); });
  FollowDirectCopy();
}

void FtpSendDialog::FollowDirectCopy() {
  const bool ftp = !direct_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{address_, username_, password_, test_, unsent_,
                                                    retry_, interval_, minutes_})
    w->setEnabled(ftp);
}

void FtpSendDialog::TestConnection() {
  bool ok = false;
  std::string report;
  {
    WaitCursor wait;
    report = ProbeFtpServer(S(address_->text()), S(username_->text()), S(password_->text()), ok);
  }
  test_report_ = Q(report);
  if (ok)
    host_.Inform(report);
  else
    host_.Warn(report);
}

void FtpSendDialog::accept() {
  channel_.ftp_address = S(address_->text());
  channel_.ftp_username = S(username_->text());
  channel_.ftp_password = S(password_->text());
  channel_.ftp_retry = retry_->isChecked() ? 1 : 0;
  channel_.ftp_retry_interval = interval_->text().toInt();
  channel_.ftp_copy_direct = direct_->isChecked() ? 1 : 0;
  if (on_stored) on_stored();
  QDialog::accept();
}

FtpReceiveDialog::FtpReceiveDialog(Channel& channel1, FtpDelivery& ftp, QWidget* parent)
    : QDialog(parent), channel_(channel1), ftp_(ftp) {
  RegisterFtpDialogTexts();
  setWindowTitle(T(text::kFtpReceiveTitle));
  receive_ = Check(this, 1101, text::kFtpCheckEvery, channel1.ftp_receive);
  interval_ = MinutesField(this, 1102, channel1.ftp_receive_interval);
  delete_ = Check(this, 1103, text::kFtpDeleteWhenRead, channel1.ftp_receive_delete);
  folder_ = TextField(this, 1104, channel1.ftp_receive_path.str());
  to_3d_ = Check(this, 1105, text::kFtpReceive3d, channel1.ftp_receive_3d);
  to_database_ = Check(this, 1106, text::kFtpReceiveDatabase, channel1.ftp_receive_database);
  to_channel_1_ = Check(this, 1107, text::kFtpReceiveChannel1, channel1.ftp_receive_channel_1);
  auto* import = Numbered(new QPushButton(T(text::kFtpImportNow), this), 1108);

  auto* check_row = new QHBoxLayout;
  check_row->addWidget(receive_);
  check_row->addWidget(interval_);
  check_row->addWidget(new QLabel(T(text::kFtpMinutes), this));
  check_row->addStretch();
  auto* folder_row = new QHBoxLayout;
  folder_row->addWidget(new QLabel(T(text::kFtpReceiveInto), this));
  folder_row->addWidget(folder_, 1);
  auto* import_row = new QHBoxLayout;
  import_row->addWidget(import);
  import_row->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(check_row);
  layout->addWidget(delete_);
  layout->addLayout(folder_row);
  layout->addWidget(to_3d_);
  layout->addWidget(to_database_);
  layout->addWidget(to_channel_1_);
  layout->addLayout(import_row);
  layout->addWidget(parts::OkCancel(this, [this] { accept(); }));
  // The folder as last stored, not the text being edited.
  connect(import, &QPushButton::clicked, this, [this] {
    WaitCursor wait;
    ftp_.ImportReceivedResults();
  });
}

void FtpReceiveDialog::accept() {
  channel_.ftp_receive = receive_->isChecked() ? 1 : 0;
  channel_.ftp_receive_interval = interval_->text().toInt();
  channel_.ftp_receive_delete = delete_->isChecked() ? 1 : 0;
  channel_.ftp_receive_3d = to_3d_->isChecked() ? 1 : 0;
  channel_.ftp_receive_database = to_database_->isChecked() ? 1 : 0;
  channel_.ftp_receive_channel_1 = to_channel_1_->isChecked() ? 1 : 0;
  channel_.ftp_receive_path = S(folder_->text());
  if (on_stored) on_stored();
  QDialog::accept();
}

}  // namespace corv::ui
