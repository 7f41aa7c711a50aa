#pragma once
// The numbered texts of FTP sending and receiving, with their Chinese copies.

namespace corv {

namespace msg {
inline constexpr int kFtpConnecting = 9700;       // "Making FTP connection..."
inline constexpr int kFtpCreatingFolder = 9701;   // "Creating directory..."
inline constexpr int kFtpSending = 9702;          // "Sending %s..."
inline constexpr int kFtpChecking = 9703;         // "Checking files on FTP site"
inline constexpr int kFtpReading = 9704;          // "Reading %s"
inline constexpr int kFtpUpdating = 9705;         // "Updating %s"
inline constexpr int kFtpClosing = 9706;          // "Closing FTP connection..."
inline constexpr int kFtpLoadingDatabase = 9707;  // "Loading %s into database"
inline constexpr int kFtpError = 9708;            // "FTP: %s"
inline constexpr int kFtpFilesWaiting = 9709;     // "%d files waiting for transmission"
inline constexpr int kFtpFolderMissing = 9710;    // "Folder does not exist:\n\n%s"
inline constexpr int kFtpBadAddress = 9711;       // "Bad FTP address \"%s\""
inline constexpr int kFtpConnected = 9712;        // "Connected to %s: %d entries in the root"
}  // namespace msg

// Adds the texts above to the message table (safe to call again).
void RegisterFtpTexts();

}  // namespace corv
