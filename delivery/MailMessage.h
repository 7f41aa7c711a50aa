#pragma once
// One e-mail as the SMTP client sends it, and the rules that keep outside
// text from changing what is sent: the subject carries the instrument text
// and the sender name is typed by users, so a line break in either must not
// start a header of its own, and the recipient must stay one address.

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "delivery/EmailSettings.h"

namespace corv {

// The message's sender and reply-to address: nobody reads replies.
inline constexpr std::string_view kNoReplyAddress = "noreply@corvantile.invalid";

// Every text handed to the client holds at most this many bytes.
inline constexpr size_t kMailTextLimit = 1999;

struct MailMessage {
  MailSettings account;
  std::string subject;
  std::vector<std::string> body_lines;
  std::vector<std::string> attachments;  // paths to open here
};

// `text` cut to kMailTextLimit bytes, never inside a UTF-8 sequence.
std::string MailText(std::string_view text);

// `text` with every control character (CR and LF among them) replaced by a
// space, for a header value.
std::string HeaderSafe(std::string_view text);

// One address that cannot turn into more than one, or into an SMTP
// parameter: something@something without spaces, control characters,
// angle brackets, quotes, commas or semicolons.
bool ValidMailAddress(std::string_view address);

// A header value: as it is when it is printable ASCII, else RFC 2047
// encoded words (UTF-8, base64) folded onto continuation lines.
std::string EncodedHeaderText(std::string_view text);

// The header lines of `message` ("Name: value", without line ends). `now`
// is the Date header's time; `id` makes the Message-ID unique.
std::vector<std::string> MailHeaders(const MailMessage& message, std::time_t now,
                                     std::string_view id);

// The server name names this machine: "localhost", 127.0.0.0/8 or ::1.
bool IsLoopbackServer(std::string_view server);

// A server name usable as the host of the URL: a name or an IPv4 address
// of letters, digits, '-', '.' and '_', or an IPv6 address (bare or in
// brackets). Anything else could change where the URL points.
bool ValidMailServer(std::string_view server);

// "smtp://host:port" (or "smtps://" for TLS from the first byte).
std::string MailServerUrl(const MailSettings& account);

// The login methods the client may use: empty for any the server offers;
// without TLS to a server elsewhere, only those that never send the
// password itself (unless the installation allows it).
std::string MailLoginOptions(const MailSettings& account);
bool PasswordSafeOnlyLogin(const MailSettings& account);

}  // namespace corv
