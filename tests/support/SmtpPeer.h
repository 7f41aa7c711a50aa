#pragma once
// The real SMTP server the e-mail tests talk to: Debian's aiosmtpd run by
// tests/delivery/smtp_server.py on a free loopback port, with a fresh
// self-signed certificate for 127.0.0.1 and localhost. A peer that cannot
// start is a test failure (ok() false with the reason), never a skip.

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace corv::test {

struct SmtpPeerOptions {
  std::string tls = "none";  // "none", "ssl" (from the first byte), "starttls"
  std::string mechanisms = "LOGIN,PLAIN,CRAM-MD5,DIGEST-MD5";
  std::vector<std::string> refuse;  // recipients answered with 550
  std::string refuse_text;          // the text after "550 " (empty: the usual one)
  bool require_auth = false;
  std::string user = "lab";
  std::string password = "secret";
};

struct ReceivedMail {
  std::string message;                      // as it came, headers and body
  std::map<std::string, std::string> info;  // mail_from, rcpt_tos, mechanism, tls, starttls
};

class SmtpPeer {
 public:
  explicit SmtpPeer(SmtpPeerOptions options = {});
  ~SmtpPeer();
  SmtpPeer(const SmtpPeer&) = delete;
  SmtpPeer& operator=(const SmtpPeer&) = delete;

  bool ok() const { return port_ > 0; }
  const std::string& error() const { return error_; }
  int port() const { return port_; }
  // The server's certificate, which is also the CA file that trusts it.
  std::string cert_path() const { return dir_.File("cert.pem"); }
  const SmtpPeerOptions& options() const { return options_; }

  // The messages received so far, waiting up to `timeout_ms` for `count`.
  std::vector<ReceivedMail> Messages(size_t count = 0, int timeout_ms = 10000) const;

 private:
  bool MakeCertificate();
  bool Start();

  SmtpPeerOptions options_;
  TempDir dir_;
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int port_ = 0;
  std::string error_;
};

// The decoded body of the MIME part of `message` whose headers contain
// `marker` (a file name or a content type); empty when there is none.
std::string MimePartBody(const std::string& message, const std::string& marker);

// Header `name` of `message` (unfolded), empty when missing.
std::string MailHeader(const std::string& message, const std::string& name);

}  // namespace corv::test
