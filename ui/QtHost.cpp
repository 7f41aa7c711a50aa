/*
 * Shows the program's questions, warnings and notices in Qt windows, or answers for the user when
 * nobody may be waited for. Ask, Warn and Inform block in a message box only if may_wait() allows
 * it; otherwise Ask returns a fixed answer and the other two open a box that does not hold the
 * caller. Those boxes and the countdown notices share open_, which limits their number, finds
 * repeated texts and places new windows. Intercept hooks can take over a message before a window
 * appears. The remaining methods cover tracing, progress, redraw callbacks and starting other
 * programs.
 */
#include "ui/QtHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>
#include <iostream>

#include "core/Messages.h"
#include "ui/CountdownNotice.h"
#include "ui/UiTexts.h"

namespace corv::ui {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

QMessageBox::StandardButtons ButtonsOf(Buttons b) {
  switch (b) {
    case Buttons::Ok:
      return QMessageBox::Ok;
    case Buttons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

// TimedOut has no button; it becomes NoButton, which Ask does not find in the box, so no default
// is set.
QMessageBox::StandardButton ButtonOf(Answer a) {
  switch (a) {
    case Answer::Ok:
      return QMessageBox::Ok;
    case Answer::Cancel:
      return QMessageBox::Cancel;
    case Answer::Yes:
      return QMessageBox::Yes;
    case Answer::No:
      return QMessageBox::No;
    case Answer::TimedOut:
      break;
  }
  return QMessageBox::NoButton;
}

// Any result other than Yes, No or Ok counts as Cancel.
Answer AnswerOf(int button) {
  switch (button) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    case QMessageBox::Ok:
      return Answer::Ok;
    default:
      return Answer::Cancel;
  }
}

// Replaces Qt's captions with the program's own texts. button() gives null for a button the box
// lacks, so one table serves every combination.
void NameButtons(QMessageBox& box) {
  const std::pair<QMessageBox::StandardButton, int> names[] = {{QMessageBox::Ok, text::kOk},
                                                               {QMessageBox::Cancel, text::kCancel},
                                                               {QMessageBox::Yes, text::kYes},
                                                               {QMessageBox::No, text::kNo}};
  for (const auto& [button, number] : names)
    if (QAbstractButton* b = box.button(button)) b->setText(Q(LookupString(number)));
}

QString ProgramName() {
  return Q(LookupString(text::kProgramName));
}

// The window of kind `Window` still showing `text`, or null.
template <typename Window>
Window* FindShown(const std::vector<QPointer<QWidget>>& open, const QString& text) {
  // A deleted window leaves a null QPointer, which the cast passes on as null. A hidden window
  // does not match either, so its text can be shown afresh.
  for (const QPointer<QWidget>& w : open)
    if (auto* found = dynamic_cast<Window*>(w.data());
        found != nullptr && found->isVisible() && found->text() == text)
      return found;
  return nullptr;
}

}  // namespace

// The question's default answer plays no part: YesNoCancel gives Yes even if the default is No. A
// question that can come up unattended must therefore be worded so that Yes or Ok is the way to go
// on.
Answer UnattendedAnswer(Buttons buttons) {
  return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
}

Answer QtHost::Ask(const Question& question) {
  // Tested before the hook, so an unattended station does not consult intercept_question here,
  // unlike in Warn and Inform.
  if (unattended()) return UnattendedAnswer(question.buttons);
  // A hook that returns no value declines, and the question goes on to the user.
  if (intercept_question)
    if (auto answer = intercept_question(question)) return *answer;
  if (!may_wait()) {
    // Nobody may be waited for here (a tick, a remote call, post-run).
    Trace(question.text);
    return UnattendedAnswer(question.buttons);
  }
  if (question.warning_sound) QApplication::beep();
  QMessageBox box(question.warning_sound ? QMessageBox::Warning : QMessageBox::Question,
                  question.title.empty() ? ProgramName() : Q(question.title), Q(question.text),
                  ButtonsOf(question.buttons), window_);
  NameButtons(box);
  // A default that is not among the box's buttons is ignored.
  if (const auto def = ButtonOf(question.default_answer); box.button(def) != nullptr)
    box.setDefaultButton(def);
  // Makes Escape and closing the window mean Cancel.
  if (question.buttons == Buttons::YesNoCancel || question.buttons == Buttons::OkCancel)
    box.setEscapeButton(QMessageBox::Cancel);
  return AnswerOf(box.exec());
}

// Returns TimedOut at once while the notice is still open, unless a hook answers. A caller that
// needs the real answer uses NoticeThen.
Answer QtHost::Notice(const std::string& text, int countdown_seconds) {
  if (intercept_notice)
    if (auto answer = intercept_notice(text, countdown_seconds)) return *answer;
  ShowNotice(text, countdown_seconds, {});
  return Answer::TimedOut;
}

void QtHost::NoticeThen(const std::string& text, int countdown_seconds,
                        std::function<void(Answer)> on_closed) {
  if (intercept_notice)
    if (const auto answer = intercept_notice(text, countdown_seconds)) {
      // With a hook's answer the handler runs before NoticeThen returns, so callers must be ready
      // for it at that point.
      if (on_closed) on_closed(*answer);
      return;
    }
  ShowNotice(text, countdown_seconds, std::move(on_closed));
}

// Only filters; entries for closed windows stay in open_ until MakeRoom removes them.
std::vector<QWidget*> QtHost::open_notices() {
  std::vector<QWidget*> shown;
  for (const QPointer<QWidget>& w : open_)
    if (w != nullptr && w->isVisible()) shown.push_back(w);
  return shown;
}

// Call before adding a window. Closed entries go first, then the oldest open ones until the count
// is below kMaxOpenNotices, which leaves a place for the new window.
void QtHost::MakeRoom() {
  std::erase_if(open_, [](const QPointer<QWidget>& w) { return w == nullptr || !w->isVisible(); });
  while (open_.size() >= kMaxOpenNotices) {
    // The pointer is copied and its entry erased before the window closes, so a closing handler
    // that shows another notice does not find this one in the list.
    QPointer<QWidget> oldest = open_.front();
    open_.erase(open_.begin());
    // Pushed out, not answered: a notice ends as its countdown would.
    if (auto* notice = dynamic_cast<CountdownNotice*>(oldest.data()))
      notice->Expire();
    else if (oldest != nullptr)
      oldest->close();
  }
}

// What is shown without waiting goes to the trace too, and to standard
// error when nobody is there to read it.
void QtHost::EchoShown(const std::string& text) {
  Trace(text);
  if (unattended()) std::cerr << text << '\n';
}

// A window shown beside others still open steps down and right from the
// newest, so that none hides another.
void QtHost::Cascade(QWidget* shown) {
  // Runs before `shown` joins open_, or the window would be measured against itself. With the
  // newest at (100, 100) the next goes to (128, 128); with none visible it keeps its position.
  for (auto it = open_.rbegin(); it != open_.rend(); ++it)
    if (*it != nullptr && (*it)->isVisible()) {
      shown->move((*it)->pos() + QPoint(28, 28));
      return;
    }
}

// The notice never holds the caller: it stays open beside the window while
// the ticks go on. The same text again renews the open notice instead of
// stacking another.
void QtHost::ShowNotice(const std::string& text, int seconds,
                        std::function<void(Answer)> on_closed) {
  EchoShown(text);
  const QString shown = Q(text);
  if (CountdownNotice* open = FindShown<CountdownNotice>(open_, shown)) {
    // The open notice takes over the new countdown and handler, and keeps its place in open_.
    open->Renew(seconds, std::move(on_closed));
    return;
  }
  MakeRoom();
  auto* notice = new CountdownNotice(shown, seconds, window_);
  notice->AddClosedHandler(std::move(on_closed));
  // A notice that does not open is deleted here and never enters open_.
  if (!notice->Open()) {
    delete notice;
    return;
  }
  Cascade(notice);
  open_.emplace_back(notice);
}

// The form of Warn and Inform that does not wait. A text already on screen is raised instead of
// being shown twice.
void QtHost::ShowBox(bool warning, const std::string& text) {
  EchoShown(text);
  if (warning) QApplication::beep();
  const QString shown = Q(text);
  if (QMessageBox* open = FindShown<QMessageBox>(open_, shown)) {
    open->raise();
    return;
  }
  MakeRoom();
  auto* box = new QMessageBox(warning ? QMessageBox::Warning : QMessageBox::Information,
                              ProgramName(), shown, QMessageBox::Ok, window_);
  NameButtons(*box);
  // Nobody holds the box after this call, so it frees itself on closing; its QPointer in open_
  // then turns null.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
  Cascade(box);
  open_.emplace_back(box);
}

void QtHost::Warn(const std::string& text) {
  if (intercept_question)
    if (intercept_question(Question{text, {}, Buttons::Ok, Answer::Ok, true})) return;
  if (!may_wait()) return ShowBox(true, text);
  QApplication::beep();
  QMessageBox box(QMessageBox::Warning, ProgramName(), Q(text), QMessageBox::Ok, window_);
  NameButtons(box);
  box.exec();
}

// Works as Warn does, but without the beep and with the warning flag off.
void QtHost::Inform(const std::string& text) {
  if (intercept_question)
    if (intercept_question(Question{text, {}, Buttons::Ok, Answer::Ok, false})) return;
  if (!may_wait()) return ShowBox(false, text);
  QMessageBox box(QMessageBox::Information, ProgramName(), Q(text), QMessageBox::Ok, window_);
  NameButtons(box);
  box.exec();
}

void QtHost::ShowProgress(const std::string& text) {
  if (text.empty()) {
    // Deleting the notice also releases the mouse and restores the cursor, in its destructor.
    // Deleting null does nothing, so an empty text is fine with no notice up.
    delete progress_.data();
    return;
  }
  if (progress_ == nullptr) progress_ = new ProgressNotice(window_);
  progress_->SetText(Q(text));
}

void QtHost::Trace(const std::string& line) {
  // Without debug mode on_trace gets nothing either.
  if (!debug_mode_) return;
  std::cerr << line << '\n';
  if (on_trace) on_trace(line);
}

void QtHost::RequestRedraw(int channel) {
  if (on_redraw) on_redraw(channel);
}

void QtHost::RequestWindowRefresh() {
  if (on_window_refresh) on_window_refresh();
}

bool QtHost::StartProgram(const std::string& command_line) {
  // Split into a program and its arguments as a shell would quote them,
  // but started directly: no shell ever sees the text.
  QStringList words = QProcess::splitCommand(Q(command_line));
  // An empty or blank command line leaves no words to start.
  if (words.isEmpty()) return false;
  const QString program = words.takeFirst();
  // True means the program was started; its exit code is not awaited.
  return QProcess::startDetached(program, words);
}

bool QtHost::OpenDocument(const std::string& path) {
  // fromLocalFile takes the path literally, so a '#' or '%' in a file name is not read as URL
  // syntax.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path)));
}

void QtHost::PlaySound(const std::string& file) {
  // Without a sound library on the machine every sound is the beep.
  (void)file;
  QApplication::beep();
}

}  // namespace corv::ui
