#pragma once
// What the file-reader fuzz targets share: the input as a file the readers
// can open, a scratch folder for files they write, and a check that stops
// the run where an oracle fails.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace corv::fuzz {

inline void Check(bool condition) {
  if (!condition) std::abort();
}

// One memory file per process holds the current input.
inline int InputFd() {
  static const int fd = ::memfd_create("fuzz-input", MFD_CLOEXEC);
  return fd;
}

// The path under which the readers open the input.
inline std::string InputPath() {
  return "/proc/self/fd/" + std::to_string(InputFd());
}

// Replaces the memory file's contents with the input; false when that failed.
inline bool StoreInput(const uint8_t* data, size_t size) {
  const int fd = InputFd();
  if (fd < 0 || ::ftruncate(fd, 0) != 0) return false;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A folder made once per process for the files a target writes; empty when
// it could not be made.
inline const std::string& ScratchDir() {
  static const std::string dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "corv-fuzz-XXXXXX").string();
    return ::mkdtemp(tmpl.data()) != nullptr ? tmpl : std::string();
  }();
  return dir;
}

// Calls `check` with every line of `input` (split at LF, without it).
template <typename Fn>
void ForEachLine(std::string_view input, Fn check) {
  while (!input.empty()) {
    const size_t end = input.find('\n');
    check(input.substr(0, end));
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
}

}  // namespace corv::fuzz
