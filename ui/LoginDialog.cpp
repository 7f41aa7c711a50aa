/*
 * Builds a modal form with a user-name field and a masked password field and hands back what was
 * typed. The constructor lays out the controls once; Ask then runs the dialog and copies both
 * texts into a LoginEntry. It does not check the login, so that is left to the caller.
 */
#include "ui/LoginDialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/Messages.h"
#include "delivery/PermissionTexts.h"
#include "ui/DialogRegistry.h"
#include "ui/RecordDialogParts.h"

namespace corv::ui {

namespace {

constexpr int kFieldMax = static_cast<int>(kUserNameMax);

}  // namespace

LoginDialog::LoginDialog(QWidget* parent)
    : QDialog(parent),
      user_(parts::Field(this, "userName", 1000, kFieldMax)),
      password_(parts::Field(this, "password", 1001, kFieldMax)) {
  // The permission texts are registered before the title and the row labels are looked up by
  // number.
  perm_text::RegisterPermissionTexts();
  setWindowTitle(parts::T(perm_text::kLoginTitle));
  password_->setEchoMode(QLineEdit::Password);
  // Nothing typed here may reach the clipboard or an input method's history.
  password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText |
                                 Qt::ImhSensitiveData);
  // With an average character 7 pixels wide, both fields get at least 196 pixels.
  const int width = user_->fontMetrics().averageCharWidth() * 28;
  user_->setMinimumWidth(width);
  password_->setMinimumWidth(width);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->addRow(parts::T(perm_text::kUsername), user_);
  form->addRow(parts::T(perm_text::kPassword), password_);
  layout->addLayout(form);
  layout->addWidget(parts::OkCancel(this, [this] { accept(); }));
  setSizeGripEnabled(false);
}

LoginEntry LoginDialog::Ask() {
  user_->setFocus();
  if (ExecDialog(this, "Login") != QDialog::Accepted) return {};
  LoginEntry entry{user_->text().toStdString(), password_->text().toStdString()};
  // The password is already copied into the entry, so emptying the field loses nothing.
  password_->clear();
  return entry;
}

}  // namespace corv::ui
