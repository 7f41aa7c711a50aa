/*
 * Runs a command through popen and drains its standard output before pclose waits for the shell;
 * `status` stays untouched when popen fails.
 */
#include "tests/support/ShellCommand.h"

#include <array>
#include <cstdio>

namespace corv::test {

std::string RunShellCommand(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 4096> buf{};
  size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) output.append(buf.data(), n);
  status = ::pclose(pipe);
  return output;
}

}  // namespace corv::test
