/*
 * Keeps passwords outside the control file, filed under a setting and an account text, in memory
 * or in a file of tab-separated, percent-escaped lines. CredentialAccount and FtpCredentialAccount
 * build the account text, and FindAccount looks it up with a fallback to the older host-only form.
 * Both stores change their entries through Merge. The file store keeps no entries between calls:
 * Find loads the file anew, and Store loads it, merges and saves only if something changed. Load
 * and Save leave the reason for a failure in error_ and problem_, which the next Load resets.
 */
#include "method/CredentialStore.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/Text.h"

namespace corv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMask = "********";

using credential_text::kNoConfigFolder;
using credential_text::kNoLocation;
constexpr int kStoreTooLarge = 9671;  // "it is larger than %d bytes..."

// Changes only A to Z, whatever the locale, so the bytes of UTF-8 characters pass through intact.
std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// `text` with every byte `escaped` chooses written as %HH.
template <typename Pred>
std::string PercentEscape(std::string_view text, Pred escaped) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Without the unsigned cast a byte above 0x7F could be negative, and the shift below would
    // index outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (!escaped(byte)) {
      out += c;
      continue;
    }
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
  return out;
}

// A user name inside an account key: the key's own separators escaped.
std::string EscapeUser(std::string_view user) {
  // Escaping '%' as well keeps different users apart: "a@b" becomes "a%40b", while a user really
  // named "a%40b" becomes "a%2540b".
  return PercentEscape(
      user, [](unsigned char c) { return c == '@' || c == '/' || c == ':' || c == '%'; });
}
// As long as the largest file Load accepts, so no line of such a file can exceed it.
constexpr size_t kLineLimit = FileCredentialStore::kMaxBytes;
constexpr fs::perms kOwnerFile = fs::perms::owner_read | fs::perms::owner_write;

// Tab and line feed separate fields and lines, so they must not appear raw inside a field; '%'
// must be escaped for the text to be read back unchanged. Bytes from 0x80 up stay as they are.
bool NeedsEscape(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '%';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Matches(const Credential& entry, std::string_view setting, std::string_view server) {
  return entry.setting == setting && entry.server == server;
}

// Files `entry` into `entries`; true when that changed anything.
bool Merge(std::vector<Credential>& entries, const Credential& entry) {
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (!Matches(*it, entry.setting, entry.server)) continue;
    if (entry.secret.empty()) {
      // The erase invalidates the iterator, so the loop must end here.
      entries.erase(it);
      return true;
    }
    // Reporting an equal secret as no change lets the file store skip rewriting the file.
    if (it->secret == entry.secret) return false;
    it->secret = entry.secret;
    return true;
  }
  if (entry.secret.empty()) return false;
  entries.push_back(entry);
  return true;
}

// A line must hold exactly two tabs, or it gives nothing. The fields are unescaped only after the
// split, so a tab written as %09 cannot be mistaken for a separator.
std::optional<Credential> ParseLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  const size_t first = line.find('\t');
  if (first == std::string_view::npos) return std::nullopt;
  const size_t second = line.find('\t', first + 1);
  if (second == std::string_view::npos || line.find('\t', second + 1) != std::string_view::npos)
    return std::nullopt;
  return Credential{UnescapeCredentialField(line.substr(0, first)),
                    UnescapeCredentialField(line.substr(first + 1, second - first - 1)),
                    UnescapeCredentialField(line.substr(second + 1))};
}

std::string FormatLine(const Credential& entry) {
  return EscapeCredentialField(entry.setting) + '\t' + EscapeCredentialField(entry.server) + '\t' +
         EscapeCredentialField(entry.secret) + '\n';
}

// The entries go to a replacement that takes effect at Commit; after a failure at any step it is
// abandoned. The error is never left at 0 on failure: EIO stands in when the file object reports
// none. An empty list yields an empty file.
bool WriteStoreFile(const std::string& path, const std::vector<Credential>& entries, int& error) {
  OutputFile file;
  bool ok = file.Open(path, OutputFile::Mode::Replace, /*text_mode=*/false);
  for (size_t i = 0; ok && i < entries.size(); ++i) ok = file.Write(FormatLine(entries[i]));
  ok = ok && file.Commit();
  if (!ok) {
    error = file.error() != 0 ? file.error() : EIO;
    file.Abandon();
  }
  return ok;
}

}  // namespace

void RegisterCredentialTexts() {
  // The initialiser of a static local runs once, so callers may call this freely before looking up
  // a text.
  static const bool registered = [] {
    RegisterTexts({
        {kNoConfigFolder, "neither XDG_CONFIG_HOME nor HOME is set",
         "XDG_CONFIG_HOME 和 HOME 均未设置"},
        {kStoreTooLarge, "it is larger than %d bytes, so it is no credential store",
         "文件大于 %d 字节，不是凭据存储"},
        {kNoLocation, "(no credential store)", "（无凭据存储）"},
        {credential_text::kMethodNotSaved,
         "%s was not saved: its passwords cannot be kept in the credential store %s: %s",
         "%s 未保存：其密码无法保存到凭据存储 %s：%s"},
    });
    return true;
  }();
  (void)registered;
}

std::string CredentialAccount(std::string_view scheme, std::string_view host, int port,
                              std::string_view user, std::string_view database) {
  std::string out = LowerAscii(scheme) + "://" + EscapeUser(user) + "@" +
                    LowerAscii(TrimSpaces(host)) + ":" + std::to_string(port);
  if (!database.empty()) out += "/" + std::string(database);
  return out;
}

std::string FtpCredentialAccount(std::string_view address, std::string_view user) {
  std::string_view rest = TrimSpaces(address);
  if (const size_t scheme = rest.find("://"); scheme != std::string_view::npos)
    rest.remove_prefix(scheme + 3);
  if (const size_t folder = rest.find('/'); folder != std::string_view::npos)
    rest = rest.substr(0, folder);
  std::string_view host = rest;
  int port = 21;
  const size_t bracket = rest.rfind(']');
  const size_t colon = rest.rfind(':');
  // One colon (or one after a bracketed IPv6 address) starts the port.
  if (colon != std::string_view::npos &&
      (bracket != std::string_view::npos ? colon == bracket + 1 : rest.find(':') == colon)) {
    const std::string_view digits = rest.substr(colon + 1);
    int value = 0;
    bool number = !digits.empty() && digits.size() <= 5;
    for (const char c : digits) {
      number = number && c >= '0' && c <= '9';
      value = value * 10 + (c - '0');
    }
    // A suffix that is no number stays part of the host: "host:abc" is filed as host "host:abc"
    // with port 21.
    if (number) {
      host = rest.substr(0, colon);
      port = value;
    }
  }
  return CredentialAccount("ftp", host, port, user);
}

std::optional<std::string> CredentialStore::FindAccount(std::string_view setting,
                                                        const CredentialKey& key) {
  // The full account goes first, so an older host-only entry cannot override a password filed for
  // this very account.
  if (auto secret = Find(setting, key.account)) return secret;
  if (!key.legacy_server) return std::nullopt;
  return Find(setting, *key.legacy_server);
}

// The mask has a fixed length, so it does not give away the length of the password.
std::string MaskedPassword(std::string_view password) {
  return password.empty() ? std::string() : std::string(kMask);
}

std::string EscapeCredentialField(std::string_view text) {
  return PercentEscape(text, NeedsEscape);
}

std::string UnescapeCredentialField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must exist and be hexadecimal, or the '%' is kept as an ordinary character, as
    // in "%zz" or a final "%4". In "a%09b" the digits 0 and 9 give byte 9, a tab, and the index
    // then skips them.
    const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low < 0) {
      out += text[i];
      continue;
    }
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// ------------------------------------------------------------- In memory

std::optional<std::string> MemoryCredentialStore::Find(std::string_view setting,
                                                       std::string_view server) {
  for (const Credential& entry : entries_)
    if (Matches(entry, setting, server)) return entry.secret;
  return std::nullopt;
}

bool MemoryCredentialStore::Store(const std::vector<Credential>& entries) {
  // The result of Merge matters only where there is a file to rewrite, so it is ignored here.
  for (const Credential& entry : entries) Merge(entries_, entry);
  return true;
}

// ------------------------------------------------------------------ File

std::string FileCredentialStore::DefaultPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative or empty XDG_CONFIG_HOME is passed over in favour of HOME, so that the store does
  // not depend on the working directory.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/corvantile/credentials";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0')
    return std::string(home) + "/.config/corvantile/credentials";
  return {};
}

std::optional<std::string> FileCredentialStore::Find(std::string_view setting,
                                                     std::string_view server) {
  std::vector<Credential> entries;
  // An unreadable store looks like a missing password to the caller; error() and problem() tell
  // the two apart.
  if (!Load(entries)) return std::nullopt;
  for (const Credential& entry : entries)
    if (Matches(entry, setting, server)) return entry.secret;
  return std::nullopt;
}

std::string FileCredentialStore::location() const {
  RegisterCredentialTexts();
  return path_.empty() ? LookupString(kNoLocation) : path_;
}

std::string FileCredentialStore::problem() const {
  // The specific reason wins over the general text for the errno value.
  return problem_.empty() ? FileErrorText(error_) : problem_;
}

bool FileCredentialStore::Store(const std::vector<Credential>& entries) {
  std::vector<Credential> stored;
  // A store that cannot be read is not replaced: the passwords in it would
  // be lost.
  if (!Load(stored)) return false;
  bool changed = false;
  // Merge must stand on the left: with the operands swapped, the first change would short-circuit
  // the rest and leave the later entries unfiled.
  for (const Credential& entry : entries) changed = Merge(stored, entry) || changed;
  if (!changed) return true;
  return Save(stored);
}

bool FileCredentialStore::Load(std::vector<Credential>& entries) {
  RegisterCredentialTexts();
  entries.clear();
  error_ = 0;
  problem_.clear();
  if (path_.empty()) {
    error_ = ENOENT;
    problem_ = LookupString(kNoConfigFolder);
    return false;
  }
  std::error_code ec;
  if (!fs::exists(path_, ec)) {
    // A file that does not exist yet is an empty store, not a failure; this lets the first Store
    // create it.
    if (!ec) return true;
    error_ = ec.value();
    return false;
  }
  // A store someone made readable to others is closed again before use.
  fs::permissions(path_, kOwnerFile, fs::perm_options::replace, ec);
  InputFile file;
  if (!file.Open(path_, /*text_mode=*/false)) {
    error_ = file.error() != 0 ? file.error() : EIO;
    return false;
  }
  // The size is checked before any line is read. Because Load fails, Store returns before Save and
  // the large file stays untouched.
  if (file.Size() > static_cast<int64_t>(kMaxBytes)) {
    error_ = EFBIG;
    problem_ = Message(kStoreTooLarge, {static_cast<int64_t>(kMaxBytes)});
    return false;
  }
  std::string line;
  while (file.ReadLine(line, kLineLimit)) {
    if (line.empty() || line[0] == '#') continue;
    if (auto entry = ParseLine(line)) entries.push_back(std::move(*entry));
  }
  return true;
}

// The directory is made private first and the file exists with mode 0600
// before any secret is written: the replacement file takes the mode of the
// file it replaces.
bool FileCredentialStore::PrepareLocation() {
  std::error_code ec;
  const fs::path dir = fs::path(path_).parent_path();
  if (!dir.empty()) {
    fs::create_directories(dir, ec);
    // This also applies to a directory that already existed. A failure to create it or to set its
    // mode stops the save before any secret is written.
    if (!ec) fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec) {
      error_ = ec.value();
      return false;
    }
  }
  if (!fs::exists(path_, ec) && !WriteStoreFile(path_, {}, error_)) return false;
  fs::permissions(path_, kOwnerFile, fs::perm_options::replace, ec);
  if (ec) error_ = ec.value();
  return !ec;
}

bool FileCredentialStore::Save(const std::vector<Credential>& entries) {
  problem_.clear();
  if (path_.empty()) {
    error_ = ENOENT;
    problem_ = LookupString(kNoConfigFolder);
    return false;
  }
  // The order matters: PrepareLocation gives the file its private mode, and only then are the
  // secrets written.
  return PrepareLocation() && WriteStoreFile(path_, entries, error_);
}

}  // namespace corv
