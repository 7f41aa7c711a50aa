/*
 * Builds the controls that the record dialogs share, converts their multi-line text and asks short
 * questions through the host. Each control made here carries its number in the kControlIdProperty
 * property and belongs to the parent passed in, which deletes it. Button is the base for
 * PrintButton, and the Tell and Ask helpers wait for the host's answer.
 */
#include "ui/RecordDialogParts.h"

#include "core/Channel.h"
#include "ui/DialogRegistry.h"
#include "ui/RecordTexts.h"
#include "ui/UiTexts.h"

namespace corv::ui::parts {

QComboBox* ChannelNumberList(QWidget* parent, int id, int32_t channel) {
  auto* list = Numbered(new QComboBox(parent), id);
  for (int k = 1; k <= kChannelCount; ++k) list->addItem(QString::number(k));
  // The index counts from 0 and the text from 1, so channel 2 shows "3"; a channel out of range
  // shows "1".
  list->setCurrentIndex(channel >= 0 && channel < kChannelCount ? channel : 0);
  return list;
}

QPushButton* Button(QWidget* parent, int text_number, int id) {
  auto* b = new QPushButton(T(text_number), parent);
  b->setObjectName(QString("button%1").arg(id));
  b->setProperty(kControlIdProperty, id);
  // Qt makes push buttons in a dialog auto-default, and Enter in a field could then click this
  // one.
  b->setAutoDefault(false);
  return b;
}

QLineEdit* Field(QWidget* parent, const char* name, int id, int max_length) {
  auto* f = new QLineEdit(parent);
  f->setObjectName(name);
  f->setProperty(kControlIdProperty, id);
  // A max_length of 0 keeps Qt's own limit.
  if (max_length > 0) f->setMaxLength(max_length);
  return f;
}

QDialogButtonBox* OkCancel(QDialog* dialog, std::function<void()> on_ok, bool with_cancel) {
  auto* box = new QDialogButtonBox(
      with_cancel ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Ok, dialog);
  box->button(QDialogButtonBox::Ok)->setText(T(text::kOk));
  box->button(QDialogButtonBox::Ok)->setObjectName("ok");
  box->button(QDialogButtonBox::Ok)->setProperty(kControlIdProperty, 1);
  if (with_cancel) {
    box->button(QDialogButtonBox::Cancel)->setText(T(text::kCancel));
    box->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
    box->button(QDialogButtonBox::Cancel)->setProperty(kControlIdProperty, 2);
  }
  // OK only runs on_ok, so the dialog stays open unless on_ok accepts it; Cancel rejects directly.
  QObject::connect(box, &QDialogButtonBox::accepted, dialog, std::move(on_ok));
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}

QPushButton* PrintButton(QWidget* parent, int id) {
  QPushButton* print = Button(parent, text::kPrint, id);
  print->setObjectName("print");
  return print;
}

std::string ToRecordLines(const QString& text) {
  QString t = text;
  // Joining existing pairs first keeps "a\r\nb" from becoming "a\r\r\nb".
  t.replace("\r\n", "\n");
  t.replace('\n', "\r\n");
  return t.toStdString();
}

QString FromRecordLines(std::string_view text) {
  QString t = Q(text);
  t.replace("\r\n", "\n");
  return t;
}

void TellNothingToSelect(Host& host) {
  Question q;
  q.text = LookupString(text::kNothingToSelect);
  q.buttons = Buttons::Ok;
  q.default_answer = Answer::Ok;
  host.Ask(q);
}

void TellMustSelect(Host& host, int what_number) {
  Question q;
  q.text = Message(text::kMustSelect, {LookupString(what_number)});
  q.buttons = Buttons::Ok;
  q.default_answer = Answer::Ok;
  host.Ask(q);
}

bool AskYesNo(Host& host, const std::string& text) {
  Question q;
  q.text = text;
  q.buttons = Buttons::YesNo;
  // Any answer other than Yes counts as no.
  return host.Ask(q) == Answer::Yes;
}

}  // namespace corv::ui::parts
