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
#include <utility>
#include <vector>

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
upload_rate = int(sys.argv[5]) if len(sys.argv) > 5 else 0
send_rate = int(os.environ.get("CORV_FTP_SEND_RATE", "0"))
if upload_rate or send_rate:
    from pyftpdlib.handlers import ThrottledDTPHandler
    class Slow(ThrottledDTPHandler):
        read_limit = upload_rate
        write_limit = send_rate
        # Small reads, so that the limit holds from the first bytes on.
        ac_in_buffer_size = max(16, min(1024, upload_rate // 4))
    Handler.dtp_handler = Slow
# A server with a listing form of its own: MS-DOS style, or lines no one reads.
list_form = os.environ.get("CORV_FTP_LIST_FORM")
if list_form:
    import time
    from pyftpdlib.filesystems import AbstractedFS
    class FormFS(AbstractedFS):
        def format_list(self, basedir, listing, ignore_err=True):
            for name in listing:
                path = os.path.join(basedir, name)
                st = os.stat(path)
                when = time.strftime("%m-%d-%y  %I:%M%p", time.gmtime(st.st_mtime))
                kind = "<DIR>" if os.path.isdir(path) else str(st.st_size)
                line = "%s  %14s %s\r\n" % (when, kind, name)
                if list_form == "junk":
                    line = "?? %s\r\n" % name
                yield line.encode("utf8", self.cmd_channel.unicode_errors)
    Handler.abstracted_fs = FormFS
# Files the site will not serve, removals it refuses, and a log of uploads.
refuse = os.environ.get("CORV_FTP_REFUSE")
def ftp_RETR(self, file):
    if refuse and refuse in file:
        self.respond("550 Not for you:\x1b[2J %s." % os.path.basename(file))
        return
    return FTPHandler.ftp_RETR(self, file)
Handler.ftp_RETR = ftp_RETR
# A sender that writes in place: every time the size of a file named
# GROWING... is asked for (before each download), a kilobyte more is there.
if os.environ.get("CORV_FTP_GROW"):
    def ftp_SIZE(self, path):
        if "GROWING" in os.path.basename(path):
            with open(path, "ab") as f:
                f.write(b"g" * 1024)
        return FTPHandler.ftp_SIZE(self, path)
    Handler.ftp_SIZE = ftp_SIZE
if os.environ.get("CORV_FTP_REFUSE_DELETE"):
    def ftp_DELE(self, path):
        self.respond("550 Removal refused.")
    Handler.ftp_DELE = ftp_DELE
upload_log = os.environ.get("CORV_FTP_UPLOAD_LOG")
if upload_log:
    def on_file_received(self, file):
        with open(upload_log, "a") as log:
            log.write(os.path.basename(file) + "\n")
    Handler.on_file_received = on_file_received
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

  // The server's odder ways, each off unless set.
  struct Quirks {
    bool machine_listing = true;
    std::string list_form;       // "dos" (MS-DOS listings) or "junk" (unreadable lines)
    int send_rate = 0;           // bytes a second for listings and downloads
    int upload_rate = 0;         // bytes a second for uploads
    std::string refuse;          // downloads of names holding this get 550
    bool refuse_delete = false;  // every DELE gets 550
    bool grow = false;           // files named GROWING... grow before each download
    std::string upload_log;      // each upload's name is appended here
  };
  FtpTestServer(const std::string& root, const Quirks& quirks, int port = 0) {
    environment_ = {
        {"CORV_FTP_LIST_FORM", quirks.list_form},
        {"CORV_FTP_SEND_RATE", quirks.send_rate ? std::to_string(quirks.send_rate) : ""},
        {"CORV_FTP_REFUSE", quirks.refuse},
        {"CORV_FTP_REFUSE_DELETE", quirks.refuse_delete ? "1" : ""},
        {"CORV_FTP_GROW", quirks.grow ? "1" : ""},
        {"CORV_FTP_UPLOAD_LOG", quirks.upload_log}};
    Start(root, port, quirks.upload_rate, quirks.machine_listing, {});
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
      for (const auto& [name, value] : environment_)
        if (!value.empty()) ::setenv(name.c_str(), value.c_str(), 1);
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
  std::vector<std::pair<std::string, std::string>> environment_;
};

}  // namespace corv::test
