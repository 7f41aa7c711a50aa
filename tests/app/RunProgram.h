#pragma once
// The command tests' name for running a shell command line.

#include <string>

#include "tests/support/ProgramOutput.h"

namespace corv::test {

// What `command` wrote on standard output; `status` receives the exit status
// as pclose reports it.
inline std::string RunProgram(const std::string& command, int& status) {
  return ProgramOutput(command, status);
}

}  // namespace corv::test
