#pragma once
// Formats the keys of a control file from the records, as the key lists of
// ControlFileKeys.h visit them, and hands each key and value to a sink (the
// file, or a listing). Numbers are written the same whatever the locale:
// "%d", "%lf" with six decimals, "%dHz"; texts are cut to their limit;
// program-directory paths take the ".\" short form. Passwords are never
// written: the value is empty (or masked for a listing) and the password is
// collected for the credential store.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Channel.h"
#include "core/Text.h"
#include "method/ControlFileKeys.h"
#include "method/ControlValues.h"
#include "method/CredentialStore.h"

namespace corv {

class ControlKeyWriter {
 public:
  using Sink = std::function<void(std::string_view key, std::string_view value)>;
  struct Environment {
    std::string_view program_dir;
    int32_t rate_hz = 1;          // channel 1's rate, written for every channel
    bool mask_passwords = false;  // a listing shows "********" instead of ""
  };

  ControlKeyWriter(Sink sink, const Environment& env) : sink_(std::move(sink)), env_(env) {}

  // The non-empty passwords met, with their keys and servers.
  const std::vector<Credential>& credentials() const { return credentials_; }

  void Int(std::string_view key, const int32_t& field, unsigned flags = control_keys::kPlain);
  void Ranged(std::string_view key, const int32_t& field, control_keys::Range range,
              unsigned flags = control_keys::kPlain);
  void ChannelNumber(std::string_view key, const int32_t& field,
                     unsigned flags = control_keys::kPlain);
  void Real(std::string_view key, const double& field, unsigned flags = control_keys::kPlain);
  void Whole(std::string_view key, const double& field, unsigned flags = control_keys::kPlain);

  template <size_t N>
  void Text(std::string_view key, const FixedText<N>& field, size_t limit,
            unsigned flags = control_keys::kPlain) {
    PutText(key, field.str(), limit, flags);
  }

  template <size_t N, typename KeyOf>
  void Password(std::string_view key, const FixedText<N>& field, KeyOf credential_key,
                size_t /*limit*/, unsigned /*flags*/) {
    PutPassword(key, field.str(), field.empty() ? std::string() : credential_key().account);
  }

  void FileNameList(std::string_view key, const std::string& field, unsigned flags);
  void Rate(std::string_view key, const Channel& channel);
  void Port(std::string_view key, const Channel& channel);
  void ProgramFile(std::string_view key, const Channel& channel);
  void Active(std::string_view key, const Channel& channel, int ch);
  void Color(std::string_view key, const Rgb& field);
  void Font(std::string_view key, const LogicalFont& field);
  void Fields(std::string_view key, const FieldList& field);

 private:
  void PutText(std::string_view key, std::string_view text, size_t limit, unsigned flags);
  void PutPassword(std::string_view key, std::string_view password, std::string_view server);

  Sink sink_;
  Environment env_;
  std::vector<Credential> credentials_;
};

}  // namespace corv
