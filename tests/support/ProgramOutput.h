#pragma once
// Runs a shell command line and collects what it writes to its standard
// output (add 2>&1 for its errors too).

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace corv::test {

// The output of `command`; `status` receives the wait status of pclose.
inline std::string ProgramOutput(const std::string& command, int& status) {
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
