#pragma once
// The server's replies as the client receives them, line by line, kept for
// the error text: a reply may run over several lines ("250-..." up to
// "250 ..."), and only the last refusal (4xx or 5xx) explains a failure.
// What a server sends is outside input, so a reply keeps at most kLimit
// bytes however long the server goes on.

#include <string>
#include <string_view>

namespace corv {

class SmtpReplies {
 public:
  static constexpr size_t kLimit = 1024;

  // One line as received, its line end included or not.
  void Add(std::string_view line);
  // The last whole reply with a 4xx or 5xx code, its lines joined by
  // spaces; empty when the server refused nothing.
  const std::string& refusal() const { return refusal_; }

 private:
  std::string current_;
  std::string refusal_;
};

}  // namespace corv
