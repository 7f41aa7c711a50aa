#pragma once
// The real corvantile-cli run as a script runs it, for the command tests.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace corv::test {

// Runs the program with `arguments`, with the variables of `environment`
// ("NAME=value ...") set; standard error goes to the output too. `status`
// gets the exit status.
inline std::string RunCli(const std::string& arguments, int& status,
                          const std::string& environment = "") {
  std::string output;
  const std::string command =
      "env " + environment + " " + std::string(CORV_CLI_PATH) + " " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 4096> buf{};
  size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) output.append(buf.data(), n);
  status = WEXITSTATUS(::pclose(pipe));
  return output;
}

}  // namespace corv::test
