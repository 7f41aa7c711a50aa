// Options the command-line tool does not know, or files it is told to use
// that are not there, are errors: a script must never run on defaults it
// did not ask for.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "tests/app/GaussianRun.h"
#include "tests/support/ProgramOutput.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

std::string RunCli(const std::string& arguments, int& status) {
  const std::string output =
      test::ProgramOutput(std::string(CORV_CLI_PATH) + " " + arguments + " 2>&1", status);
  status = WEXITSTATUS(status);
  return output;
}

TEST(CliOptionsTest, UnknownOptionsAndMissingSettingsAreUsageErrors) {
  test::TempDir dir;
  const std::string run = test::WriteGaussianRun(dir);
  struct Case {
    std::string arguments;
    int status;
    std::string expected;
  };
  const Case cases[] = {
      {"info " + run + " --sample", 2, "unknown option --sample"},
      {"info " + run + " --samples=3", 2, "option --samples takes no value"},
      {"info " + run + " --settings " + dir.File("NONE.INI"), 2,
       "settings file " + dir.File("NONE.INI") + " not found"},
      {"integrate " + run + " --peak-sense 5", 2, "unknown option --peak-sense"},
      {"info " + run + " --samples --json", 0, "\"samples\""},
  };
  for (const Case& c : cases) {
    int status = -1;
    const std::string out = RunCli(c.arguments, status);
    EXPECT_EQ(status, c.status) << c.arguments << "\n" << out;
    EXPECT_NE(out.find(c.expected), std::string::npos) << c.arguments << "\n" << out;
  }
}

}  // namespace
}  // namespace corv
