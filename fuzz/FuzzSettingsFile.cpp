// Arbitrary bytes as the settings file. Reads must stay within their limits
// and return valid UTF-8; a write must succeed, read back, and leave every
// other key's value as it was.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/Text.h"
#include "method/SettingsFile.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void RemoveWorkDir();

// Kept for the whole run (never destroyed) so that the exit handler can still
// remove the folder.
const std::string& WorkDir() {
  static const std::string* const dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "fuzz-settings-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) return new std::string();
    std::atexit(RemoveWorkDir);
    return new std::string(tmpl);
  }();
  return *dir;
}

void RemoveWorkDir() {
  std::error_code ec;
  std::filesystem::remove_all(WorkDir(), ec);
}

bool StoreInput(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return done == size;
}

// A read as the callers make it, checked against its limit.
std::string ReadChecked(const corv::SettingsFile& file, std::string_view section,
                        std::string_view key, size_t limit) {
  std::string value = file.ReadString(section, key, "default", limit);
  Check(corv::Utf16Length(value) <= limit);
  Check(corv::SanitizeUtf8(value) == value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)corv::ParseProfileInt(text, 7);
  (void)corv::ParseProfileReal(text, 7.0);
  if (WorkDir().empty()) return 0;
  const std::string path = WorkDir() + "/MELDRIX.INI";
  if (!StoreInput(path, data, size)) return 0;

  corv::SettingsFile file(path);
  (void)file.ReadInt("Polling", "Acquisition", 250);
  (void)file.ReadReal("Print", "TopMarginCM", 0.0);
  (void)ReadChecked(file, "Ostrand", "Model", 3);
  const std::string temperature = ReadChecked(file, "Polling", "Temperature", 531);
  const std::string tooltips = ReadChecked(file, "Display", "Tooltips", 531);

  Check(file.WriteString("Polling", "Acquisition", "123"));
  Check(file.ReadInt("Polling", "Acquisition", 250) == 123);
  Check(ReadChecked(file, "Polling", "Temperature", 531) == temperature);
  Check(ReadChecked(file, "Display", "Tooltips", 531) == tooltips);
  return 0;
}
