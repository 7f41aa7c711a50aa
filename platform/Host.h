#pragma once
// The services the domain asks of whatever runs it: a window system in the
// program, a recording stand-in for tests and unattended runs. The domain never
// opens a window itself.

#include <functional>
#include <string>

namespace corv {

// Buttons of a question box.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };

// What a question or notice ended with. `TimedOut` is a self-closing notice
// whose countdown reached zero without the user pressing OK.
enum class Answer { Ok, Cancel, Yes, No, TimedOut };

struct Question {
  std::string text;
  std::string title;
  Buttons buttons = Buttons::YesNo;
  Answer default_answer = Answer::Yes;
  bool warning_sound = false;  // warnings beep before the box appears
};

class Host {
 public:
  virtual ~Host() = default;

  // A modal question. Unattended, the host answers without asking: yes to a
  // yes/no confirmation, OK to an OK/Cancel one.
  virtual Answer Ask(const Question& question) = 0;

  // A notice that closes itself after `countdown_seconds` so that an
  // unattended instrument is never blocked (5 s serial ports, 10 s FTP and
  // e-mail, 15 s acquisition failure, 30 s files). It never holds the
  // caller: a host with a screen leaves it open and returns TimedOut at
  // once, as nobody has pressed OK yet; Ok comes only from a host that
  // answers for the user (scripted tests).
  virtual Answer Notice(const std::string& text, int countdown_seconds) = 0;

  // Notice, with `on_closed` given how the notice ended (Ok when the user
  // closed it, TimedOut when its countdown did) once it has gone. A host
  // that keeps no notice open runs it at once with Notice's answer.
  virtual void NoticeThen(const std::string& text, int countdown_seconds,
                          std::function<void(Answer)> on_closed) {
    const Answer answer = Notice(text, countdown_seconds);
    if (on_closed) on_closed(answer);
  }

  // A plain warning box, preceded by the warning beep.
  virtual void Warn(const std::string& text) = 0;

  // A plain information box without a sound.
  virtual void Inform(const std::string& text) = 0;

  // One line of the debug trace. Callers never pass a password.
  virtual void Trace(const std::string& line) = 0;

  // Channel `channel` (0..5) needs drawing again; -1 for all channels.
  virtual void RequestRedraw(int channel) = 0;
  // The main window's status and title need refreshing.
  virtual void RequestWindowRefresh() = 0;

  // Starts a program without waiting for it. Returns false when it could not start.
  virtual bool StartProgram(const std::string& command_line) = 0;
  // Opens a document with the desktop's default application.
  virtual bool OpenDocument(const std::string& path) = 0;
  // Plays a sound file without waiting; an empty name is the warning beep.
  virtual void PlaySound(const std::string& file) = 0;

  // The one-line progress notice shown while FTP and database work holds the
  // program ("Sending %s..."): the text replaces the shown one; an empty text
  // closes it. A host without a screen has nothing to show.
  virtual void ShowProgress(const std::string& /*text*/) {}

  bool unattended() const { return unattended_; }
  void set_unattended(bool on) { unattended_ = on; }

  // Work that must never wait for a person runs inside a NoWaitScope: the
  // acquisition and output ticks, remote calls and post-run processing. A
  // timer's slot is not run again while it runs, so a modal box there would
  // stop acquisition; while a scope is open the host shows warnings without
  // holding the caller and answers questions as it does unattended.
  class NoWaitScope {
   public:
    explicit NoWaitScope(Host& host) : host_(host) { ++host_.no_wait_depth_; }
    ~NoWaitScope() { --host_.no_wait_depth_; }
    NoWaitScope(const NoWaitScope&) = delete;
    NoWaitScope& operator=(const NoWaitScope&) = delete;

   private:
    Host& host_;
  };
  // False unattended and inside a NoWaitScope: nothing may wait for a person.
  bool may_wait() const { return !unattended_ && no_wait_depth_ == 0; }
  // Inside a NoWaitScope: not even a dialog the user could answer may open.
  bool in_no_wait_scope() const { return no_wait_depth_ > 0; }

 private:
  bool unattended_ = false;
  int no_wait_depth_ = 0;
};

}  // namespace corv
