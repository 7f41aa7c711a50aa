#include "delivery/EmailTexts.h"

#include "core/Messages.h"

namespace corv::email_text {

void RegisterEmailTexts() {
  static const bool registered = [] {
    RegisterTexts({
        {kNoServer, "No mail server is set", "未设置邮件服务器"},
        {kBadServer, "Mail server name %s is not valid", "邮件服务器名称 %s 无效"},
        {kBadRecipient, "Recipient address %s is not valid", "收件人地址 %s 无效"},
        {kAttachmentUnreadable, "Attachment %s cannot be read: %s", "无法读取附件 %s: %s"},
        {kNoSafeLogin,
         "The server offers no login that keeps the password from being sent in the clear",
         "服务器未提供不以明文发送密码的登录方式"},
        {kNoSession, "The email session is not started", "电子邮件会话未启动"},
        {kClientFailed, "The email client could not start", "电子邮件客户端无法启动"},
        {kSentSuccessfully, "Email sent successfully", "电子邮件发送成功"},
        {kDialogTitle, "Email settings", "电子邮件设置"},
        {kServerLabel, "Mail server (SMTP):", "邮件服务器 (SMTP):"},
        {kPortLabel, "Port:", "端口:"},
        {kSecurityLabel, "Security:", "安全:"},
        {kSecurityNone, "None", "无"},
        {kSecuritySsl, "SSL", "SSL"},
        {kSecurityTls, "TLS", "TLS"},
        {kUsernameLabel, "Username:", "用户名:"},
        {kPasswordLabel, "Password:", "密码:"},
        {kSenderLabel, "Sender name:", "发件人名称:"},
        {kSendToLabel, "Send to:", "收件人:"},
        {kSendTest, "Send test email", "发送测试邮件"},
    });
    return true;
  }();
  (void)registered;
}

}  // namespace corv::email_text
