#pragma once
// What the tests that start the real programs share: a shell command run to
// its end with its output, and text replacement for the fixture files they
// edit.

#include <array>
#include <cstdio>
#include <string>

namespace corv::test {

// Runs `command` through the shell; its standard output, and `status` as
// pclose gives it.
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

// `text` with every `from` replaced by `to`.
inline std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
    text.replace(p, from.size(), to);
  return text;
}

}  // namespace corv::test
