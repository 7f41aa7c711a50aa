/*
 * Serves typed reads from a cached parse of one settings file and writes single values back by
 * rebuilding the whole file. A read goes through Lookup to Current, which compares the file's
 * stamp, parses again if needed and hands back the cached document; the typed readers then convert
 * the value or use the caller's default. WriteString goes round the cache: it reads the file
 * afresh, sets one key, commits the new bytes and drops the stamp so that the next read parses
 * them. Const reads change the cached members, so even two reads at once would race.
 */
#include "method/SettingsFile.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "core/FileIO.h"
#include "core/TaggedFile.h"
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

// The whole file, when it can be read and is no larger than `max_bytes`;
// otherwise `error` says why.
std::optional<std::string> ReadWholeFile(const std::string& path, size_t max_bytes, int& error) {
  InputFile in;
  if (!in.Open(path, false)) {
    error = in.error();
    return std::nullopt;
  }
  std::string bytes;
  char chunk[16384];
  for (;;) {
    const size_t n = in.Read(chunk, sizeof chunk);
    if (n == 0) break;
    // Counts the bytes actually read, not the size from stat, so a file that grows meanwhile is
    // still caught. Exactly `max_bytes` is allowed.
    if (bytes.size() + n > max_bytes) {
      error = EFBIG;
      return std::nullopt;
    }
    bytes.append(chunk, n);
  }
  return bytes;
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

SettingsFile::SettingsFile(std::string path, Host* host) : path_(std::move(path)), host_(host) {}

const ProfileDocument& SettingsFile::Current() const {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    // Without a stamp, a file that appears later is parsed at the next read.
    stamp_.reset();
    document_ = ProfileDocument();
    return document_;
  }
  // Taken before the file is read: a change made during the read gives a different stamp next time
  // and so another parse.
  const Stamp stamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                    static_cast<int64_t>(st.st_size), Nanoseconds(st.st_mtim),
                    Nanoseconds(st.st_ctim)};
  if (stamp_ == stamp && !recently_changed_) return document_;
  int error = 0;
  std::optional<std::string> bytes = ReadWholeFile(path_, kMaxBytes, error);
  // An unreadable or oversized file counts as an empty document, so every key gives its default.
  document_ = ProfileDocument(bytes ? std::move(*bytes) : std::string());
  stamp_ = stamp;
  // Changed at 10.0 s and read at 11.5 s: 12.0 >= 11.5, so the next read parses again. Read at
  // 12.5 s, the cached document stands.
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
  // Repaired before it is cut, so that `limit` also counts the U+FFFD characters put in.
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
    int error = 0;
    std::optional<std::string> current = ReadWholeFile(path_, kMaxBytes, error);
    if (!current) return WriteFailed(error);
    bytes = std::move(*current);
  }
  ProfileDocument document(std::move(bytes));
  // A refused text leaves the file untouched and shows no notice.
  if (!document.Set(section, key, value)) return false;
  OutputFile out;
  // The chain stops at the first step that fails, and its error is the one reported.
  if (!out.Open(path_, "wb") || !out.Write(document.bytes()) || !out.Commit())
    return WriteFailed(out.error());
  stamp_.reset();
  failure_shown_ = false;
  return true;
}

bool SettingsFile::WriteFailed(int error) {
  if (host_ != nullptr && !failure_shown_) ReportWriteError(*host_, error, path_);
  failure_shown_ = true;
  return false;
}

}  // namespace corv
