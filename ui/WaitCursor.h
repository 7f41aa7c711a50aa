#pragma once
// The wait cursor for the length of a scope (the data tools hold the
// program while they rewrite channels).

#include <QApplication>

namespace corv::ui {

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace corv::ui
