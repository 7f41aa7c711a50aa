#pragma once
// A fresh directory per test, removed afterwards, and small file helpers.

#include <filesystem>
#include <string>

namespace corv::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// A file's bytes and modification time, to tell that nothing rewrote it.
struct FileState {
  std::string bytes;
  std::filesystem::file_time_type time;
  bool operator==(const FileState&) const = default;
};
inline FileState StateOf(const std::string& path) {
  return {ReadFileBytes(path), std::filesystem::last_write_time(path)};
}

// Directory of the real chromatograms shared with the project
// (CORV_REAL_DATA overrides the one the build was configured with).
std::string RealDataDir();
// Directory of the project's own fixtures, tests/data.
std::string TestDataDir();

}  // namespace corv::test
