#pragma once
// The small captionless window with one line of text that stays on top of
// the main window while FTP and database work holds the program. While it is
// up the pointer is the wait cursor and the mouse is captured, so a click
// cannot start a second transfer.

#include <QDialog>

class QLabel;

namespace corv::ui {

class ProgressNotice : public QDialog {
 public:
  explicit ProgressNotice(QWidget* parent = nullptr);
  ~ProgressNotice() override;

  void SetText(const QString& text);
  QString text() const;

 private:
  QLabel* label_;
};

}  // namespace corv::ui
