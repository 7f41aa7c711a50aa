// The real desktop program, offscreen, on a copy of the demo installation:
// the run that was in progress resumes at start-up, runs through the
// simulator, its post-run actions write the files and a post-run QUIT ends
// the program without a question.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  return test::ReplaceAll(std::move(text), from, to);
}

TEST(DesktopProgramTest, OneRunOnTheDemoInstallation) {
  test::TempDir dir;
  namespace fs = std::filesystem;
  fs::copy(fs::path(CORV_SOURCE_DIR) / "demo", dir.path(), fs::copy_options::recursive);
  // Six seconds instead of a minute; channel 2's post-run ends the program.
  std::string con =
      Replace(test::ReadFileBytes(dir.File("DEFAULT.CON")), "TIME>=1000", "TIME>=100");
  con += "<CHANNEL 2 POSTRUN DOS COMMAND>=QUIT\r\n";
  test::WriteFileBytes(dir.File("DEFAULT.CON"), con);
  test::WriteFileBytes(dir.File("simulator.ini"),
                       "[Simulator]\nLog=simulator.log\n[Channel1]\nPeaks=0.05:150000:0.01\n"
                       "[Channel2]\nPeaks=\n");
  // A run of timebase 1 was in progress when the program last ended.
  test::WriteFileBytes(dir.File("MELDRIX.INI"),
                       test::ReadFileBytes(dir.File("MELDRIX.INI")) + "\n[RunStatus]\nGroup0=1\n");

  const std::string command = "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + dir.path() +
                              " CORV_SIMULATOR_SETTINGS=" + dir.File("simulator.ini") +
                              " timeout 120 " CORV_DESKTOP_PATH " --dir " + dir.path() + " 2>&1";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::array<char, 4096> buf{};
  size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) output.append(buf.data(), n);
  const int status = ::pclose(pipe);
  ASSERT_EQ(status, 0) << output;

  EXPECT_TRUE(fs::exists(dir.File("DEMO1.CHR")));
  EXPECT_TRUE(fs::exists(dir.File("DEMO2.CHR")));
  // Attended, the results file has the report's columns: the simulated peak
  // at 0.05 minutes is in it.
  EXPECT_NE(test::ReadFileBytes(dir.File("DEMO1.RES")).find(",0.050,"), std::string::npos);
  const std::string log = test::ReadFileBytes(dir.File("DEMO.LOG"));
  EXPECT_NE(log.find("DEMO1.CHR\t"), std::string::npos) << log;
  EXPECT_NE(log.find("DEMO2.CHR\t"), std::string::npos) << log;
  EXPECT_EQ(test::ReadFileBytes(dir.File("LASTFILE.KVO")),
            "\xEF\xBB\xBF"
            "DEMO1\r\nDEMO2\r\n\r\n\r\n\r\n\r\n");
  // The exit wrote the run status of the group.
  EXPECT_NE(test::ReadFileBytes(dir.File("MELDRIX.INI")).find("Group0=0"), std::string::npos);
}

// What a service manager or a closing session sends: the run in progress is
// saved through its post-run actions and the program ends without asking.
TEST(DesktopProgramTest, TerminationSavesTheRunInProgress) {
  test::TempDir dir;
  namespace fs = std::filesystem;
  fs::copy(fs::path(CORV_SOURCE_DIR) / "demo", dir.path(), fs::copy_options::recursive);
  test::WriteFileBytes(dir.File("simulator.ini"),
                       "[Simulator]\nLog=simulator.log\n[Channel1]\nPeaks=0.05:150000:0.01\n"
                       "[Channel2]\nPeaks=\n");
  // The minute-long demo run starts at start-up.
  test::WriteFileBytes(dir.File("MELDRIX.INI"),
                       test::ReadFileBytes(dir.File("MELDRIX.INI")) + "\n[RunStatus]\nGroup0=1\n");

  const pid_t pid =
      test::SpawnProgram({CORV_DESKTOP_PATH, "--dir", dir.path()},
                         {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + dir.path(),
                          "CORV_SIMULATOR_SETTINGS=" + dir.File("simulator.ini")});
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 150 && !fs::exists(dir.File("simulator.log")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::this_thread::sleep_for(std::chrono::seconds(4));
  ::kill(pid, SIGTERM);
  int status = -1;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::exists(dir.File("DEMO1.CHR")));
  EXPECT_TRUE(fs::exists(dir.File("DEMO1.RES")));
  EXPECT_NE(test::ReadFileBytes(dir.File("MELDRIX.INI")).find("Group0=0"), std::string::npos);
}

}  // namespace
}  // namespace corv
