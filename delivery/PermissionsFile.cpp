/*
 * Finds the permissions file of an installation, judges whether it may be relied on, and turns its
 * lines into users. A path is first checked for existence, owner and mode; then the file is
 * opened, its tagged header read, and the user lines taken from where the header ended. A failure
 * on the way becomes a status, with a reason where the caller has to show one. Logins are off only
 * when nothing at all is at the path, so other failures must not be reported as a missing file.
 */
#include "delivery/PermissionsFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "core/TaggedFile.h"
#include "core/Text.h"
#include "delivery/DeliveryFolder.h"
#include "delivery/PermissionTexts.h"
#include "method/SettingsFile.h"
#include "method/SettingsKeys.h"

namespace corv {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The denied list: the text after the second comma from its first non-blank
// character up to the next blank.
std::string DeniedList(std::string_view rest) {
  size_t start = 0;
  while (start < rest.size() && IsBlank(rest[start])) ++start;
  size_t end = start;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  return std::string(rest.substr(start, end - start));
}

}  // namespace

// Splits at the first two commas only. "ann,pw,AB CD" gives the name "ann", the password "pw" and
// the denied list "AB"; further commas stay in the denied list.
std::optional<PermittedUser> ParseUserLine(std::string_view line) {
  if (line.empty() || IsControlChar(line[0])) return std::nullopt;
  const size_t comma = line.find(',');
  // A name of more than 99 characters is met by no comma where one must be.
  if (comma == 0 || comma == std::string_view::npos) return std::nullopt;
  const std::string_view name = line.substr(0, comma);
  if (Utf16Length(name) > kUserNameMax) return std::nullopt;
  const std::string_view rest = line.substr(comma + 1);
  const size_t second = rest.find(',');
  // Without a second comma `second` is npos and substr takes the whole rest: "ann,pw" is a user
  // with nothing denied.
  const std::string_view password = rest.substr(0, second);
  if (password.empty()) return std::nullopt;
  PermittedUser user{std::string(name), std::string(password), {}};
  if (second != std::string_view::npos) user.denied = DeniedList(rest.substr(second + 1));
  return user;
}

std::optional<std::vector<PermittedUser>> ReadUserLines(InputFile& file, std::string& problem) {
  perm_text::RegisterPermissionTexts();
  std::vector<PermittedUser> users;
  std::string line;
  // Three bytes a unit hold any line of kUserLineMax units, its ending and
  // one byte more: a line that fills the limit is too long.
  constexpr size_t kBytes = kUserLineMax * 3 + 3;
  for (int64_t number = 1; file.ReadLine(line, kBytes); ++number) {
    std::string_view text = line;
    if (text.ends_with('\n')) text.remove_suffix(1);
    if (text.ends_with('\r')) text.remove_suffix(1);
    // Both tests are needed. 2048 three-byte characters with CR LF take 6146 bytes, just under the
    // 6147 of kBytes, while 3000 ASCII letters fit the bytes but exceed the units.
    if (line.size() >= kBytes || Utf16Length(text) > kUserLineMax) {
      problem = Message(perm_text::kLineTooLong, {number, static_cast<int64_t>(kUserLineMax)});
      return std::nullopt;
    }
    std::optional<PermittedUser> user = ParseUserLine(text);
    // A line that is no user ends the list without an error; the users before it count and
    // whatever follows it is not read.
    if (!user) break;
    if (Utf16Length(user->denied) > kDeniedListMax) {
      problem = Message(perm_text::kDeniedTooLong, {number, static_cast<int64_t>(kDeniedListMax)});
      return std::nullopt;
    }
    users.push_back(std::move(*user));
  }
  return users;
}

std::optional<std::string> PermissionsFileRisk(unsigned owner_uid, unsigned mode,
                                               unsigned running_uid) {
  perm_text::RegisterPermissionTexts();
  // The mode is tested first, so a file with both faults is reported as writable by others.
  if ((mode & (S_IWGRP | S_IWOTH)) != 0) return LookupString(perm_text::kWritableByOthers);
  if (owner_uid != running_uid && owner_uid != 0) return LookupString(perm_text::kOwnedByOther);
  return std::nullopt;
}

PermissionsFile ReadPermissionsFile(const std::string& path, Host& host) {
  PermissionsFile out;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // Kept at once, because the lstat below may overwrite errno.
    const int error = errno;
    // A link to a share that is not mounted is no "no file": whoever made
    // the link meant logins to be in force.
    struct stat link {};
    if (error == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      perm_text::RegisterPermissionTexts();
      std::string target(4096, '\0');
      const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
      // readlink writes no terminator and answers the length, or -1 on failure, which leaves the
      // target empty in the message.
      target.resize(n > 0 ? static_cast<size_t>(n) : 0);
      out.status = PermissionsStatus::kUnreadable;
      out.problem = Message(perm_text::kFileDangling, {VisibleControlChars(target)});
      return out;
    }
    // Nothing is at the path, not even a link: the status stays kMissing and logins are not in
    // force.
    if (error == ENOENT) return out;
    out.status = PermissionsStatus::kUnreadable;
    out.problem = FileErrorText(error);
    return out;
  }
  if (auto risk = PermissionsFileRisk(st.st_uid, st.st_mode, ::geteuid())) {
    out.status = PermissionsStatus::kUnsafe;
    out.problem = std::move(*risk);
    return out;
  }
  InputFile file;
  if (!file.Open(path, true)) {
    out.status = PermissionsStatus::kUnreadable;
    out.problem = FileErrorText(file.error());
    return out;
  }
  return ReadOpenPermissionsFile(file, path, host);
}

PermissionsFile ReadOpenPermissionsFile(InputFile& file, const std::string& name, Host& host) {
  PermissionsFile out;
  TaggedList list;
  const int read = ReadTaggedHeader(file, name, kPermissionsFileType, false, list, host);
  if (read == kTaggedOutOfMemory) {
    out.status = PermissionsStatus::kUnreadable;
    out.problem = LookupString(msg::kOutOfMemory);
    return out;
  }
  if (read != kTaggedRead) {
    out.status = PermissionsStatus::kWrongType;
    return out;
  }
  // ReadUserLines carries on at the file's current position, so the header must have been read
  // first.
  std::optional<std::vector<PermittedUser>> users = ReadUserLines(file, out.problem);
  if (!users) {
    out.status = PermissionsStatus::kUnreadable;
    return out;
  }
  out.users = std::move(*users);
  out.status = PermissionsStatus::kRead;
  return out;
}

std::string PermissionsFilePath(const std::string& settings_path, const SettingsFile* settings) {
  const std::string named =
      settings != nullptr ? settings->Read(settings::kAuthorizationPermissionsFile) : std::string();
  if (named.empty()) return DeliveryFile(settings_path, std::string(kPermissionsFileName));
  const std::string native = ToNativePath(named);
  if (IsAbsolutePath(native)) return native;
  // A relative name counts from the settings file's folder, not from the working directory.
  return JoinPath(FolderPart(settings_path), native);
}

bool PermissionsFileRequired(const SettingsFile& settings) {
  return !settings.Read(settings::kAuthorizationPermissionsFile).empty() ||
         settings.Read(settings::kAuthorizationLoginsInForce) == 1;
}

}  // namespace corv
