#pragma once
// The seam between the e-mail session and the network: one message sent
// from connect to QUIT. The real client (libcurl over OpenSSL) lives in
// CurlSmtpClient.cpp; tests can put another behind the session.

#include <memory>
#include <string>

#include "delivery/MailMessage.h"

namespace corv {

class SmtpClient {
 public:
  virtual ~SmtpClient() = default;

  // Connects, greets, secures, logs in when the server offers AUTH and a
  // login name is set, transfers and quits. False on any failure, with
  // error() and, when the server answered with a refusal, last_reply().
  virtual bool Send(const MailMessage& message) = 0;

  const std::string& error() const { return error_; }
  // The server's last refusal (a 4xx or 5xx reply), empty when it refused
  // nothing.
  const std::string& last_reply() const { return last_reply_; }

 protected:
  std::string error_;
  std::string last_reply_;
};

// The libcurl client; null when libcurl cannot make a handle.
std::unique_ptr<SmtpClient> MakeCurlSmtpClient();

}  // namespace corv
