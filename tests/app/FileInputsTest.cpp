// The real program given inputs that are no regular files, and outputs that
// are its own inputs. Each run has a generous time limit: an input read for
// ever (a device, a FIFO nobody writes) fails the test instead of hanging it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/app/GaussianRun.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

// The outcome of one run: its exit code and what it wrote to standard error. The status stays -1
// if the shell did not exit normally.
struct ProgramRun {
  int status = -1;  // 124 when the time limit ended it
  std::string err;
};

// Gives each test a folder of its own with a readable chromatogram, a method, a FIFO that nobody
// writes to and an empty settings file.
class FileInputsTest : public ::testing::Test {
 protected:
  test::TempDir dir;

  void SetUp() override {
    test::WriteGaussianRun(dir, "G.CHR");
    // The method's data path points at the temporary folder.
    test::WriteFileBytes(dir.File("M.CON"), "<TYPE>=CONTROL\r\n<DATA FILE PATH>=" + dir.path() +
                                                "\r\n<CHANNEL 1 ACTIVE>=1\r\n");
    // A fatal failure in SetUp keeps the test body from running, so no case meets a missing FIFO.
    ASSERT_EQ(::mkfifo(dir.File("FIFO").c_str(), 0600), 0);
    test::WriteFileBytes(dir.File("empty.ini"), "");
  }

  // Runs the program from inside the temporary folder, so arguments can name files relatively, as
  // in "info FIFO". The empty settings file is passed every time to fix what the program reads.
  // Standard output is dropped, and the error file is overwritten by the next call.
  ProgramRun Run(const std::string& arguments) {
    ProgramRun run;
    const std::string command = "cd " + dir.path() + " && timeout 30 " + CORV_CLI_PATH + " " +
                                arguments + " --settings " + dir.File("empty.ini") +
                                " >/dev/null 2>" + dir.File("err");
    const int status = std::system(command.c_str());
    // The value from system is a wait status, not an exit code: an exit with 1 is typically 256
    // here, and WEXITSTATUS gets the 1 back. The shell passes on the code of timeout, which is the
    // program's own, or 124 when time ran out.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = test::ReadFileBytes(dir.File("err"));
    return run;
  }
};

TEST_F(FileInputsTest, InputsThatAreNoFilesAreRefusedWithTheReason) {
  // The folder carries a chromatogram's extension, so its name alone does not give it away.
  std::filesystem::create_directory(dir.File("FOLDER.CHR"));
  struct Case {
    std::string arguments;
    std::string reason;
  };
  // A device and a FIFO share one fixed text, while the folder is expected to give the system's
  // wording, taken from strerror so that it matches the platform the test runs on.
  const Case cases[] = {
      {"info /dev/zero", "Not a regular file"},
      {"info FIFO", "Not a regular file"},
      {"info FOLDER.CHR", std::strerror(EISDIR)},
      {"method /dev/zero", "Not a regular file"},
      {"method FIFO", "Not a regular file"},
      {"curve /dev/zero", "Not a regular file"},
      {"curve FIFO", "Not a regular file"},
      {"integrate G.CHR --events /dev/zero", "Not a regular file"},
      {"integrate G.CHR --events FIFO", "Not a regular file"},
      {"integrate G.CHR --components /dev/zero", "Not a regular file"},
      {"integrate G.CHR --components FIFO", "Not a regular file"},
      {"process /dev/zero --method M.CON", "Not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun run = Run(c.arguments);
    // Checked on its own because 124 is not zero either: a run that hung would satisfy the next
    // check.
    EXPECT_NE(run.status, 124) << "did not finish";
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
}

// A settings file named with --settings that cannot be read is refused with
// the system's reason; "not found" is kept for a file that is not there.
TEST_F(FileInputsTest, SettingsThatAreNoFileAreRefusedWithTheReason) {
  std::filesystem::create_directory(dir.File("FOLDER.INI"));
  // The link points to itself, so resolving it fails with ELOOP, although the name does exist in
  // the folder.
  std::filesystem::create_symlink("LOOP.INI", dir.File("LOOP.INI"));
  // Each message is expected to repeat the name just as it was given on the command line.
  const struct Case {
    std::string settings;
    std::string message;
  } cases[] = {
      {"FIFO", "settings file FIFO: Not a regular file"},
      {"/dev/zero", "settings file /dev/zero: Not a regular file"},
      {"FOLDER.INI", "settings file FOLDER.INI: " + std::string(std::strerror(EISDIR))},
      {"LOOP.INI", "settings file LOOP.INI: " + std::string(std::strerror(ELOOP))},
      {"MISSING.INI", "settings file MISSING.INI not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    // The command is built here because Run adds a --settings of its own. The chromatogram is a
    // good one, which leaves the settings file as the only thing to refuse.
    const std::string command = "cd " + dir.path() + " && timeout 30 " + CORV_CLI_PATH +
                                " info G.CHR --settings " + c.settings + " >/dev/null 2>" +
                                dir.File("err");
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    // The exact code also rules out 124, so a run stopped by the time limit fails here.
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string err = test::ReadFileBytes(dir.File("err"));
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST_F(FileInputsTest, OutputsAreNeverTheirOwnInputs) {
  // Taken before the program runs, to show afterwards that the refused command left the input's
  // bytes alone.
  const std::string chromatogram = test::ReadFileBytes(dir.File("G.CHR"));
  // "G.CHR" and "./G.CHR" differ as text but name one file, so comparing the two arguments as
  // strings would not be enough.
  const ProgramRun convert = Run("convert G.CHR ./G.CHR");
  EXPECT_EQ(convert.status, 1);
  EXPECT_NE(convert.err.find("would be written over the input G.CHR"), std::string::npos)
      << convert.err;
  EXPECT_EQ(test::ReadFileBytes(dir.File("G.CHR")), chromatogram);
  // A symbolic link is a further way to reach the input under another name.
  std::filesystem::create_symlink("G.CHR", dir.File("link.chr"));
  EXPECT_EQ(Run("convert G.CHR link.chr").status, 1);
  // The same command with a truly different output succeeds, so the refusals above come from the
  // shared file and not from the conversion.
  EXPECT_EQ(Run("convert G.CHR G.ASC").status, 0);

  const std::string method = test::ReadFileBytes(dir.File("M.CON"));
  // Here the input is named relatively and the output by its full path, again for the same file.
  const ProgramRun save = Run("method M.CON --save " + dir.File("M.CON"));
  EXPECT_EQ(save.status, 1);
  EXPECT_NE(save.err.find("would be written over the input M.CON"), std::string::npos) << save.err;
  EXPECT_EQ(test::ReadFileBytes(dir.File("M.CON")), method);
  EXPECT_EQ(Run("method M.CON --save COPY.CON").status, 0);
}

}  // namespace
}  // namespace corv
