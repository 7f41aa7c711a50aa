#pragma once
// Runs a shell command line and gives back what it wrote on standard output.

#include <array>
#include <cstdio>
#include <string>

namespace corv::test {

// `status` receives the exit status as pclose reports it.
inline std::string RunProgram(const std::string& command, int& status) {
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
