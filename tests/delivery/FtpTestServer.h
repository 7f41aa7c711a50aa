#pragma once
// A real FTP server on loopback for the tests: Debian's pyftpdlib with one
// user whose home is `root`, on a free port (or the one asked for), active
// mode allowed. The test fails when the server cannot start; it never skips.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/LoopbackPort.h"

namespace corv::test {

inline constexpr const char* kFtpServerScript = R"PY(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
import logging
import os
logging.basicConfig(level=logging.WARNING)
root, user, password, port = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")
class Handler(FTPHandler):
    def on_login(self, username):
        # A server without a chroot: the login lands in a folder below the top.
        home = os.environ.get("CORV_FTP_HOME")
        if home:
            self.fs.cwd = home
Handler.authorizer = authorizer
if os.environ.get("CORV_FTP_NO_MLSD"):
    Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k not in ("MLSD", "MLST")}
if len(sys.argv) > 5:
    from pyftpdlib.handlers import ThrottledDTPHandler
    class Slow(ThrottledDTPHandler):
        read_limit = int(sys.argv[5])
    Handler.dtp_handler = Slow
server = FTPServer(("127.0.0.1", port), Handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
)PY";

class FtpTestServer {
 public:
  static constexpr const char* kUser = "plant";
  static constexpr const char* kPassword = "s3cret-Pw";

  // `upload_bytes_per_second` > 0 slows uploads down to that rate; without
  // `machine_listing` the server knows no MLSD, as many older ones.
  // `home`, when given, is the folder below the top where a login lands
  // ("/home/plant"), as on a server that does not chroot its users.
  explicit FtpTestServer(const std::string& root, int port = 0, int upload_bytes_per_second = 0,
                         bool machine_listing = true, const std::string& home = {}) {
    Start(root, port, upload_bytes_per_second, machine_listing, home);
  }
  ~FtpTestServer() { Stop(); }
  FtpTestServer(const FtpTestServer&) = delete;
  FtpTestServer& operator=(const FtpTestServer&) = delete;

  bool running() const { return pid_ > 0 && port_ > 0; }
  int port() const { return port_; }
  // "127.0.0.1:port", as the address setting holds it.
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  void Start(const std::string& root, int port, int rate, bool machine_listing,
             const std::string& home) {
    int out[2];
    if (::pipe(out) != 0) return;
    const std::string port_text = std::to_string(port);
    const std::string rate_text = std::to_string(rate);
    pid_ = ::fork();
    if (pid_ == 0) {
      if (!machine_listing) ::setenv("CORV_FTP_NO_MLSD", "1", 1);
      if (!home.empty()) ::setenv("CORV_FTP_HOME", home.c_str(), 1);
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      ::execl("/usr/bin/python3", "python3", "-c", kFtpServerScript, root.c_str(), kUser, kPassword,
              port_text.c_str(), rate > 0 ? rate_text.c_str() : nullptr,
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    std::FILE* from = ::fdopen(out[0], "r");
    char line[32] = {};
    if (from != nullptr && std::fgets(line, sizeof line, from) != nullptr) port_ = std::atoi(line);
    if (from != nullptr) std::fclose(from);
    if (port_ <= 0) Stop();
  }

  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace corv::test
