#pragma once
// The numbered texts of the e-mail session and its settings dialog.

namespace corv::email_text {

// Errors the session itself finds (the client's own texts come from it).
inline constexpr int kNoServer = 9750;              // "No mail server is set"
inline constexpr int kBadServer = 9751;             // "Mail server name %s is not valid"
inline constexpr int kBadRecipient = 9752;          // "Recipient address %s is not valid"
inline constexpr int kAttachmentUnreadable = 9753;  // "Attachment %s cannot be read: %s"
inline constexpr int kNoSafeLogin = 9754;           // "The server offers no login ..."
inline constexpr int kNoSession = 9755;             // "The email session is not started"
inline constexpr int kClientFailed = 9756;          // "The email client could not start"
inline constexpr int kSentSuccessfully = 9757;      // "Email sent successfully"

// The "Email settings" dialog.
inline constexpr int kDialogTitle = 9770;  // "Email settings"
inline constexpr int kServerLabel = 9771;  // "Mail server (SMTP):"
inline constexpr int kPortLabel = 9772;    // "Port:"
inline constexpr int kSecurityLabel = 9773;
inline constexpr int kSecurityNone = 9774;
inline constexpr int kSecuritySsl = 9775;
inline constexpr int kSecurityTls = 9776;
inline constexpr int kUsernameLabel = 9777;
inline constexpr int kPasswordLabel = 9778;
inline constexpr int kSenderLabel = 9779;
inline constexpr int kSendToLabel = 9780;
inline constexpr int kSendTest = 9781;  // "Send test email"

// Adds the texts above to the table (once per process).
void RegisterEmailTexts();

}  // namespace corv::email_text
