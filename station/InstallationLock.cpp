#include "station/InstallationLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "core/Paths.h"

namespace corv {

namespace {

// How often a lock file that vanished between opening and locking it is
// opened again before giving up.
constexpr int kTakeAttempts = 8;

// The pid the holder wrote into the file when that process still runs, or 0.
long LiveHolderPid(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  if (pid <= 0) return 0;
  // A number left by a holder that has ended names nobody.
  const bool alive = ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
  return alive ? pid : 0;
}

// Whether `path` (not followed through a link) is the file `st` describes.
bool NamesFile(const std::string& path, const struct stat& st) {
  struct stat now {};
  return ::lstat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
}

std::string BusyText(const std::string& folder, const std::string& path, long pid) {
  return "The installation in " + folder + " is in use" +
         (pid > 0 ? " by process " + std::to_string(pid) : std::string(" by another program")) +
         " (" + path + ")";
}

}  // namespace

InstallationLock::~InstallationLock() {
  Release();
}

int InstallationLock::Take(std::string& why) const {
  for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
    // Private from the start: a file others may read is a file others may
    // open and lock.
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      why = "Cannot open the installation lock " + path_ + ": " + std::strerror(errno);
      return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
      why = "The installation lock " + path_ + " is not a file of this user" +
            (S_ISREG(st.st_mode) ? " (its owner is user " + std::to_string(st.st_uid) + ")"
                                 : std::string());
      ::close(fd);
      return -1;
    }
    // A lock file an earlier version left readable to others.
    if ((st.st_mode & 077) != 0) ::fchmod(fd, 0600);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      why = error == EWOULDBLOCK
                ? BusyText(folder_, path_, LiveHolderPid(fd))
                : "Cannot lock the installation " + path_ + ": " + std::strerror(error);
      ::close(fd);
      return -1;
    }
    if (NamesFile(path_, st)) {
      const std::string pid = std::to_string(::getpid()) + "\n";
      if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
      }
      return fd;
    }
    // Its holder removed it after we opened it (or it was replaced): the
    // lock of a file nobody can find guards nothing.
    ::close(fd);
  }
  why = "Cannot lock the installation " + path_ + ": its lock file keeps changing";
  return -1;
}

bool InstallationLock::Acquire(const std::string& folder, std::string& why) {
  Release();
  folder_ = folder.empty() ? std::string(".") : folder;
  path_ = JoinPath(folder_, kFileName);
  fd_ = Take(why);
  return fd_ >= 0;
}

bool InstallationLock::Keep(std::string& why) {
  if (fd_ < 0) {
    why = "The installation is not locked";
    return false;
  }
  struct stat held {};
  if (::fstat(fd_, &held) == 0 && NamesFile(path_, held)) return true;
  // Deleted or replaced: a program started now would find no lock. The old
  // file stays locked until the new one is.
  const int fd = Take(why);
  if (fd < 0) {
    why = "The installation lock " + path_ + " was removed and could not be taken again: " + why;
    return false;
  }
  ::close(fd_);
  fd_ = fd;
  return true;
}

void InstallationLock::Release() {
  if (fd_ < 0) return;
  // Removed while still locked: a runner that opened it meanwhile finds,
  // once it has the lock, that the path no longer names it, and tries again.
  struct stat held {};
  if (::fstat(fd_, &held) == 0 && NamesFile(path_, held)) ::unlink(path_.c_str());
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace corv
