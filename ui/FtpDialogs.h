#pragma once
// The two FTP option dialogs, both editing channel 1's FTP settings:
// "FTP send options" (key "FTPSend") and "FTP receive options" (key
// "FTPReceive"). On OK each stores its fields and restarts its timer
// through `on_stored`.

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QLabel;

namespace corv {
struct Channel;
class FtpDelivery;
class Host;
}  // namespace corv

namespace corv::ui {

class FtpSendDialog : public QDialog {
 public:
  FtpSendDialog(Channel& channel1, FtpDelivery& ftp, Host& host, QWidget* parent = nullptr);
  std::function<void()> on_stored;

  QLineEdit* address() const { return address_; }
  QCheckBox* direct_copy() const { return direct_; }
  QPushButton* test_button() const { return test_; }
  // What the last connection test showed.
  const QString& test_report() const { return test_report_; }

  void accept() override;

 private:
  void FollowDirectCopy();
  void TestConnection();

  Channel& channel_;
  FtpDelivery& ftp_;
  Host& host_;
  QLineEdit *address_, *username_, *password_, *interval_;
  QCheckBox *retry_, *direct_;
  QPushButton *test_, *unsent_;
  QLabel* minutes_;
  QString test_report_;
};

class FtpReceiveDialog : public QDialog {
 public:
  FtpReceiveDialog(Channel& channel1, FtpDelivery& ftp, QWidget* parent = nullptr);
  std::function<void()> on_stored;

  QLineEdit* folder() const { return folder_; }

  void accept() override;

 private:
  Channel& channel_;
  FtpDelivery& ftp_;
  QLineEdit *folder_, *interval_;
  QCheckBox *receive_, *delete_, *to_3d_, *to_database_, *to_channel_1_;
};

}  // namespace corv::ui
