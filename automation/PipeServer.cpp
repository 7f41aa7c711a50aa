#include "automation/PipeServer.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "automation/RemoteControl.h"
#include "core/Messages.h"
#include "platform/Clock.h"
#include "platform/Host.h"

namespace corv {

namespace {

constexpr int kCreateFailed = 9550;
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

void PipeServer::Open(const std::string& folder) {
  RegisterPipeTexts();
  Close();
  folder_ = folder.empty() ? PipeFolder() : folder;
  if (folder_.empty()) {
    // Without a login session there is no private runtime folder, and a
    // shared one would let other users drive the instrument.
    host_.Trace("No XDG_RUNTIME_DIR: remote control pipes are off");
    return;
  }
  bool ok = PrivateFolder(folder_);
  if (ok) {
    // One program per user serves the FIFOs: the lock tells a leftover
    // from FIFOs that another running program reads.
    lock_fd_ =
        ::open((folder_ + "/pipes.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    ok = lock_fd_ >= 0 && ::flock(lock_fd_, LOCK_EX | LOCK_NB) == 0;
    if (!ok && lock_fd_ >= 0) {
      ::close(lock_fd_);
      lock_fd_ = -1;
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
  if (lock_fd_ >= 0) ::close(lock_fd_);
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
