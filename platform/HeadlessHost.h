#pragma once
// A host without a screen: used by corvantile-cli, unattended runs and tests.
// Every call is recorded in order so that tests can read what the domain
// showed; questions take scripted answers first, then the unattended answer.

#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/Host.h"

namespace corv {

enum class HostCallKind {
  Ask,
  Notice,
  Warn,
  Inform,
  Trace,
  Redraw,
  WindowRefresh,
  StartProgram,
  OpenDocument,
  PlaySound,
  Progress
};

struct HostCall {
  HostCallKind kind;
  std::string text;  // message, trace line, command line, file name
  int number = 0;    // countdown seconds of a notice; channel of a redraw
  Answer answer = Answer::Ok;
};

class HeadlessHost : public Host {
 public:
  // `echo`, when set, receives notices, warnings and trace lines as text lines
  // (the command-line tool passes standard error).
  explicit HeadlessHost(std::ostream* echo = nullptr);

  Answer Ask(const Question& question) override;
  Answer Notice(const std::string& text, int countdown_seconds) override;
  void Warn(const std::string& text) override;
  void Inform(const std::string& text) override;
  void Trace(const std::string& line) override;
  void RequestRedraw(int channel) override;
  void RequestWindowRefresh() override;
  bool StartProgram(const std::string& command_line) override;
  bool OpenDocument(const std::string& path) override;
  void PlaySound(const std::string& file) override;
  void ShowProgress(const std::string& text) override;

  // Answers given, in order, to the next questions or notices instead of the
  // unattended answer.
  void ScriptAnswer(Answer answer) { scripted_.push_back(answer); }
  // What StartProgram and OpenDocument report (tests make them fail).
  void set_start_succeeds(bool ok) { start_succeeds_ = ok; }

  const std::vector<HostCall>& calls() const { return calls_; }
  std::vector<HostCall> CallsOf(HostCallKind kind) const;
  // Texts of the user-visible messages (questions, notices, warnings, information).
  std::vector<std::string> Messages() const;
  void Clear() { calls_.clear(); }

 private:
  Answer Record(HostCallKind kind, const std::string& text, int number, Answer fallback);

  std::ostream* echo_;
  std::deque<Answer> scripted_;
  std::vector<HostCall> calls_;
  bool start_succeeds_ = true;
};

}  // namespace corv
