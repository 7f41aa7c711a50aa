#include "automation/PipeServer.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "automation/RemoteControl.h"
#include "core/Messages.h"
#include "platform/Clock.h"
#include "platform/Host.h"

namespace corv {

namespace {

constexpr int kCreateFailed = 9550;
// Names the installation whose program serves the folder.
constexpr const char* kInstallationFileName = "installation";
constexpr int kCreateRespondFailed = 9551;

void RegisterPipeTexts() {
  static const bool registered = [] {
    RegisterTexts({
        {kCreateFailed, "CreateNamedPipe failed", "CreateNamedPipe 失败"},
        {kCreateRespondFailed, "CreateNamedPipe (Respond) failed",
         "CreateNamedPipe (Respond) 失败"},
    });
    return true;
  }();
  (void)registered;
}

// A directory of this user that nobody else may enter.
bool PrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Creates the FIFO at `path`. An old FIFO of this user is a leftover (the
// caller holds the folder's lock, so no program serves it) and is replaced;
// anything else there is refused.
bool MakeFifo(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISFIFO(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if (::unlink(path.c_str()) != 0) return false;
  }
  return ::mkfifo(path.c_str(), 0600) == 0;
}

}  // namespace

std::string PipeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return {};
  return std::string(runtime) + "/corvantile";
}

std::string InstallationKey(const std::string& installation) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::weakly_canonical(
      std::filesystem::absolute(installation.empty() ? "." : installation, error), error);
  return full.lexically_normal().string();
}

std::string InstallationPipeFolder(const std::string& folder, const std::string& installation) {
  // FNV-1a: a short stable name; the folder's own file says whose it is.
  uint64_t digest = 14695981039346656037ull;
  for (const char c : InstallationKey(installation)) {
    digest ^= static_cast<unsigned char>(c);
    digest *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
  return folder + "-" + hex;
}

std::string ServedInstallation(const std::string& folder) {
  const int fd = ::open((folder + "/" + kInstallationFileName).c_str(),
                        O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  char text[4096];
  const ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

bool PipeServer::LockFolder(const std::string& folder) {
  // One program per user serves the FIFOs of a folder: the lock tells a
  // leftover from FIFOs that another running program reads.
  lock_fd_ =
      ::open((folder + "/pipes.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock_fd_ >= 0 && ::flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) return true;
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
  return false;
}

void PipeServer::Open(const std::string& folder, const std::string& installation) {
  RegisterPipeTexts();
  Close();
  folder_ = folder.empty() ? PipeFolder() : folder;
  if (folder_.empty()) {
    // Without a login session there is no private runtime folder, and a
    // shared one would let other users drive the instrument.
    host_.Trace("No XDG_RUNTIME_DIR: remote control pipes are off");
    return;
  }
  const bool private_folder = PrivateFolder(folder_);
  bool ok = private_folder && LockFolder(folder_);
  if (private_folder && !ok && !installation.empty()) {
    // Another installation's program serves the usual names; a second
    // instrument of the same user gets FIFOs of its own instead of nothing.
    const std::string own = InstallationPipeFolder(folder_, installation);
    ok = PrivateFolder(own) && LockFolder(own);
    host_.Trace(ok ? "Remote control pipes of this installation are in " + own + ": " + folder_ +
                         " is served by another program"
                   : "Remote control pipes are off: " + folder_ + " and " + own +
                         " are served by other programs");
    if (!ok) return;
    folder_ = own;
  }
  if (ok && !installation.empty()) {
    const int fd = ::open((folder_ + "/" + kInstallationFileName).c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      const std::string key = InstallationKey(installation);
      [[maybe_unused]] const ssize_t n = ::write(fd, key.data(), key.size());
      ::close(fd);
    }
  }
  request_path_ = folder_ + "/" + kRequestFifoName;
  reply_path_ = folder_ + "/" + kReplyFifoName;
  if (ok && MakeFifo(request_path_)) {
    request_fd_ = ::open(request_path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (request_fd_ < 0) ::unlink(request_path_.c_str());
  }
  if (request_fd_ < 0) host_.Warn(Message(kCreateFailed));
  reply_created_ = ok && MakeFifo(reply_path_);
  if (!reply_created_) host_.Warn(Message(kCreateRespondFailed));
}

void PipeServer::Close() {
  if (request_fd_ >= 0) {
    ::close(request_fd_);
    ::unlink(request_path_.c_str());
    request_fd_ = -1;
  }
  if (reply_fd_ >= 0) ::close(reply_fd_);
  reply_fd_ = -1;
  if (reply_created_) ::unlink(reply_path_.c_str());
  reply_created_ = false;
  if (lock_fd_ >= 0) {
    ::unlink((folder_ + "/" + kInstallationFileName).c_str());
    ::close(lock_fd_);
  }
  lock_fd_ = -1;
  reader_.Reset();
}

void PipeServer::DropWaitingBytes() {
  uint8_t bytes[4096];
  while (::read(request_fd_, bytes, sizeof bytes) > 0) {
  }
}

void PipeServer::Poll() {
  if (request_fd_ < 0) return;
  const int64_t now = clock_.NowMs();
  if (reader_.DropStale(now)) {
    // Its writer died mid-frame while another client kept the FIFO open:
    // the bytes after it are that client's, and its frames may be cut.
    DropWaitingBytes();
    host_.Trace("Dropped an unfinished request");
  }
  uint8_t bytes[kPipeHeaderSize + kPipePayloadMax];
  for (;;) {
    const size_t want = reader_.Wanted();
    if (want == 0) break;
    const ssize_t n = ::read(request_fd_, bytes, want);
    if (n == 0) {
      // Every writer has gone: what it left half-written is not the start
      // of the next client's frame, and its unread replies are not either.
      reader_.Reset();
      if (reply_fd_ >= 0) ::close(reply_fd_);
      reply_fd_ = -1;
      return;
    }
    if (n < 0) return;  // nothing more yet: the frame completes on a later tick
    reader_.Feed(std::span<const uint8_t>(bytes, static_cast<size_t>(n)), now);
    if (reader_.refused()) {
      DropWaitingBytes();
      return;
    }
  }
  const std::optional<PipeFrame> frame = reader_.Take();
  if (!frame) return;
  host_.Trace("Received request");
  const PipeReply reply = ServePipeRequest(*frame, control_);
  if (!reply.bytes.empty()) Send(reply);
}

void PipeServer::Send(const PipeReply& reply) {
  if (!reply_created_) return;
  if (reply_fd_ < 0) {
    // Opening the write end fails while no client has the reply FIFO open;
    // the reply is then lost, as a failed write is.
    reply_fd_ = ::open(reply_path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  }
  if (reply_fd_ >= 0) {
    // A reply to a client that has gone must not end the program. SIGPIPE
    // is held back for this write only: ignoring it for the whole process
    // would pass that on to every program a post-run command starts.
    sigset_t pipe_signal, before;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
    const ssize_t n = ::write(reply_fd_, reply.bytes.data(), reply.bytes.size());
    if (n < 0 && errno == EPIPE) {
      const timespec none{};
      ::sigtimedwait(&pipe_signal, nullptr, &none);
      ::close(reply_fd_);
      reply_fd_ = -1;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  host_.Trace(reply.debug_line);
}

}  // namespace corv
