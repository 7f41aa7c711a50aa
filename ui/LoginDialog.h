#pragma once
// "Corvantile login": the user name and password asked at start-up while the
// installation has a permissions file. Dialog key "Login".

#include <QDialog>

#include "delivery/UserLogins.h"

class QLineEdit;

namespace corv::ui {

class LoginDialog : public QDialog {
 public:
  explicit LoginDialog(QWidget* parent = nullptr);

  // Shows the dialog: OK gives both texts, Cancel gives both empty.
  LoginEntry Ask();

  QLineEdit* user_field() const { return user_; }
  QLineEdit* password_field() const { return password_; }

 private:
  QLineEdit* user_;
  QLineEdit* password_;
};

}  // namespace corv::ui
