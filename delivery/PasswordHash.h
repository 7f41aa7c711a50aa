#pragma once
// The password field of the permissions file. A password is kept as a
// salted PBKDF2-HMAC-SHA256 hash in the text form
// "$pbkdf2-sha256$ITERATIONS$SALT$HASH" (salt and hash in base64), which
// holds no comma and no blank, so it fits a user line. Files written before
// hashes existed hold the password itself: a field not in that form is
// compared as the plain password.

#include <optional>
#include <string>
#include <string_view>

namespace corv {

inline constexpr std::string_view kPasswordHashPrefix = "$pbkdf2-sha256$";
// The work factor of new hashes (the figure advised for PBKDF2-HMAC-SHA256
// today); a stored hash names its own.
inline constexpr int kPasswordHashIterations = 600000;
// A stored field asking for more than this is not taken as a hash: one
// login must not be made to take minutes.
inline constexpr int kPasswordHashMaxIterations = 10000000;

// The field for `password` with a fresh random salt; nullopt when no
// random salt or hash could be had.
std::optional<std::string> HashPassword(std::string_view password,
                                        int iterations = kPasswordHashIterations);

// True when `field` is in the hash form (prefix, a count in range, a 16-byte
// salt and a 32-byte hash).
bool IsPasswordHash(std::string_view field);

// Whether `entered` is the password of `field`: for a hash, the entered
// password hashed with the stored salt and count and compared in constant
// time; for a plain field, compared without regard to case.
bool PasswordMatches(std::string_view field, std::string_view entered);

}  // namespace corv
