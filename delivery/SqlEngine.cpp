/*
 * Turns a table or column name into quoted SQL text: a"b becomes "a""b".
 */
#include "delivery/SqlEngine.h"

namespace corv {

std::string QuoteIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace corv
