#pragma once
// One acquiring program per installation: two runners on one folder would
// write the same data files, results and run status. The lock is a file in
// the installation's folder held with an advisory lock for as long as the
// holder lives; the kernel drops it when the process ends, however it ends.

#include <string>

namespace corv {

class InstallationLock {
 public:
  static constexpr const char* kFileName = "corvantile.lock";

  InstallationLock() = default;
  ~InstallationLock();
  InstallationLock(const InstallationLock&) = delete;
  InstallationLock& operator=(const InstallationLock&) = delete;

  // Takes the lock of the installation in `folder`. False with `why` set
  // (naming the process that holds it, when known) when it cannot.
  bool Acquire(const std::string& folder, std::string& why);
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace corv
