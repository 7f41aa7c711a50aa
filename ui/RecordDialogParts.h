#pragma once
// Small pieces the record dialogs share: texts by number, buttons and
// fields carrying their control numbers, the OK/Cancel row, line-break
// conversion between the edit controls and the records, and the questions.

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Messages.h"
#include "platform/Host.h"
#include "ui/DialogRegistry.h"

namespace corv::ui::parts {

inline QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}
inline QString T(int number) {
  return Q(LookupString(number));
}
inline std::string S(const QString& s) {
  return s.toStdString();
}

// A control with its number for tooltips (and tests).
template <typename W>
W* Numbered(W* widget, int id) {
  widget->setProperty(kControlIdProperty, id);
  return widget;
}

// A list of the channel numbers 1 to 6 with `channel` (0..5) chosen.
QComboBox* ChannelNumberList(QWidget* parent, int id, int32_t channel = 0);

// A push button with its control number (tooltips) and object name "button<id>".
QPushButton* Button(QWidget* parent, int text_number, int id);
// A line edit with its control number and object name.
QLineEdit* Field(QWidget* parent, const char* name, int id, int max_length = 0);
// The Print button of a list dialog.
QPushButton* PrintButton(QWidget* parent, int id);

// The OK and Cancel row: OK runs `on_ok` (which decides whether to accept).
QDialogButtonBox* OkCancel(QDialog* dialog, std::function<void()> on_ok, bool with_cancel = true);

// The column of a list dialog's buttons, numbered from 1010: one per
// (text number, action of `dialog`), with the Print button running `print`
// after the first `print_at` of them. The buttons made go to `made` in order
// when given.
template <typename D, size_t N>
QVBoxLayout* ListButtons(D* dialog, const std::pair<int, void (D::*)()> (&actions)[N],
                         void (D::*print)(), size_t print_at = N,
                         std::vector<QPushButton*>* made = nullptr) {
  auto* column = new QVBoxLayout;
  int id = 1010;
  for (const auto& [label, action] : actions) {
    QPushButton* b = Button(dialog, label, id++);
    QObject::connect(b, &QPushButton::clicked, dialog, [dialog, a = action] { (dialog->*a)(); });
    column->addWidget(b);
    if (made != nullptr) made->push_back(b);
  }
  QPushButton* print_button = PrintButton(dialog, id);
  QObject::connect(print_button, &QPushButton::clicked, dialog,
                   [dialog, print] { (dialog->*print)(); });
  column->insertWidget(static_cast<int>(print_at), print_button);
  column->addStretch();
  return column;
}

// Records keep line breaks as CR LF; edit controls use LF.
std::string ToRecordLines(const QString& text);
QString FromRecordLines(std::string_view text);

// "Nothing to select" / "You must select %s before doing this".
void TellNothingToSelect(Host& host);
void TellMustSelect(Host& host, int what_number);

// A yes/no question; true for Yes.
bool AskYesNo(Host& host, const std::string& text);

}  // namespace corv::ui::parts
