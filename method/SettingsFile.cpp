#include "method/SettingsFile.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <utility>

#include "core/FileIO.h"
#include "core/Text.h"

namespace corv {

namespace {

// Longer than any file system's time step (two seconds on FAT).
constexpr int64_t kTimeStepNs = 2'000'000'000;

int64_t Nanoseconds(const timespec& t) {
  return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

int64_t NowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

// The whole file, when it can be read and is no larger than `max_bytes`.
std::optional<std::string> ReadWholeFile(const std::string& path, size_t max_bytes) {
  InputFile in;
  if (!in.Open(path, false)) return std::nullopt;
  std::string bytes;
  char chunk[16384];
  for (;;) {
    const size_t n = in.Read(chunk, sizeof chunk);
    if (n == 0) break;
    if (bytes.size() + n > max_bytes) return std::nullopt;
    bytes.append(chunk, n);
  }
  return bytes;
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

SettingsFile::SettingsFile(std::string path) : path_(std::move(path)) {}

const ProfileDocument& SettingsFile::Current() const {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    stamp_.reset();
    document_ = ProfileDocument();
    return document_;
  }
  const Stamp stamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                    static_cast<int64_t>(st.st_size), Nanoseconds(st.st_mtim),
                    Nanoseconds(st.st_ctim)};
  if (stamp_ == stamp && !recently_changed_) return document_;
  std::optional<std::string> bytes = ReadWholeFile(path_, kMaxBytes);
  document_ = ProfileDocument(bytes ? std::move(*bytes) : std::string());
  stamp_ = stamp;
  recently_changed_ = std::max(stamp.modified_ns, stamp.changed_ns) + kTimeStepNs >= NowNs();
  return document_;
}

std::optional<std::string_view> SettingsFile::Lookup(std::string_view section,
                                                     std::string_view key) const {
  std::optional<std::string_view> value = Current().Find(section, key);
  if (value) value = UnquoteProfileValue(*value);
  return value;
}

int SettingsFile::ReadInt(std::string_view section, std::string_view key, int default_value) const {
  const std::optional<std::string_view> value = Lookup(section, key);
  return value ? ParseProfileInt(*value, default_value) : default_value;
}

std::string SettingsFile::ReadString(std::string_view section, std::string_view key,
                                     std::string_view default_value, size_t limit) const {
  const std::optional<std::string_view> value = Lookup(section, key);
  const std::string text = SanitizeUtf8(value ? *value : TrimTrailingBlanks(default_value));
  return std::string(CutToUtf16Units(text, limit));
}

double SettingsFile::ReadReal(std::string_view section, std::string_view key,
                              double default_value) const {
  const std::optional<std::string_view> value = Lookup(section, key);
  return value ? ParseProfileReal(*value, default_value) : default_value;
}

bool SettingsFile::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
  std::string bytes;
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0) {
    // A file that cannot be read whole is never replaced.
    std::optional<std::string> current = ReadWholeFile(path_, kMaxBytes);
    if (!current) return false;
    bytes = std::move(*current);
  }
  ProfileDocument document(std::move(bytes));
  if (!document.Set(section, key, value)) return false;
  OutputFile out;
  if (!out.Open(path_, "wb") || !out.Write(document.bytes()) || !out.Commit()) return false;
  stamp_.reset();
  return true;
}

}  // namespace corv
