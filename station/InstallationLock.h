#pragma once
// One acquiring program per installation: two runners on one folder would
// write the same data files, results and run status. The lock is a file in
// the installation's folder held with an advisory lock for as long as the
// holder lives; the kernel drops it when the process ends, however it ends.
//
// The file is private to its owner (0600, never followed through a link),
// so no other user can open it to hold its lock, and a file that another
// user made is not trusted. A lock is only a lock while its path still
// names the locked file: a taker checks that after locking and tries again
// when the file went away meanwhile, and a holder whose file was deleted or
// replaced takes a new one (Keep).

#include <sys/types.h>

#include <string>

namespace corv {

class InstallationLock {
 public:
  static constexpr const char* kFileName = "corvantile.lock";
  // How often a holder runs Keep.
  static constexpr int kCheckPeriodMs = 1000;

  InstallationLock() = default;
  ~InstallationLock();
  InstallationLock(const InstallationLock&) = delete;
  InstallationLock& operator=(const InstallationLock&) = delete;

  // Takes the lock of the installation in `folder`. False with `why` set
  // (naming the process that holds it, when that process still runs) when
  // it cannot.
  bool Acquire(const std::string& folder, std::string& why);
  // The holder's periodic check: true while the path names the held file.
  // A file deleted or replaced is taken again under the path (the old one
  // stays held until then); false with `why` set when that fails, which
  // means another program may now run on the installation.
  bool Keep(std::string& why);
  // Removes the file (while the path still names it) and drops the lock.
  void Release();
  bool held() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  // The locked descriptor of a file that `path_` names, or -1 with `why`.
  int Take(std::string& why) const;

  int fd_ = -1;
  std::string folder_;
  std::string path_;
};

}  // namespace corv
