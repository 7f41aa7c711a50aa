/*
 * Looks up and updates passwords by their setting and server pair, either in a vector or in a
 * tab-separated text file. Both stores use the same merge step. The file store caches no entries:
 * each lookup parses the file again, and each update loads every entry, merges the new ones in
 * memory and rewrites the whole file if something changed. Escaping keeps tabs and line ends out
 * of the fields, so the line parser can split on raw tabs. After a failed update, the error field
 * holds an errno value.
 */
#include "method/CredentialStore.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/FileIO.h"

namespace corv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMask = "********";
constexpr size_t kLineLimit = FileCredentialStore::kMaxBytes;
constexpr fs::perms kOwnerFile = fs::perms::owner_read | fs::perms::owner_write;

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
    // An empty secret means removal. Returning straight after the erase matters because the
    // iterator is no longer valid.
    if (entry.secret.empty()) {
      entries.erase(it);
      return true;
    }
    // An identical secret counts as no change, which lets the file store skip the rewrite.
    if (it->secret == entry.secret) return false;
    it->secret = entry.secret;
    return true;
  }
  if (entry.secret.empty()) return false;
  entries.push_back(entry);
  return true;
}

std::optional<Credential> ParseLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  const size_t first = line.find('\t');
  if (first == std::string_view::npos) return std::nullopt;
  const size_t second = line.find('\t', first + 1);
  // Exactly two tabs are required. A tab inside a field was written as %09, so a third raw tab
  // means the line is not in this format.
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

bool WriteStoreFile(const std::string& path, const std::vector<Credential>& entries, int& error) {
  OutputFile file;
  bool ok = file.Open(path, OutputFile::Mode::Replace, /*text_mode=*/false);
  for (size_t i = 0; ok && i < entries.size(); ++i) ok = file.Write(FormatLine(entries[i]));
  ok = ok && file.Commit();
  if (!ok) {
    // Falls back to EIO so that a failure is never reported with error 0.
    error = file.error() != 0 ? file.error() : EIO;
    file.Abandon();
  }
  return ok;
}

}  // namespace

std::string MaskedPassword(std::string_view password) {
  // The mask has a fixed length, so it does not reveal how long the password is.
  return password.empty() ? std::string() : std::string(kMask);
}

std::string EscapeCredentialField(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Without the unsigned conversion, bytes from 0x80 up could be negative where char is signed:
    // they would pass the < 0x20 test and index kHex out of bounds. As it is, UTF-8 text is kept
    // unescaped.
    const auto byte = static_cast<unsigned char>(c);
    if (!NeedsEscape(byte)) {
      out += c;
      continue;
    }
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
  return out;
}

std::string UnescapeCredentialField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Needs two more characters after the '%'. An incomplete or non-hex sequence such as "%4" or
    // "%G1" is copied literally.
    const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low < 0) {
      out += text[i];
      continue;
    }
    out += static_cast<char>(high * 16 + low);
    // Skips the two digits so that decoded output is not decoded again: "%2509" gives "%09", not a
    // tab.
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
  for (const Credential& entry : entries) Merge(entries_, entry);
  return true;
}

// ------------------------------------------------------------------ File

std::string FileCredentialStore::DefaultPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored and HOME is tried instead.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/corvantile/credentials";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0')
    return std::string(home) + "/.config/corvantile/credentials";
  return {};
}

std::optional<std::string> FileCredentialStore::Find(std::string_view setting,
                                                     std::string_view server) {
  std::vector<Credential> entries;
  if (!Load(entries)) return std::nullopt;
  for (const Credential& entry : entries)
    if (Matches(entry, setting, server)) return entry.secret;
  return std::nullopt;
}

bool FileCredentialStore::Store(const std::vector<Credential>& entries) {
  std::vector<Credential> stored;
  // Stops here because saving after a failed load would replace the existing file with just the
  // new entries.
  if (!Load(stored)) {
    error_ = EINVAL;
    return false;
  }
  bool changed = false;
  // Merge stands left of || so that it runs for every entry; the other way round, the first change
  // would short-circuit the rest.
  for (const Credential& entry : entries) changed = Merge(stored, entry) || changed;
  if (!changed) return true;
  return Save(stored);
}

bool FileCredentialStore::Load(std::vector<Credential>& entries) const {
  entries.clear();
  if (path_.empty()) return false;
  std::error_code ec;
  // A missing file is a valid empty store, whereas an error while checking for it is a failed
  // load.
  if (!fs::exists(path_, ec)) return !ec;
  // A store someone made readable to others is closed again before use.
  fs::permissions(path_, kOwnerFile, fs::perm_options::replace, ec);
  InputFile file;
  if (!file.Open(path_, /*text_mode=*/false) || file.Size() > static_cast<int64_t>(kMaxBytes))
    return false;
  std::string line;
  while (file.ReadLine(line, kLineLimit)) {
    if (line.empty() || line[0] == '#') continue;
    // Lines that do not parse are skipped. Like blank and '#' lines, they are not kept in the
    // entries, so the next save drops them.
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
    if (!ec) fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec) {
      error_ = ec.value();
      return false;
    }
  }
  // Writing no entries creates an empty file, whose mode can then be set before the secrets
  // follow.
  if (!fs::exists(path_, ec) && !WriteStoreFile(path_, {}, error_)) return false;
  fs::permissions(path_, kOwnerFile, fs::perm_options::replace, ec);
  if (ec) error_ = ec.value();
  return !ec;
}

bool FileCredentialStore::Save(const std::vector<Credential>& entries) {
  if (path_.empty()) {
    error_ = ENOENT;
    return false;
  }
  return PrepareLocation() && WriteStoreFile(path_, entries, error_);
}

}  // namespace corv
