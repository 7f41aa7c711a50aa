#pragma once
// Where the method's passwords (the e-mail account, each channel's FTP
// account, the results database) are kept instead of the control file:
// filed under the control file key they belong to and the account they are
// for (scheme, host, port, user and database, see CredentialAccount), so
// that two accounts on one server never share a password. Stores written
// before accounts were keyed hold the server's host alone; those entries are
// still found as a fallback (FindAccount).
//
// On this system the store is a file readable only by the user (mode 0600,
// in a directory only the user may enter) in the user's configuration
// directory. Passwords pass through here and nowhere else: they are never
// traced and never shown unmasked.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corv {

struct Credential {
  std::string setting;  // the control file key, placeholders filled in
  std::string server;   // the account (CredentialAccount), or an older store's host
  std::string secret;
};

// The account a password is for, as the store files it:
// "scheme://user@host:port" and "/database" when there is one. The host is
// compared without case; '@', '/', ':' and '%' in the user are written %XX.
std::string CredentialAccount(std::string_view scheme, std::string_view host, int port,
                              std::string_view user, std::string_view database = {});

// The account of an FTP address as the method holds it ("host", "host:port",
// "[v6]:port", with or without "ftp://" and a folder after it): the port is
// 21 when none is given.
std::string FtpCredentialAccount(std::string_view address, std::string_view user);

// What a password is filed under: its account, and the server alone as an
// older store filed it (none: no fallback).
struct CredentialKey {
  std::string account;
  std::optional<std::string> legacy_server;
};

// What is shown wherever a password would be: asterisks for a password,
// nothing for none.
std::string MaskedPassword(std::string_view password);

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // The password filed under `setting` and `server`, if there is one.
  virtual std::optional<std::string> Find(std::string_view setting, std::string_view server) = 0;

  // Files every entry, replacing one with the same setting and server; an
  // entry with an empty secret removes that one. False when the store could
  // not be written: the previous store is then unchanged.
  virtual bool Store(const std::vector<Credential>& entries) = 0;

  // The password of `key`'s account, else the one an older store filed
  // under its server alone.
  std::optional<std::string> FindAccount(std::string_view setting, const CredentialKey& key);

  // For the notice after a failed Store: the error (errno value), where the
  // store lives, and why it could not be used, in words.
  virtual int error() const { return 0; }
  virtual std::string location() const { return {}; }
  virtual std::string problem() const { return {}; }
};

// The texts of a store that cannot be used.
void RegisterCredentialTexts();
namespace credential_text {
// "%s was not saved: its passwords cannot be kept in the credential store %s: %s"
inline constexpr int kMethodNotSaved = 9673;
// The reason when there is no store at all.
inline constexpr int kNoConfigFolder = 9670;
inline constexpr int kNoLocation = 9672;
}  // namespace credential_text

// Keeps the passwords for the life of the object (tests, and sessions
// without a configuration directory).
class MemoryCredentialStore : public CredentialStore {
 public:
  std::optional<std::string> Find(std::string_view setting, std::string_view server) override;
  bool Store(const std::vector<Credential>& entries) override;
  const std::vector<Credential>& entries() const { return entries_; }

 private:
  std::vector<Credential> entries_;
};

// The store as a file. One line per password with its setting, server and
// secret separated by tabs; tabs, line breaks, control characters and '%'
// in them are written as %XX.
class FileCredentialStore : public CredentialStore {
 public:
  // A store file larger than this is not ours: it is read as empty and not
  // overwritten.
  static constexpr size_t kMaxBytes = 1 << 20;

  explicit FileCredentialStore(std::string path) : path_(std::move(path)) {}

  // $XDG_CONFIG_HOME/corvantile/credentials, else the same under
  // ~/.config; empty when neither variable is set (a service or cron job):
  // such a store finds nothing and refuses every Store, saying why.
  static std::string DefaultPath();

  std::optional<std::string> Find(std::string_view setting, std::string_view server) override;
  bool Store(const std::vector<Credential>& entries) override;

  const std::string& path() const { return path_; }
  int error() const override { return error_; }
  std::string location() const override;
  std::string problem() const override;

 private:
  // False when the file exists but cannot be read as a store (error_ and
  // problem_ say why).
  bool Load(std::vector<Credential>& entries);
  bool Save(const std::vector<Credential>& entries);
  bool PrepareLocation();

  std::string path_;
  int error_ = 0;
  std::string problem_;  // set when the reason is no system error
};

// The on-disk escaping of one field, exposed for tests.
std::string EscapeCredentialField(std::string_view text);
std::string UnescapeCredentialField(std::string_view text);

}  // namespace corv
