#pragma once
// What the tests that start the real programs share: a shell command run to
// its end with its output, and text replacement for the fixture files they
// edit.

#include <string>

#include "tests/support/ProgramOutput.h"

namespace corv::test {

// Runs `command` through the shell; its standard output, and `status` as
// pclose gives it.
inline std::string RunProgram(const std::string& command, int& status) {
  return ProgramOutput(command, status);
}

// `text` with every `from` replaced by `to`.
inline std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
    text.replace(p, from.size(), to);
  return text;
}

}  // namespace corv::test
