// Arbitrary bytes as what an SMTP server answers, split into lines, and as
// the outside texts of a message's headers. The kept refusal never passes
// its limit and is valid UTF-8 of one line; no header value, whatever the
// subject, sender name or recipient, holds a line end that does not start
// a folded continuation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Text.h"
#include "delivery/MailMessage.h"
#include "delivery/SmtpReplies.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool OneLogicalLine(std::string_view header) {
  for (size_t i = 0; i < header.size(); ++i) {
    if (header[i] == '\n') return false;
    if (header[i] != '\r') continue;
    if (i + 2 >= header.size() || header[i + 1] != '\n' || header[i + 2] != ' ') return false;
    ++i;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  corv::SmtpReplies replies;
  std::string_view rest = input;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    replies.Add(rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  const std::string& refusal = replies.refusal();
  corv::fuzz::Check(refusal.size() <= corv::SmtpReplies::kLimit);
  corv::fuzz::Check(refusal.find('\n') == std::string::npos);
  corv::fuzz::Check(corv::SanitizeUtf8(refusal) == refusal);

  corv::MailMessage m;
  const size_t third = size / 3;
  m.subject = corv::MailText(input.substr(0, third));
  m.account.sender_name = corv::MailText(input.substr(third, third));
  m.account.send_to = std::string(input.substr(2 * third));
  for (const std::string& header : corv::MailHeaders(m, 0, m.account.send_to))
    corv::fuzz::Check(OneLogicalLine(header));
  if (corv::ValidMailAddress(m.account.send_to))
    corv::fuzz::Check(m.account.send_to.find_first_of("\r\n <>") == std::string::npos);
  return 0;
}
