#pragma once
// "Email settings" (key "Email"): the method's mail account, opened by the
// overall dialog's "Email settings..." button. OK stores every field (a port
// that is not a number keeps the old one), Cancel stores nothing. "Send test
// email" stores every field as OK does, so they stay even when the dialog
// is then cancelled, and mails a test message, reporting how it went.

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace corv {
class Station;
}

namespace corv::ui {

class EmailSettingsDialog : public QDialog {
 public:
  explicit EmailSettingsDialog(Station& station, QWidget* parent = nullptr);

  void Store();
  void SendTest();

  // Shows the test's outcome; unset: a message box titled "Corvantile".
  std::function<void(const QString& text)> report;

  QLineEdit* server;
  QLineEdit* port;
  QComboBox* security;
  QLineEdit* username;
  QLineEdit* password;
  QLineEdit* sender;
  QLineEdit* send_to;
  QPushButton* send_test;

 private:
  Station& station_;
};

// The dialog; true when confirmed.
bool ShowEmailSettings(QWidget* parent, Station& station);

}  // namespace corv::ui
