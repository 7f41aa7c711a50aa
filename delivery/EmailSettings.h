#pragma once
// What one e-mail needs to reach its server: the method's account settings
// and the installation's trust settings. The account lives in the control
// file (its password in the credential store); the CA file and the
// permission to send a password over an unprotected line belong to the
// machine, so they live in the settings file.

#include <string>

#include "method/SettingsKeys.h"

namespace corv {

struct OverallSettings;
class SettingsFile;

namespace settings {
// A laboratory's own certificate authority (PEM), trusted beside the
// system's store. Empty: the system's store alone.
inline constexpr TextSetting kEmailCaFile{"Email", "CAFile", "", 1023};
// 1 lets AUTH LOGIN and PLAIN send the password over a connection without
// TLS to a server that is not on this machine.
inline constexpr IntSetting kEmailAllowPlainLogin{"Email", "AllowPlainLogin", 0};
}  // namespace settings

enum class MailSecurity { None = 0, Ssl = 1, StartTls = 2 };

struct MailSettings {
  std::string server;
  int port = 25;
  MailSecurity security = MailSecurity::None;
  std::string username;
  std::string password;
  std::string sender_name;
  std::string send_to;
  std::string ca_file;
  bool allow_plain_login = false;
};

// Setting value 1 is TLS from the first byte, 2 STARTTLS, anything else none.
MailSecurity MailSecurityOf(int value);

// The settings as they stand now; `settings` may be null (no trust settings).
MailSettings MailSettingsOf(const OverallSettings& overall, const SettingsFile* settings);

}  // namespace corv
