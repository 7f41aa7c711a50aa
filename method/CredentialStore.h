#pragma once
// Where the method's passwords (the e-mail account, each channel's FTP
// account) are kept instead of the control file: filed under the control
// file key they belong to and the server they are for.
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
  std::string server;   // the server the password is for (may be empty)
  std::string secret;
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

  // For the notice after a failed Store: the error (errno value) and where
  // the store lives.
  virtual int error() const { return 0; }
  virtual std::string location() const { return {}; }
};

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
  // ~/.config; empty when neither variable is set.
  static std::string DefaultPath();

  std::optional<std::string> Find(std::string_view setting, std::string_view server) override;
  bool Store(const std::vector<Credential>& entries) override;

  const std::string& path() const { return path_; }
  int error() const override { return error_; }
  std::string location() const override { return path_; }

 private:
  // False when the file exists but cannot be read as a store.
  bool Load(std::vector<Credential>& entries) const;
  bool Save(const std::vector<Credential>& entries);
  bool PrepareLocation();

  std::string path_;
  int error_ = 0;
};

// The on-disk escaping of one field, exposed for tests.
std::string EscapeCredentialField(std::string_view text);
std::string UnescapeCredentialField(std::string_view text);

}  // namespace corv
