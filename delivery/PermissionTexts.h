#pragma once
// The texts of user logins.

namespace corv::perm_text {

inline constexpr int kUnrecognizedUser = 352;   // "Unrecognized user"
inline constexpr int kIncorrectPassword = 353;  // "Incorrect password"
inline constexpr int kUnsafeFile = 9650;        // "The permissions file %s ... : %s"
inline constexpr int kWritableByOthers = 9651;  // "it is writable by its group or by everyone"
inline constexpr int kOwnedByOther = 9652;      // "it belongs to another user"
inline constexpr int kUnreadableFile = 9653;    // "The permissions file %s cannot be read: %s"
inline constexpr int kLoginTitle = 9654;        // "Corvantile login"
inline constexpr int kUsername = 9655;          // "Username:"
inline constexpr int kPassword = 9656;          // "Password:"
inline constexpr int kLineTooLong = 9657;       // "user line %d is longer than %d characters"
inline constexpr int kDeniedTooLong = 9658;     // "the denied list of user line %d ..."
inline constexpr int kFileGone = 9659;          // "it is missing, but logins are in force..."
inline constexpr int kFileDangling = 9660;      // "it is a link to %s, which does not exist"

// Adds the texts to the table (once).
void RegisterPermissionTexts();

}  // namespace corv::perm_text
