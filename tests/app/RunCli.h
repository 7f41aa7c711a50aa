#pragma once
// The real corvantile-cli run as a script runs it, for the command tests.

#include <sys/wait.h>

#include <string>

#include "tests/support/ProgramOutput.h"

namespace corv::test {

// Runs the program with `arguments`, with the variables of `environment`
// ("NAME=value ...") set; standard error goes to the output too. `status`
// gets the exit status.
inline std::string RunCli(const std::string& arguments, int& status,
                          const std::string& environment = "") {
  const std::string output = ProgramOutput(
      "env " + environment + " " + std::string(CORV_CLI_PATH) + " " + arguments + " 2>&1", status);
  status = WEXITSTATUS(status);
  return output;
}

}  // namespace corv::test
