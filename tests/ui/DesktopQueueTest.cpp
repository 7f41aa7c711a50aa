// The real desktop program, offscreen, started with a queue file on its
// command line: six rows of demo methods run unattended, each leaving its
// data, results and log line, and the program ends by itself after the
// last pass.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

// Runs the desktop program offscreen on `queue` in `dir`, giving up after
// `seconds`; the program's output, with its exit status in `status`.
std::string RunQueue(const test::TempDir& dir, const std::string& queue, int seconds, int& status) {
  const std::string command = "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + dir.path() +
                              " CORV_SIMULATOR_SETTINGS=" + dir.File("simulator.ini") +
                              " timeout " + std::to_string(seconds) +
                              " " CORV_DESKTOP_PATH " --dir " + dir.path() + " -a" + queue +
                              " 2>&1";
  return test::ProgramOutput(command, status);
}

// A copy of the demo in `dir` with six methods Q1.CON .. Q6.CON (runs of
// 1.2 s saving Q<n>.CHR) and SIX.QUE running them 1.2 s apart.
void SixRowDemo(const test::TempDir& dir) {
  namespace fs = std::filesystem;
  fs::copy(fs::path(CORV_SOURCE_DIR) / "demo", dir.path(), fs::copy_options::recursive);
  std::string con =
      test::ReplaceAll(test::ReadFileBytes(dir.File("DEFAULT.CON")), "TIME>=1000", "TIME>=20");
  con = test::ReplaceAll(con, "<CHANNEL 1 TEMP FILE>=DEMO1.TEM", "<CHANNEL 1 TEMP FILE>=");
  test::WriteFileBytes(dir.File("DEFAULT.CON"), con);
  std::string queue = "<TYPE>=AUTOSAMPLER\r\n<DELAY>=20\r\n<MARK INTERVAL>=2\r\n";
  for (int r = 1; r <= 6; ++r) {
    const std::string n = "Q" + std::to_string(r);
    test::WriteFileBytes(dir.File(n + ".CON"), test::ReplaceAll(con, "<CHANNEL 1 FILE>=DEMO1.CHR",
                                                                "<CHANNEL 1 FILE>=" + n + ".CHR"));
    queue += n + ".CON," + n + ".CHR\r\r\n";
  }
  test::WriteFileBytes(dir.File("SIX.QUE"), queue);
  test::WriteFileBytes(dir.File("simulator.ini"),
                       "[Simulator]\nLog=simulator.log\n[Channel1]\nPeaks=0.008:150000:0.001\n"
                       "[Channel2]\nPeaks=\n");
}

TEST(DesktopQueueTest, SixRowQueueRunsAndTheProgramEndsByItself) {
  test::TempDir dir;
  namespace fs = std::filesystem;
  SixRowDemo(dir);
  int status = -1;
  const std::string output = RunQueue(dir, "SIX.QUE", 120, status);
  // The program ended by itself: no timeout, no question left open.
  ASSERT_EQ(status, 0) << output;

  const std::string log = test::ReadFileBytes(dir.File("DEMO.LOG"));
  size_t at = 0;
  for (int r = 1; r <= 6; ++r) {
    const std::string name = "Q" + std::to_string(r);
    EXPECT_TRUE(fs::exists(dir.File(name + ".CHR"))) << name;
    EXPECT_TRUE(fs::exists(dir.File(name + ".RES"))) << name;
    at = log.find(name + ".CHR\t", at);
    EXPECT_NE(at, std::string::npos) << log;
  }
  EXPECT_NE(test::ReadFileBytes(dir.File("MELDRIX.INI")).find("Group0=0"), std::string::npos);
}

using test::FileState;
using test::StateOf;

// kill -9 while row 3 runs, then the program started again on the same
// queue: the run status left at "running" is not taken up as a plain run of
// the default method (the queue owns group 0), the queue goes on at row 3,
// rows 1 and 2 keep their files, and the program ends by itself with every
// later row run.
// The kill waits for row 3's run itself: the progress names row 3 as soon
// as it is loaded, before its run has started.
TEST(DesktopQueueTest, AProgramKilledMidQueueGoesOnAtTheRowThatWasRunning) {
  test::TempDir dir;
  namespace fs = std::filesystem;
  SixRowDemo(dir);
  const std::string progress = dir.File("SIX.QUE.progress");
  int status = -1;
  const std::string killed = test::ProgramOutput(
      "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + dir.path() + " CORV_SIMULATOR_SETTINGS=" +
          dir.File("simulator.ini") + " " CORV_DESKTOP_PATH " --dir " + dir.path() +
          " -aSIX.QUE >/dev/null 2>&1 & pid=$!; for i in $(seq 2400); do grep -qs '<ROW>=3' " +
          progress + " && grep -qs 'Group0=1' " + dir.File("MELDRIX.INI") +
          " && break; sleep 0.05; done; kill -9 $pid; wait $pid; echo killed $?",
      status);
  ASSERT_EQ(killed, "killed 137\n");
  ASSERT_NE(test::ReadFileBytes(dir.File("MELDRIX.INI")).find("Group0=1"), std::string::npos);
  const std::array<std::string, 4> done = {"Q1.CHR", "Q1.RES", "Q2.CHR", "Q2.RES"};
  std::array<FileState, 4> before;
  for (size_t i = 0; i < done.size(); ++i) before[i] = StateOf(dir.File(done[i]));
  const std::string log_before = test::ReadFileBytes(dir.File("DEMO.LOG"));
  fs::remove(dir.File("DEMO1.CHR"));

  const std::string output = RunQueue(dir, "SIX.QUE", 120, status);
  ASSERT_EQ(status, 0) << output;
  for (size_t i = 0; i < done.size(); ++i)
    EXPECT_TRUE(StateOf(dir.File(done[i])) == before[i]) << done[i] << " was written again";
  for (int r = 3; r <= 6; ++r)
    EXPECT_TRUE(fs::exists(dir.File("Q" + std::to_string(r) + ".RES"))) << r;
  // No plain run of the default method before the queue.
  EXPECT_FALSE(fs::exists(dir.File("DEMO1.CHR")));
  const std::string log = test::ReadFileBytes(dir.File("DEMO.LOG"));
  EXPECT_EQ(log.compare(0, log_before.size(), log_before), 0);
  for (const char* once : {"Q1.CHR\t", "Q2.CHR\t"})
    EXPECT_EQ(log.find(once, log.find(once) + 1), std::string::npos) << once << log;
  EXPECT_NE(log.find("Q6.CHR\t"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(progress));
  EXPECT_NE(test::ReadFileBytes(dir.File("MELDRIX.INI")).find("Group0=0"), std::string::npos);
}

// A command-line queue that runs nothing (here a start row past the last)
// ends the program by itself, its notice shown without waiting, instead of
// leaving it idle. The other kinds take the same way out.
TEST(DesktopQueueTest, AQueueThatRunsNothingEndsTheProgram) {
  test::TempDir dir;
  namespace fs = std::filesystem;
  fs::copy(fs::path(CORV_SOURCE_DIR) / "demo", dir.path(), fs::copy_options::recursive);
  test::WriteFileBytes(dir.File("PAST.QUE"),
                       "<TYPE>=AUTOSAMPLER\r\n<FIRST>=3\r\nDEFAULT.CON,A.CHR\r\r\n");
  int status = -1;
  const std::string output = RunQueue(dir, "PAST.QUE", 60, status);
  EXPECT_EQ(status, 0) << output;
}

}  // namespace
}  // namespace corv
