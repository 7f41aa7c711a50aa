/*
 * Answers host calls without a user and keeps a log of them. Every override goes through Record,
 * which chooses the answer, appends the call to the log and echoes it if a stream was given.
 * StartProgram and OpenDocument start nothing: they log the request and return the preset result.
 * CallsOf and Messages filter the log into copies, in call order.
 */
#include "platform/HeadlessHost.h"

#include <ostream>

namespace corv {

namespace {

// Nobody is there to press a button: a confirmation is taken as given.
Answer UnattendedAnswer(Buttons buttons) {
  switch (buttons) {
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
      return Answer::Yes;
    case Buttons::Ok:
    case Buttons::OkCancel:
      break;
  }
  return Answer::Ok;
}

const char* KindLabel(HostCallKind kind) {
  switch (kind) {
    case HostCallKind::Ask:
      return "question";
    case HostCallKind::Notice:
      return "notice";
    case HostCallKind::Warn:
      return "warning";
    case HostCallKind::Inform:
      return "info";
    case HostCallKind::Trace:
      return "trace";
    default:
      // No label means the call is logged but not echoed, as for redraws, sounds and progress.
      return nullptr;
  }
}

}  // namespace

// The stream is not owned and must outlive the host; null turns the echo off.
HeadlessHost::HeadlessHost(std::ostream* echo) : echo_(echo) {}

Answer HeadlessHost::Record(HostCallKind kind, const std::string& text, int number,
                            Answer fallback) {
  Answer answer = fallback;
  // Questions and notices share one queue, so answers must be scripted in the order the two will
  // come. With one answer scripted, a question followed by a notice uses it for the question, and
  // the notice times out. Other calls leave the queue alone.
  if ((kind == HostCallKind::Ask || kind == HostCallKind::Notice) && !scripted_.empty()) {
    answer = scripted_.front();
    scripted_.pop_front();
  }
  calls_.push_back(HostCall{kind, text, number, answer});
  if (echo_ != nullptr) {
    if (const char* label = KindLabel(kind)) *echo_ << label << ": " << text << '\n';
  }
  return answer;
}

Answer HeadlessHost::Ask(const Question& question) {
  return Record(HostCallKind::Ask, question.text, 0, UnattendedAnswer(question.buttons));
}

Answer HeadlessHost::Notice(const std::string& text, int countdown_seconds) {
  // The countdown is only recorded, never waited for: without a scripted answer the notice times
  // out at once.
  return Record(HostCallKind::Notice, text, countdown_seconds, Answer::TimedOut);
}

void HeadlessHost::Warn(const std::string& text) {
  Record(HostCallKind::Warn, text, 0, Answer::Ok);
}
void HeadlessHost::Inform(const std::string& text) {
  Record(HostCallKind::Inform, text, 0, Answer::Ok);
}
void HeadlessHost::Trace(const std::string& line) {
  Record(HostCallKind::Trace, line, 0, Answer::Ok);
}
void HeadlessHost::RequestRedraw(int channel) {
  Record(HostCallKind::Redraw, {}, channel, Answer::Ok);
}
void HeadlessHost::RequestWindowRefresh() {
  Record(HostCallKind::WindowRefresh, {}, 0, Answer::Ok);
}
bool HeadlessHost::StartProgram(const std::string& command_line) {
  // The logged answer is Ok even when the start is set to fail; only the return value tells.
  Record(HostCallKind::StartProgram, command_line, 0, Answer::Ok);
  return start_succeeds_;
}
bool HeadlessHost::OpenDocument(const std::string& path) {
  Record(HostCallKind::OpenDocument, path, 0, Answer::Ok);
  return start_succeeds_;
}
void HeadlessHost::PlaySound(const std::string& file) {
  Record(HostCallKind::PlaySound, file, 0, Answer::Ok);
}
void HeadlessHost::ShowProgress(const std::string& text) {
  Record(HostCallKind::Progress, text, 0, Answer::Ok);
}

std::vector<HostCall> HeadlessHost::CallsOf(HostCallKind kind) const {
  std::vector<HostCall> out;
  for (const HostCall& c : calls_)
    if (c.kind == kind) out.push_back(c);
  return out;
}

std::vector<std::string> HeadlessHost::Messages() const {
  std::vector<std::string> out;
  for (const HostCall& c : calls_) {
    // Trace lines are left out here, although the echo prints them.
    if (c.kind == HostCallKind::Ask || c.kind == HostCallKind::Notice ||
        c.kind == HostCallKind::Warn || c.kind == HostCallKind::Inform)
      out.push_back(c.text);
  }
  return out;
}

}  // namespace corv
