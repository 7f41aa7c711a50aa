#pragma once
// A file-size limit (RLIMIT_FSIZE) for the test process while it lives:
// writes past `bytes` really fail (EFBIG), as on a full disk, whoever runs
// the test (a read-only folder does not stop root).

#include <sys/resource.h>

#include <csignal>
#include <cstddef>

namespace corv::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(size_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    // Past the limit the write fails instead of the signal ending the test.
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previous_handler_)(int) = SIG_DFL;
};

}  // namespace corv::test
