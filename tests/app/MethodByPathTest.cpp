// The real command-line program given the demo's control file by a path from
// another folder: the files the method names by relative names (components,
// events, temperature program, calibration) are read from the method's own
// folder, as the program reads them when started in that installation.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/GaussianRun.h"
#include "tests/app/RunCli.h"
#include "tests/support/ProgramOutput.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

TEST(MethodByPathTest, RelativeNamesComeFromTheMethodsFolder) {
  test::TempDir dir;
  namespace fs = std::filesystem;
  fs::copy(fs::path(CORV_SOURCE_DIR) / "demo", dir.File("inst"), fs::copy_options::recursive);
  fs::create_directory(dir.File("elsewhere"));
  test::WriteGaussianRun(dir, "elsewhere/G.CHR");
  struct Case {
    const char* arguments;
    const char* shows;  // what only a read component file gives
  } cases[] = {
      {"method ../inst/DEFAULT.CON --json", "DEMO1.CPT"},
      {"results G.CHR --method ../inst/DEFAULT.CON", "Methane"},
      {"results G.CHR --method ../inst/DEFAULT.CON --channel 2", "Nitrogen"},
  };
  for (const Case& c : cases) {
    int status = -1;
    const std::string out =
        test::ProgramOutput("cd " + dir.File("elsewhere") + " && " CORV_CLI_PATH " " + c.arguments +
                                " --settings " + dir.File("inst/MELDRIX.INI") + " 2>&1",
                            status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.arguments << "\n" << out;
    EXPECT_EQ(out.find("not found"), std::string::npos) << c.arguments << "\n" << out;
    EXPECT_EQ(out.find("notice"), std::string::npos) << c.arguments << "\n" << out;
    EXPECT_NE(out.find(c.shows), std::string::npos) << c.arguments << "\n" << out;
  }
}

// A method saved where the credential store cannot be used is refused, with
// the store's problem and a non-zero exit; the passwords are never dropped.
TEST(MethodByPathTest, SaveWithoutAUsableCredentialStoreFails) {
  test::TempDir dir;
  test::WriteFileBytes(dir.File("MELDRIX.INI"), "");
  test::WriteFileBytes(dir.File("IN.CON"),
                       "<TYPE>=CONTROL\r\n<EMAIL SERVER>=mail.example\r\n"
                       "<EMAIL PASSWORD>=mail-pw\r\n");
  int status = -1;
  const std::string text =
      test::RunCli("method IN.CON --save OUT.CON --settings " + dir.File("MELDRIX.INI"), status,
                   "-u HOME -u XDG_CONFIG_HOME -C " + dir.path());
  EXPECT_NE(status, 0) << text;
  EXPECT_NE(text.find("neither XDG_CONFIG_HOME nor HOME is set"), std::string::npos) << text;
  EXPECT_EQ(text.find("Invalid argument"), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(dir.File("OUT.CON")));
}

}  // namespace
}  // namespace corv
