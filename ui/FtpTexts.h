#pragma once
// The texts of the FTP option dialogs, the FTP menu and the queue icon.

namespace corv::ui {

namespace text {
inline constexpr int kFtpSendTitle = 9720;        // "FTP send options"
inline constexpr int kFtpUrl = 9721;              // "URL:"
inline constexpr int kFtpUsername = 9722;         // "Username:"
inline constexpr int kFtpPassword = 9723;         // "Password:"
inline constexpr int kFtpTestConnection = 9724;   // "Test connection..."
inline constexpr int kFtpUnsentFiles = 9725;      // "Unsent files..."
inline constexpr int kFtpRetryEvery = 9726;       // "Try to send again every"
inline constexpr int kFtpMinutes = 9727;          // "minutes"
inline constexpr int kFtpCopyDirect = 9728;       // "Don't use FTP, just copy files ..."
inline constexpr int kFtpReceiveTitle = 9729;     // "FTP receive options"
inline constexpr int kFtpCheckEvery = 9730;       // "Check for new files every"
inline constexpr int kFtpDeleteWhenRead = 9731;   // "Delete files from FTP site when read"
inline constexpr int kFtpReceiveInto = 9732;      // "Receive into:"
inline constexpr int kFtpReceive3d = 9733;        // "Add files to 3D display as they are received"
inline constexpr int kFtpReceiveDatabase = 9734;  // "Add result files to database as ..."
inline constexpr int kFtpReceiveChannel1 = 9735;  // "Add most recent file to channel 1 ..."
inline constexpr int kFtpImportNow = 9736;        // "Add all received files to database now!"
inline constexpr int kFtpMenu = 9737;             // "F&TP"
}  // namespace text

// Adds the texts above to the message table (safe to call again).
void RegisterFtpDialogTexts();

}  // namespace corv::ui
