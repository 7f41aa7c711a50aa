/*
 * Takes an exclusive, non-blocking lock on a file in the installation folder and keeps its
 * descriptor open while the lock is held. The pid in the file only serves the message shown to a
 * second program; the lock alone decides.
 */
#include "station/InstallationLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/Paths.h"

namespace corv {

namespace {

// The pid the holder wrote into the file, or 0.
long HolderPid(int fd) {
  char text[32] = {};
  // Reading one byte less than the buffer keeps the text zero-terminated for strtol.
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  return pid > 0 ? pid : 0;
}

}  // namespace

InstallationLock::~InstallationLock() {
  Release();
}

bool InstallationLock::Acquire(const std::string& folder, std::string& why) {
  // Without this, a second call for the same folder would conflict with the object's own open
  // descriptor.
  Release();
  path_ = JoinPath(folder.empty() ? std::string(".") : folder, kFileName);
  const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    why = "Cannot open the installation lock " + path_ + ": " + std::strerror(errno);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, because later calls may change errno.
    const int error = errno;
    if (error == EWOULDBLOCK) {
      const long pid = HolderPid(fd);
      why = "The installation in " + folder + " is in use" +
            (pid > 0 ? " by process " + std::to_string(pid) : std::string()) + " (" + path_ + ")";
    } else {
      why = "Cannot lock the installation " + path_ + ": " + std::strerror(error);
    }
    ::close(fd);
    return false;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Written only after locking, so a losing program never erases the holder's pid. Truncating
  // first removes leftover digits of a longer pid.
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
  }
  fd_ = fd;
  return true;
}

void InstallationLock::Release() {
  if (fd_ < 0) return;
  // The file stays: removing it would race with a second runner that has
  // opened it and waits to lock it.
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace corv
