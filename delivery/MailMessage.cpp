/*
 * Builds the header lines, server URL and login choice for one e-mail and checks the addresses
 * typed for it. In MailHeaders, display names and subjects pass through HeaderSafe first and are
 * then quoted or base64-encoded, so no line break from outside survives into a header. The server
 * functions share WithoutBrackets, so that an IPv6 address is treated alike with or without
 * brackets. Nothing here keeps state or sends anything.
 */
#include "delivery/MailMessage.h"

#include <array>
#include <cstdio>

#include "core/Text.h"

namespace corv {

namespace {

// Encoded words stay under the 75 characters RFC 2047 allows.
constexpr size_t kEncodedWordBytes = 45;

// Three bytes become four digits, and a short last group is filled up with '='. The single byte
// "M" (0x4d) gives v = 0x4d0000, digits 19 and 16, and so "TQ==".
std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    // The unsigned cast matters: where char is signed, a byte above 0x7f would otherwise spread
    // ones over the bits of the byte before it.
    if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

bool PrintableAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) return false;
  return true;
}

// A display name as a quoted string (or encoded words when not ASCII).
std::string DisplayName(std::string_view name) {
  // Control characters go first, so the ASCII test and the quoting see the final text. An empty
  // name comes out as a pair of quotes.
  const std::string safe = HeaderSafe(name);
  if (!PrintableAscii(safe)) return EncodedHeaderText(safe);
  std::string quoted = "\"";
  for (char c : safe) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// RFC 5322 date in English whatever the locale.
std::string MailDate(std::time_t now) {
  static constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed",
                                                    "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm t{};
  localtime_r(&now, &t);
  // Minutes east of UTC. The sign is taken off before the split into hours and minutes, so -12600
  // seconds becomes -210 minutes and prints as "-0330".
  const long offset = t.tm_gmtoff / 60;
  const long magnitude = offset < 0 ? -offset : offset;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                kDays[static_cast<size_t>(t.tm_wday) % 7], t.tm_mday,
                kMonths[static_cast<size_t>(t.tm_mon) % 12], t.tm_year + 1900, t.tm_hour, t.tm_min,
                t.tm_sec, offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
  return text;
}

bool AllOf(std::string_view text, bool (*allowed)(char)) {
  for (char c : text)
    if (!allowed(c)) return false;
  return true;
}

bool HostNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

bool Ipv6Char(char c) {
  return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' ||
         c == '.';
}

std::string_view WithoutBrackets(std::string_view server) {
  if (server.size() >= 2 && server.front() == '[' && server.back() == ']')
    return server.substr(1, server.size() - 2);
  return server;
}

}  // namespace

std::string MailText(std::string_view text) {
  return std::string(CutToBytes(text, kMailTextLimit));
}

std::string HeaderSafe(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (IsControlChar(c)) c = ' ';
  return out;
}

bool ValidMailAddress(std::string_view address) {
  const size_t at = address.rfind('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == address.size()) return false;
  for (char c : address) {
    if (c == ' ' || IsControlChar(c)) return false;
    if (c == '<' || c == '>' || c == '"' || c == ',' || c == ';' || c == '(' || c == ')' ||
        c == '\\')
      return false;
  }
  return true;
}

std::string EncodedHeaderText(std::string_view text) {
  const std::string safe = HeaderSafe(text);
  if (PrintableAscii(safe)) return safe;
  std::string out;
  std::string_view rest = safe;
  while (!rest.empty()) {
    // 45 bytes make 60 base64 digits, and with the 12 characters around them a word of 72. The cut
    // falls between characters because each encoded word must decode on its own.
    std::string_view chunk = CutToBytes(rest, kEncodedWordBytes);
    if (chunk.empty()) chunk = rest.substr(0, 1);  // a stray byte still moves on
    // A mail reader drops the white space between neighbouring encoded words, so the fold adds
    // nothing to the text.
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + Base64(chunk) + "?=";
    rest.remove_prefix(chunk.size());
  }
  return out;
}

std::vector<std::string> MailHeaders(const MailMessage& message, std::time_t now,
                                     std::string_view id) {
  const std::string address(kNoReplyAddress);
  std::vector<std::string> headers;
  headers.push_back("Date: " + MailDate(now));
  headers.push_back("From: " + DisplayName(message.account.sender_name) + " <" + address + ">");
  headers.push_back("Reply-To: <" + address + ">");
  headers.push_back("To: <" + HeaderSafe(message.account.send_to) + ">");
  headers.push_back("Subject: " + EncodedHeaderText(message.subject));
  headers.push_back("Message-ID: <" + HeaderSafe(id) + "@corvantile.invalid>");
  headers.push_back("X-Priority: 3 (Normal)");
  headers.push_back("Importance: Normal");
  return headers;
}

bool IsLoopbackServer(std::string_view server) {
  const std::string name = ToUpperAscii(TrimSpaces(WithoutBrackets(server)));
  if (name == "LOCALHOST" || name == "LOCALHOST.LOCALDOMAIN" || name == "::1") return true;
  if (name.rfind("127.", 0) != 0) return false;
  // 127.0.0.0/8 written as a dotted address, nothing else after "127.".
  int dots = 0;
  // "127.1" has one dot and "127.0.0.1.lab" fails at its first letter, so neither counts as this
  // machine.
  for (char c : name) {
    if (c == '.')
      ++dots;
    else if (c < '0' || c > '9')
      return false;
  }
  return dots == 3;
}

bool ValidMailServer(std::string_view server) {
  if (server.empty() || server.size() > 253) return false;
  const std::string_view bare = WithoutBrackets(server);
  if (bare.find(':') != std::string_view::npos) return !bare.empty() && AllOf(bare, Ipv6Char);
  // Brackets are only for IPv6: without a colon, "[mail]" shrinks from 6 to 4 characters and is
  // refused.
  return bare.size() == server.size() && AllOf(server, HostNameChar);
}

std::string MailServerUrl(const MailSettings& account) {
  const std::string_view bare = WithoutBrackets(account.server);
  // The brackets keep the colons of an IPv6 address apart from the one before the port: "::1" and
  // "[::1]" both give "[::1]:25" for port 25.
  const std::string host = bare.find(':') != std::string_view::npos ? "[" + std::string(bare) + "]"
                                                                    : std::string(account.server);
  const char* scheme = account.security == MailSecurity::Ssl ? "smtps://" : "smtp://";
  return scheme + host + ":" + std::to_string(account.port);
}

// All three must hold: no TLS, no permission for plain logins, and a server that is not this
// machine. Over loopback the password does not cross the network.
bool PasswordSafeOnlyLogin(const MailSettings& account) {
  return account.security == MailSecurity::None && !account.allow_plain_login &&
         !IsLoopbackServer(account.server);
}

std::string MailLoginOptions(const MailSettings& account) {
  return PasswordSafeOnlyLogin(account) ? "AUTH=DIGEST-MD5;AUTH=CRAM-MD5" : "";
}

}  // namespace corv
