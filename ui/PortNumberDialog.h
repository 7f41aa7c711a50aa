#pragma once
// Asked at start-up when channel 1 has no port number: "No USB port number
// has been entered." with an entry field and three buttons. Escape takes
// the number without saving. Dialog key "PortNumber".

#include <QDialog>

#include "station/Startup.h"

class QLineEdit;

namespace corv::ui {

class PortNumberDialog : public QDialog {
 public:
  explicit PortNumberDialog(QWidget* parent = nullptr);

  // Shows the dialog and returns how it ended.
  PortNumberReply Ask();
  PortNumberReply reply() const { return reply_; }

  QLineEdit* number_field() const { return number_; }

 protected:
  void reject() override;

 private:
  void Finish(PortAnswer answer);

  QLineEdit* number_;
  PortNumberReply reply_;
};

}  // namespace corv::ui
