/*
 * Runs a Python SMTP server as a child process and reads back, from files, the mail it received.
 * The constructor makes a certificate and then starts the server; a failure in either step leaves
 * the port at 0 and a reason in error_. Two pipes join the processes: the server prints its port
 * on one, and closing the other tells it to end. Messages polls the numbered files in the output
 * directory, and the free functions at the end pick headers and MIME parts out of the raw text.
 */
#include "tests/support/SmtpPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

namespace corv::test {

namespace {

// The argument array is made before fork: a child of a threaded process
// may not allocate.
std::vector<char*> ArgArray(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers borrow the strings of `argv`, which must stay unchanged until execv has run.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return args;
}

// Returns the exit code, 127 when the program could not be executed, or -1 when fork or waitpid
// failed or a signal ended the child.
int RunQuietly(const std::vector<std::string>& argv) {
  std::vector<char*> args = ArgArray(argv);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gathers 6 bits per character and emits a byte once 8 are there. "TWE=" gives 19, 22 and 4: the
// second makes 12 bits and yields 'M', the third makes 10 and yields 'a'. Line breaks and '=' are
// skipped, and leftover bits are dropped.
std::string Base64Decode(const std::string& text) {
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else
      continue;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    if ((count += 6) >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xff);
    }
  }
  return out;
}

// "=3D" becomes '=', and a '=' before CRLF is a soft line break that vanishes with it. A '=' with
// fewer than two characters after it is dropped.
std::string QuotedPrintableDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') {
      out += text[i];
    } else if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
      i += 2;
    } else if (i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    }
  }
  return out;
}

}  // namespace

SmtpPeer::SmtpPeer(SmtpPeerOptions options) : options_(std::move(options)) {
  std::filesystem::create_directory(dir_.File("out"));
  if (MakeCertificate()) Start();
}

SmtpPeer::~SmtpPeer() {
  if (stdin_fd_ >= 0) ::close(stdin_fd_);  // the server ends at end of input
  // Without a child there is nothing to reap, and kill with -1 would signal every process it may.
  if (pid_ <= 0) return;
  // Gives the server 50 x 20 ms, about a second, to end by itself before it is killed.
  for (int i = 0; i < 50; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

bool SmtpPeer::MakeCertificate() {
  const int rc =
      RunQuietly({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                  "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", dir_.File("key.pem"), "-out",
                  cert_path(), "-days", "2", "-subj", "/CN=localhost", "-addext",
                  "subjectAltName=IP:127.0.0.1,DNS:localhost"});
  if (rc != 0) error_ = "openssl could not make the test certificate";
  return rc == 0;
}

bool SmtpPeer::Start() {
  std::vector<std::string> argv = {"/usr/bin/python3",
                                   CORV_SMTP_PEER_SCRIPT,
                                   "--out",
                                   dir_.File("out"),
                                   "--tls",
                                   options_.tls,
                                   "--cert",
                                   cert_path(),
                                   "--key",
                                   dir_.File("key.pem"),
                                   "--mechanisms",
                                   options_.mechanisms,
                                   "--user",
                                   options_.user,
                                   "--password",
                                   options_.password};
  for (const std::string& r : options_.refuse) argv.insert(argv.end(), {"--refuse", r});
  if (options_.require_auth) argv.push_back("--require-auth");
  if (!options_.refuse_text.empty())
    argv.insert(argv.end(), {"--refuse-text", options_.refuse_text});
  int in[2], out[2];
  // O_CLOEXEC drops the spare ends at exec, while the copies dup2 makes stay open. A server
  // holding its own copy of in[1] would never see end of input.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    error_ = "no pipes for the SMTP server";
    return false;
  }
  std::vector<char*> args = ArgArray(argv);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  stdin_fd_ = in[1];
  // The first line printed is the port. A child that dies closes the pipe, so read returns 0 and
  // atoi gives 0; the 15 s limit applies to each byte.
  std::string line;
  pollfd p{out[0], POLLIN, 0};
  char c = 0;
  while (::poll(&p, 1, 15000) == 1 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  port_ = std::atoi(line.c_str());
  if (port_ <= 0)
    error_ = "the SMTP server (/usr/bin/python3 with aiosmtpd) did not start: '" + line + "'";
  return port_ > 0;
}

std::vector<ReceivedMail> SmtpPeer::Messages(size_t count, int timeout_ms) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::vector<ReceivedMail> mails;
  for (;;) {
    mails.clear();
    // Files are numbered from 1 without gaps: the first missing .info ends the scan. Each pass
    // reads all of them again.
    for (int n = 1; std::filesystem::exists(dir_.File("out/" + std::to_string(n) + ".info")); ++n) {
      ReceivedMail mail;
      mail.message = ReadFileBytes(dir_.File("out/" + std::to_string(n) + ".eml"));
      std::istringstream info(ReadFileBytes(dir_.File("out/" + std::to_string(n) + ".info")));
      for (std::string line; std::getline(info, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) mail.info[line.substr(0, eq)] = line.substr(eq + 1);
      }
      mails.push_back(std::move(mail));
    }
    // With `count` 0 the first scan returns at once; after a timeout the caller gets fewer mails
    // than asked.
    if (mails.size() >= count || std::chrono::steady_clock::now() > until) return mails;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Takes the first match, with case significant. "Subject: a" followed by the line " b" gives "a
// b": a continuation keeps its leading blank, and only spaces at the start of the value are cut.
std::string MailHeader(const std::string& message, const std::string& name) {
  const size_t end = message.find("\r\n\r\n");
  std::string head = message.substr(0, end);
  std::string value;
  bool in = false;
  std::istringstream lines(head);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (in && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      value += line;
      continue;
    }
    if (in) break;
    if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
        line[name.size()] == ':') {
      value = line.substr(name.size() + 1);
      in = true;
    }
  }
  const size_t start = value.find_first_not_of(' ');
  return start == std::string::npos ? "" : value.substr(start);
}

std::string MimePartBody(const std::string& message, const std::string& marker) {
  // Starting at the first blank line keeps a marker in the message's own headers from matching.
  size_t at = message.find(marker, message.find("\r\n\r\n"));
  if (at == std::string::npos) return {};
  const size_t head_start = message.rfind("\r\n--", at);
  const size_t body_start = message.find("\r\n\r\n", at);
  if (head_start == std::string::npos || body_start == std::string::npos) return {};
  const std::string head = message.substr(head_start, body_start - head_start);
  // The CRLF before a boundary belongs to the boundary, not to the body.
  const size_t body_end = message.find("\r\n--", body_start + 4);
  const std::string body = message.substr(body_start + 4, body_end - body_start - 4);
  if (head.find("base64") != std::string::npos) return Base64Decode(body);
  if (head.find("quoted-printable") != std::string::npos) return QuotedPrintableDecode(body);
  return body;
}

}  // namespace corv::test
