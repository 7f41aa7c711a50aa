#pragma once
// The installation's settings file MELDRIX.INI, read and written with the
// platform's private-profile rules (see ProfileDocument): sections and keys
// without regard to case, the caller's default for whatever is missing, and
// every change written to the file at once.
//
// Reads go to the file as it is at the moment of the call, so an edit made
// while the program runs counts at the next read. The parsed file is kept and
// parsed again only when the file's identity, size or times change; a file
// changed within the last two seconds is read again every time, because the
// file system's clock may not have ticked between two edits.
//
// One object per path, used from the one program thread.
//
// A write that fails (a full disk, a read-only folder) is shown through the
// host as a file notice, once: the next failures are silent until a write
// succeeds again, so a value written on every run or tick does not bury the
// user in notices.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "method/ProfileDocument.h"
#include "method/SettingsKeys.h"
#include "method/SettingsLocation.h"

namespace corv {

class Host;

class SettingsFile {
 public:
  // A file larger than this is not a settings file: reads give the defaults
  // and writes leave it alone.
  static constexpr size_t kMaxBytes = 4 << 20;

  // `host` receives the notice of a failed write; none: failures are silent.
  explicit SettingsFile(std::string path, Host* host = nullptr);
  const std::string& path() const { return path_; }
  void set_host(Host* host) { host_ = host; }

  // The platform's profile integer read: the value's leading sign and digits
  // ("12abc" is 12, "0x1F" is 31); a missing key, an empty value or one
  // without digits gives `default_value`. See ParseProfileInt.
  int ReadInt(std::string_view section, std::string_view key, int default_value) const;

  // The platform's profile string read: the value without the blanks around
  // it and without one pair of enclosing quotes, or `default_value` (without
  // trailing blanks) when the key is missing. An empty value is returned
  // empty. Invalid UTF-8 becomes U+FFFD; the result is cut to `limit` UTF-16
  // units without splitting a character.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view default_value, size_t limit) const;

  // A real read as a string; `default_value` when it is missing, empty or
  // not a number. See ParseProfileReal.
  double ReadReal(std::string_view section, std::string_view key, double default_value) const;

  // Writes "key=value" into the file at once (see ProfileDocument::Set),
  // creating the file when it is missing. Returns false when the file could
  // not be read or written (shown once, see above) or the text cannot stand
  // on one line; callers need not look, as the platform's profile write is
  // not looked at.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);

  // The same operations on the keys declared in SettingsKeys.h.
  int Read(const IntSetting& setting) const {
    return ReadInt(setting.section, setting.key, setting.default_value);
  }
  std::string Read(const TextSetting& setting) const {
    return ReadString(setting.section, setting.key, setting.default_value, setting.limit);
  }
  double Read(const RealSetting& setting) const {
    return ReadReal(setting.section, setting.key, setting.default_value);
  }
  template <typename Setting>
  bool Write(const Setting& setting, std::string_view value) {
    return WriteString(setting.section, setting.key, value);
  }

 private:
  // What tells one version of the file from another without reading it.
  struct Stamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modified_ns = 0;
    int64_t changed_ns = 0;
    bool operator==(const Stamp&) const = default;
  };

  // The value of the key as the file holds it now, or nothing.
  std::optional<std::string_view> Lookup(std::string_view section, std::string_view key) const;
  const ProfileDocument& Current() const;

  bool WriteFailed(int error);

  std::string path_;
  Host* host_ = nullptr;
  bool failure_shown_ = false;  // since the last write that succeeded
  mutable ProfileDocument document_;
  mutable std::optional<Stamp> stamp_;  // the version document_ holds
  mutable bool recently_changed_ = false;
};

}  // namespace corv
