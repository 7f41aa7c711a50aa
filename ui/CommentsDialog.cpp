/*
 * Shows a channel's run comments in a plain-text editor and writes them back only when Store is
 * called, so the caller does that after OK. Text over the record's limit is trimmed from its end
 * at each change, with line breaks counted at their stored size.
 */
#include "ui/CommentsDialog.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/DialogRegistry.h"
#include "ui/RecordDialogParts.h"
#include "ui/RecordTexts.h"

namespace corv::ui {

using namespace parts;

namespace {
constexpr int kMaxUnits = static_cast<int>(decltype(Channel::conditions)::kCapacity);
}

CommentsDialog::CommentsDialog(const Channel& channel, QWidget* parent)
    : QDialog(parent), text_(new QPlainTextEdit(this)) {
  setWindowTitle(T(text::kCommentsTitle));
  auto* layout = new QVBoxLayout(this);
  text_->setObjectName("comments");
  text_->setProperty(kControlIdProperty, 1000);
  text_->setPlainText(FromRecordLines(channel.conditions));
  text_->setMinimumSize(text_->fontMetrics().averageCharWidth() * 60,
                        text_->fontMetrics().lineSpacing() * 10);
  // The record keeps line breaks as CR LF: each counts twice against the limit.
  connect(text_, &QPlainTextEdit::textChanged, this, [this] {
    const QString t = text_->toPlainText();
    if (t.size() + t.count('\n') <= kMaxUnits) return;
    QString cut = t;
    while (!cut.isEmpty() && cut.size() + cut.count('\n') > kMaxUnits) cut.chop(1);
    // The loop may have removed just the second half of a surrogate pair; the first half alone is
    // no character.
    if (cut.size() > 0 && cut.back().isHighSurrogate()) cut.chop(1);
    // Without the block, setPlainText would raise textChanged and enter this handler again.
    const QSignalBlocker block(text_);
    text_->setPlainText(cut);
    text_->moveCursor(QTextCursor::End);
  });
  layout->addWidget(text_);
  layout->addWidget(OkCancel(this, [this] { accept(); }));
}

void CommentsDialog::Store(Channel& channel) const {
  channel.conditions = ToRecordLines(text_->toPlainText());
}

}  // namespace corv::ui
