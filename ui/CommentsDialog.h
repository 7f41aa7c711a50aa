#pragma once
// The run comments of one channel (key "Comments"): its `conditions` text,
// at most 1023 characters. OK stores, Cancel keeps.

#include <QDialog>

#include "core/Channel.h"

class QPlainTextEdit;

namespace corv::ui {

class CommentsDialog : public QDialog {
 public:
  explicit CommentsDialog(const Channel& channel, QWidget* parent = nullptr);
  void Store(Channel& channel) const;

 private:
  QPlainTextEdit* text_;
};

}  // namespace corv::ui
