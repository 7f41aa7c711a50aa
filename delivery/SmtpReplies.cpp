#include "delivery/SmtpReplies.h"

#include "core/Text.h"

namespace corv {

void SmtpReplies::Add(std::string_view line) {
  line = TrimLineEnd(line);
  if (current_.size() < kLimit) {
    if (!current_.empty()) current_ += ' ';
    current_ += line.substr(0, kLimit - current_.size());
  }
  // "NNN-" goes on; anything else ends the reply.
  if (line.size() >= 4 && line[3] == '-') return;
  if (!line.empty() && (line[0] == '4' || line[0] == '5'))
    refusal_ = CutToBytes(SanitizeUtf8(current_), kLimit);
  current_.clear();
}

}  // namespace corv
