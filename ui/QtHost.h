#pragma once
// The host of the desktop program: message boxes, the self-closing notice
// with its countdown, the warning beep, the debug trace on the main window
// and standard error, redraw requests, and starting programs and documents
// without a shell.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Host.h"
#include "ui/ProgressNotice.h"

namespace corv::ui {

class QtHost : public QObject, public Host {
 public:
  QtHost() = default;

  Answer Ask(const Question& question) override;
  Answer Notice(const std::string& text, int countdown_seconds) override;
  void NoticeThen(const std::string& text, int countdown_seconds,
                  std::function<void(Answer)> on_closed) override;
  void Warn(const std::string& text) override;
  void Inform(const std::string& text) override;
  void Trace(const std::string& line) override;
  void RequestRedraw(int channel) override;
  void RequestWindowRefresh() override;
  bool StartProgram(const std::string& command_line) override;
  bool OpenDocument(const std::string& path) override;
  void PlaySound(const std::string& file) override;
  void ShowProgress(const std::string& text) override;
  // The progress notice while one is shown (tests).
  ProgressNotice* progress_notice() const { return progress_; }
  // Notices and boxes shown without waiting that are still open, oldest first.
  std::vector<QWidget*> open_notices();
  // At most this many stay open: the oldest closes for a new one, so a
  // flood of failures cannot bury the screen.
  static constexpr size_t kMaxOpenNotices = 8;

  // The window that owns the boxes.
  void set_window(QWidget* window) { window_ = window; }
  QWidget* window() const { return window_; }

  // Debug mode: trace lines are drawn and written to standard error only
  // while it is on.
  bool debug_mode() const { return debug_mode_; }
  void set_debug_mode(bool on) { debug_mode_ = on; }

  // Where the main window takes part.
  std::function<void(const std::string& line)> on_trace;
  std::function<void(int channel)> on_redraw;
  std::function<void()> on_window_refresh;
  // Answers questions and notices instead of the boxes (tests); an empty
  // answer lets the box appear.
  std::function<std::optional<Answer>(const Question& question)> intercept_question;
  std::function<std::optional<Answer>(const std::string& text, int seconds)> intercept_notice;

 private:
  void ShowNotice(const std::string& text, int seconds, std::function<void(Answer)> on_closed);
  void ShowBox(bool warning, const std::string& text);
  void MakeRoom();
  void Cascade(QWidget* shown);
  void EchoShown(const std::string& text);

  QPointer<QWidget> window_;
  QPointer<ProgressNotice> progress_;
  std::vector<QPointer<QWidget>> open_;
  bool debug_mode_ = false;
};

// The unattended answer to a question: yes to a yes/no confirmation, OK to
// an OK/Cancel one.
Answer UnattendedAnswer(Buttons buttons);

}  // namespace corv::ui
