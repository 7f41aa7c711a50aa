#include "delivery/EmailSession.h"

#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "delivery/EmailTexts.h"
#include "platform/Host.h"
#include "postrun/Postrun.h"

namespace corv {

namespace {

const char* SecurityTrace(MailSecurity security) {
  switch (security) {
    case MailSecurity::Ssl:
      return "Setting security type to SSL";
    case MailSecurity::StartTls:
      return "Setting security type to TLS";
    default:
      return "Setting security type to NONE";
  }
}

// The lines of a body joined with CR LF (a bare LF ends a line too).
std::vector<std::string_view> BodyLines(std::string_view body) {
  std::vector<std::string_view> lines;
  while (!body.empty()) {
    const size_t end = body.find('\n');
    std::string_view line = body.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    body.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

EmailSession::EmailSession(Host& host, SmtpClientFactory factory)
    : host_(host), factory_(std::move(factory)) {
  email_text::RegisterEmailTexts();
}

EmailSession::~EmailSession() = default;

bool EmailSession::Fail(std::string text) {
  last_error_ = CutToBytes(text, kErrorLimit);
  host_.Trace("Error message: " + last_error_);
  return false;
}

bool EmailSession::Start(const MailSettings& account) {
  if (client_ != nullptr) Close();
  host_.Trace("Starting email");
  last_error_.clear();
  message_ = MailMessage{};
  client_ = factory_ ? factory_() : nullptr;
  if (client_ == nullptr) return Fail(LookupString(email_text::kClientFailed));
  host_.Trace(" - Initialized");
  MailSettings& a = message_.account;
  a = account;
  a.server = MailText(TrimSpaces(account.server));
  a.username = MailText(account.username);
  a.password = MailText(account.password);
  a.sender_name = MailText(HeaderSafe(account.sender_name));
  a.send_to = MailText(TrimSpaces(account.send_to));
  host_.Trace(FormatText("Setting server to %s and port to %d",
                         {HeaderSafe(a.server), static_cast<int64_t>(a.port)}));
  host_.Trace(SecurityTrace(a.security));
  host_.Trace("Setting username to " + HeaderSafe(a.username));
  host_.Trace("Setting sender to " + a.sender_name);
  host_.Trace("Setting recipient to " + HeaderSafe(a.send_to));
  std::string error;
  if (a.server.empty())
    error = LookupString(email_text::kNoServer);
  else if (!ValidMailServer(a.server))
    error = Message(email_text::kBadServer, {HeaderSafe(a.server)});
  else if (!ValidMailAddress(a.send_to))
    error = Message(email_text::kBadRecipient, {HeaderSafe(a.send_to)});
  if (error.empty()) return true;
  client_.reset();
  return Fail(error);
}

void EmailSession::AddText(std::string_view line) {
  const std::string text = MailText(line);
  host_.Trace("Adding email text: " + text);
  if (client_ != nullptr) message_.body_lines.push_back(text);
}

bool EmailSession::AddAttachment(const std::string& path) {
  const std::string text = MailText(path);
  host_.Trace("Adding email attachment " + text);
  if (client_ == nullptr) return Fail(LookupString(email_text::kNoSession));
  // Only a regular file that opens now is attached: a missing results file
  // must not hold back the picture.
  const std::string native = ToNativePath(text);
  InputFile file;
  if (!file.Open(native, false))
    return Fail(Message(email_text::kAttachmentUnreadable, {text, FileErrorText(file.error())}));
  message_.attachments.push_back(native);
  return true;
}

bool EmailSession::Send(std::string_view subject) {
  message_.subject = MailText(HeaderSafe(subject));
  host_.Trace("Seting subject line: " + message_.subject);
  if (client_ == nullptr) return Fail(LookupString(email_text::kNoSession));
  if (client_->Send(message_)) return true;
  // Both carry the server's own words: shown with their control
  // characters made visible, so a reply cannot drive the terminal.
  std::string error = VisibleControlChars(client_->error());
  const std::string reply(CutToBytes(VisibleControlChars(client_->last_reply()), kReplyLimit));
  if (!reply.empty()) error += " - " + reply;
  Fail(error);
  if (!reply.empty()) host_.Trace("Extended error message: " + reply);
  return false;
}

void EmailSession::Close() {
  host_.Trace("Closing email system");
  if (client_ == nullptr) return;
  client_.reset();
  message_ = MailMessage{};
  host_.Trace(" - Closed");
}

bool SendResultsEmail(EmailSession& session, const MailSettings& account, const ResultsEmail& email,
                      std::string& error) {
  bool sent = session.Start(account);
  if (sent) {
    for (std::string_view line : BodyLines(email.body)) session.AddText(line);
    for (const std::string& path : email.attachments) session.AddAttachment(path);
    sent = session.Send(email.subject);
  }
  session.Close();
  if (!sent) error = session.last_error();
  return sent;
}

bool SendTestEmail(EmailSession& session, const MailSettings& account) {
  bool sent = session.Start(account);
  if (sent) {
    session.AddText("Test email sent from Corvantile");
    sent = session.Send("Corvantile");
  }
  session.Close();
  return sent;
}

}  // namespace corv
