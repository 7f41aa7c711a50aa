/*
 * Gives each test its own directory on disk and reads and writes whole files as raw bytes, so CRLF
 * endings survive.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace corv::test {

TempDir::TempDir() {
  // mkdtemp replaces the X characters in place, so path_ is copied only afterwards.
  std::string tmpl = (std::filesystem::temp_directory_path() / "corv-test-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  // Read-only files inside are removed too: the directory is writable.
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFileBytes(const std::string& path) {
  // A file that cannot be opened reads as empty.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string RealDataDir() {
  const char* env = std::getenv("CORV_REAL_DATA");
  // A variable set to an empty string still overrides the default.
  return env ? env : CORV_REAL_DATA_DIR;
}

std::string TestDataDir() {
  const char* env = std::getenv("CORV_TEST_DATA");
  return env ? env : CORV_TEST_DATA_DIR;
}

}  // namespace corv::test
