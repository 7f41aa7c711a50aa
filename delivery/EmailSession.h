#pragma once
// The mail session the post-run e-mail step and the settings dialog's test
// drive: at most one message at a time, built line by line and attachment
// by attachment, then sent and closed. Each step leaves its line in the
// debug trace (never the password). The last error stays readable after
// the session is closed, for the notice that reports it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "delivery/MailMessage.h"
#include "delivery/SmtpClient.h"

namespace corv {

class Host;
struct ResultsEmail;

using SmtpClientFactory = std::function<std::unique_ptr<SmtpClient>()>;

class EmailSession {
 public:
  // The last error text holds at most this many bytes; a server's reply
  // appended to it at most kReplyLimit.
  static constexpr size_t kErrorLimit = 1023;
  static constexpr size_t kReplyLimit = 256;

  explicit EmailSession(Host& host, SmtpClientFactory factory = MakeCurlSmtpClient);
  ~EmailSession();
  EmailSession(const EmailSession&) = delete;
  EmailSession& operator=(const EmailSession&) = delete;

  // Makes the client and gives it the account; no network traffic yet. A
  // session still open is closed first. False with last_error() set when
  // the client could not be made or the settings cannot be used (no
  // server, a server name or recipient that is not one name or address).
  bool Start(const MailSettings& account);
  // One line of the body.
  void AddText(std::string_view line);
  // False (error kept, the message still goes) when `path` is not a
  // readable file.
  bool AddAttachment(const std::string& path);
  // Sets the subject and sends: connect, greet, secure, log in, transfer,
  // quit. False with last_error() set, the server's refusal appended.
  bool Send(std::string_view subject);
  void Close();

  bool started() const { return client_ != nullptr; }
  const std::string& last_error() const { return last_error_; }

 private:
  bool Fail(std::string text);

  Host& host_;
  SmtpClientFactory factory_;
  std::unique_ptr<SmtpClient> client_;
  MailMessage message_;
  std::string last_error_;
};

// The post-run e-mail of one run: body lines, attachments in order, the
// subject, sent and closed. False with `error` set to the last error.
bool SendResultsEmail(EmailSession& session, const MailSettings& account, const ResultsEmail& email,
                      std::string& error);

// The settings dialog's test message ("Test email sent from Corvantile",
// subject "Corvantile"). False with the session's last error set.
bool SendTestEmail(EmailSession& session, const MailSettings& account);

}  // namespace corv
