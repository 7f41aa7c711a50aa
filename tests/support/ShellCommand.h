#pragma once
// Runs a shell command line and returns what it wrote on standard output.

#include <string>

namespace corv::test {

// `status` gets the wait status pclose reports.
std::string RunShellCommand(const std::string& command, int& status);

}  // namespace corv::test
