/*
 * Looks up parsed arguments by exact, case-sensitive name; for an option given more than once, the
 * last value wins.
 */
#include "app/cli/CliCommand.h"

namespace corv::cli {

bool CliArgs::HasFlag(const std::string& name) const {
  for (const std::string& f : flags)
    if (f == name) return true;
  return false;
}

std::optional<std::string> CliArgs::Option(const std::string& name) const {
  std::optional<std::string> found;
  for (const auto& [n, v] : options)
    if (n == name) found = v;
  return found;
}

}  // namespace corv::cli
