#include "delivery/EmailSettings.h"

#include "method/OverallSettings.h"
#include "method/SettingsFile.h"

namespace corv {

MailSecurity MailSecurityOf(int value) {
  if (value == 1) return MailSecurity::Ssl;
  if (value == 2) return MailSecurity::StartTls;
  return MailSecurity::None;
}

MailSettings MailSettingsOf(const OverallSettings& overall, const SettingsFile* settings) {
  MailSettings m;
  m.server = overall.email_server.str();
  m.port = overall.email_port;
  m.security = MailSecurityOf(overall.email_security);
  m.username = overall.email_username.str();
  m.password = overall.email_password.str();
  m.sender_name = overall.email_sender.str();
  m.send_to = overall.email_send_to.str();
  if (settings != nullptr) {
    m.ca_file = settings->Read(settings::kEmailCaFile);
    m.allow_plain_login = settings->Read(settings::kEmailAllowPlainLogin) != 0;
  }
  return m;
}

}  // namespace corv
