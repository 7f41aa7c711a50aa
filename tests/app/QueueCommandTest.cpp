// The real command-line program runs an autosampler queue of six demo
// methods with the simulator driver, unattended, then processes the stored
// runs again; a row whose method is missing makes the exit status fail.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

using test::ProgramOutput;

void Replace(std::string& text, const std::string& from, const std::string& to) {
  text = test::ReplaceAll(text, from, to);
}

// The demo installation in `dir` with six methods S1.CON .. S6.CON: runs of
// 1.2 seconds, channel 1 saving S<n>.CHR, and a queue of them one after the
// other with 1.2 seconds between runs.
void SixRowDemo(const test::TempDir& dir) {
  namespace fs = std::filesystem;
  fs::copy(fs::path(CORV_SOURCE_DIR) / "demo", dir.path(), fs::copy_options::recursive);
  std::string con = test::ReadFileBytes(dir.File("DEFAULT.CON"));
  Replace(con, "TIME>=1000", "TIME>=20");
  Replace(con, "<CHANNEL 1 TEMP FILE>=DEMO1.TEM", "<CHANNEL 1 TEMP FILE>=");
  test::WriteFileBytes(dir.File("DEFAULT.CON"), con);
  std::string queue = "<TYPE>=AUTOSAMPLER\n<DELAY>=20\n";
  for (int r = 1; r <= 6; ++r) {
    std::string row = con;
    Replace(row, "<CHANNEL 1 FILE>=DEMO1.CHR", "<CHANNEL 1 FILE>=S" + std::to_string(r) + ".CHR");
    test::WriteFileBytes(dir.File("S" + std::to_string(r) + ".CON"), row);
    queue += "S" + std::to_string(r) + ".CON,X.CHR\r\r\n";
  }
  test::WriteFileBytes(dir.File("SIX.QUE"), queue);
  test::WriteFileBytes(dir.File("simulator.ini"),
                       "[Simulator]\nLog=simulator.log\n[Channel1]\nPeaks=0.008:150000:0.001\n"
                       "[Channel2]\nPeaks=\n");
}

std::string Queue(const test::TempDir& dir, const std::string& arguments, int& status) {
  return ProgramOutput("CORV_SIMULATOR_SETTINGS=" + dir.File("simulator.ini") +
                           " timeout 120 " CORV_CLI_PATH " queue " + arguments + " --dir " +
                           dir.path() + " 2>&1",
                       status);
}

TEST(QueueCommandTest, SixRowsOfDemoMethodsRunAndAreReprocessed) {
  test::TempDir dir;
  SixRowDemo(dir);
  int status = -1;
  const std::string out = Queue(dir, "SIX.QUE", status);
  ASSERT_EQ(status, 0) << out;
  for (int r = 1; r <= 6; ++r) {
    const std::string n = "S" + std::to_string(r);
    SCOPED_TRACE(n);
    EXPECT_NE(out.find("row " + std::to_string(r) + " channel 1: " + n + ".CON\n  data file:    " +
                       n + ".CHR\n  results file: " + n + ".RES\n  results log:  DEMO.LOG\n"),
              std::string::npos)
        << out;
    EXPECT_TRUE(std::filesystem::exists(dir.File(n + ".CHR")));
    EXPECT_TRUE(std::filesystem::exists(dir.File(n + ".RES")));
  }
  EXPECT_NE(out.find("passes completed: 1\n"), std::string::npos) << out;
  // One log line per run of channel 1, in queue order.
  const std::string log = test::ReadFileBytes(dir.File("DEMO.LOG"));
  size_t at = 0;
  for (int r = 1; r <= 6; ++r) {
    at = log.find("S" + std::to_string(r) + ".CHR\t", at);
    EXPECT_NE(at, std::string::npos) << log;
  }

  // The stored runs again: no acquisition, each row's results written anew.
  for (int r = 1; r <= 6; ++r) std::filesystem::remove(dir.File("S" + std::to_string(r) + ".RES"));
  const std::string again = Queue(dir, "SIX.QUE --reprocess --json", status);
  ASSERT_EQ(status, 0) << again;
  const auto doc = nlohmann::json::parse(again.substr(again.find('{')));
  EXPECT_EQ(doc["passes"], 1);
  ASSERT_EQ(doc["rows"].size(), 6u) << again;
  for (int r = 1; r <= 6; ++r) {
    const auto& row = doc["rows"][r - 1];
    EXPECT_EQ(row["row"], r);
    EXPECT_EQ(row["results_file"], "S" + std::to_string(r) + ".RES");
    EXPECT_TRUE(std::filesystem::exists(dir.File("S" + std::to_string(r) + ".RES")));
  }
}

TEST(QueueCommandTest, MissingMethodAndUnreadableQueueFail) {
  test::TempDir dir;
  SixRowDemo(dir);
  test::WriteFileBytes(dir.File("TWO.QUE"),
                       "<TYPE>=AUTOSAMPLER\n<DELAY>=20\nGONE.CON,G.CHR\nS2.CON,X.CHR\n");
  int status = -1;
  const std::string out = Queue(dir, "TWO.QUE", status);
  EXPECT_NE(status, 0) << out;
  // The row still ran with the method loaded, and the queue went on.
  EXPECT_NE(out.find("row 1 channel 1: GONE.CON (control file NOT found)"), std::string::npos)
      << out;
  EXPECT_TRUE(std::filesystem::exists(dir.File("G.CHR")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("S2.CHR")));

  const std::string none = Queue(dir, "NONE.QUE", status);
  EXPECT_NE(status, 0);
  EXPECT_NE(none.find("File NONE.QUE not found"), std::string::npos) << none;
}

// A queue file with a line that does not read: the rows before it run, the
// line is named, and the exit status fails.
TEST(QueueCommandTest, RowsBeforeAnUnreadableLineRun) {
  test::TempDir dir;
  SixRowDemo(dir);
  test::WriteFileBytes(dir.File("BAD.QUE"),
                       "<TYPE>=AUTOSAMPLER\n<DELAY>=20\nS1.CON,X.CHR\r\r\n"
                       "S2.CON,X.CHR\r\r\nS3.CON\r\r\nS4.CON,X.CHR\r\r\n");
  int status = -1;
  const std::string out = Queue(dir, "BAD.QUE --json", status);
  EXPECT_NE(status, 0) << out;
  EXPECT_NE(out.find("row 3 of BAD.QUE could not be read [S3.CON]: the 2 rows before it run"),
            std::string::npos)
      << out;
  const auto doc = nlohmann::json::parse(out.substr(out.find('{')));
  EXPECT_EQ(doc["passes"], 1);
  EXPECT_EQ(doc["unreadable_row"], 3);
  EXPECT_FALSE(doc["complete"]);
  for (const char* ran : {"S1.CHR", "S2.CHR"})
    EXPECT_TRUE(std::filesystem::exists(dir.File(ran))) << ran;
  for (const char* not_run : {"S3.CHR", "S4.CHR"})
    EXPECT_FALSE(std::filesystem::exists(dir.File(not_run))) << not_run;
}

// Reprocessing rows whose chromatograms do not read: neither is processed
// (the unreadable one is not written over), the queue goes on to its end,
// and the exit status fails.
TEST(QueueCommandTest, ReprocessingAnUnreadableChromatogramFails) {
  test::TempDir dir;
  SixRowDemo(dir);
  test::WriteFileBytes(dir.File("S1.CHR"), "not a chromatogram");
  test::WriteFileBytes(dir.File("TWO.QUE"),
                       "<TYPE>=AUTOSAMPLER\n<DELAY>=20\nS1.CON,X.CHR\nS2.CON,X.CHR\n");
  int status = -1;
  const std::string out = Queue(dir, "TWO.QUE --reprocess", status);
  EXPECT_NE(status, 0) << out;
  EXPECT_NE(out.find("row 1 channel 1: S1.CON (chromatogram S1.CHR could NOT be read"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("row 2 channel 1: S2.CON (chromatogram S2.CHR could NOT be read"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("passes completed: 1\n"), std::string::npos) << out;
  EXPECT_EQ(test::ReadFileBytes(dir.File("S1.CHR")), "not a chromatogram");
  for (const char* none : {"S1.RES", "S2.CHR", "S2.RES", "DEMO.LOG"})
    EXPECT_FALSE(std::filesystem::exists(dir.File(none))) << none;
}

// With restart on, a row that does not start in the second pass (its
// method has lost its run length after the first) fails the exit status.
TEST(QueueCommandTest, ARowThatDoesNotStartInALaterPassFails) {
  test::TempDir dir;
  SixRowDemo(dir);
  std::string bad = test::ReadFileBytes(dir.File("S1.CON"));
  Replace(bad, "<CHANNEL 1 TIME>=20", "<CHANNEL 1 TIME>=0");
  test::WriteFileBytes(dir.File("BAD.CON"), bad);
  test::WriteFileBytes(dir.File("TWO.QUE"),
                       "<TYPE>=AUTOSAMPLER\n<RESTART>=1\n<REPEAT>=2\n"
                       "<DELAY>=20\nS1.CON,X.CHR\nS2.CON,X.CHR\n");
  // Row 1's method is replaced once row 2 has saved its run, well before the
  // second pass loads it again.
  const std::string swap = "(for i in $(seq 1200); do [ -e " + dir.File("S2.CHR") +
                           " ] && break; sleep 0.05; done; cp " + dir.File("BAD.CON") + " " +
                           dir.File("S1.CON") + ") & ";
  int status = -1;
  const std::string out =
      ProgramOutput(swap + "CORV_SIMULATOR_SETTINGS=" + dir.File("simulator.ini") +
                        " timeout 120 " CORV_CLI_PATH " queue TWO.QUE --dir " + dir.path() +
                        " 2>&1; rc=$?; wait; exit $rc",
                    status);
  ASSERT_NE(status, 0) << out;
  EXPECT_NE(out.find("row 2 channel 1: S2.CON"), std::string::npos) << out;
  EXPECT_NE(out.find("passes completed: 1\n"), std::string::npos) << out;
}

using test::FileState;
using test::StateOf;

// kill -9 while row 3 of six runs, then the same queue started again: it
// goes on at row 3 (whose run was lost), rows 1 and 2 keep their files and
// their single log lines, the rest run, and the progress file goes with the
// queue's end. The queue file itself is never written.
TEST(QueueCommandTest, AQueueKilledMidwayGoesOnAtTheRowThatWasRunning) {
  test::TempDir dir;
  SixRowDemo(dir);
  const std::string queue_before = test::ReadFileBytes(dir.File("SIX.QUE"));
  const std::string progress = dir.File("SIX.QUE.progress");
  const std::string env = "XDG_RUNTIME_DIR=" + dir.path() +
                          " CORV_SIMULATOR_SETTINGS=" + dir.File("simulator.ini") + " ";
  int status = -1;
  const std::string killed = ProgramOutput(
      env + CORV_CLI_PATH " queue SIX.QUE --dir " + dir.path() + " >/dev/null 2>&1 & pid=$!; " +
          "for i in $(seq 2400); do grep -qs '<ROW>=3' " + progress +
          " && break; sleep 0.05; done; kill -9 $pid; wait $pid; echo killed $?",
      status);
  ASSERT_EQ(killed, "killed 137\n");
  ASSERT_TRUE(std::filesystem::exists(progress));
  const std::array<std::string, 4> done = {"S1.CHR", "S1.RES", "S2.CHR", "S2.RES"};
  std::array<FileState, 4> before;
  for (size_t i = 0; i < done.size(); ++i) before[i] = StateOf(dir.File(done[i]));
  const std::string log_before = test::ReadFileBytes(dir.File("DEMO.LOG"));

  const std::string out = ProgramOutput(
      env + "timeout 120 " CORV_CLI_PATH " queue SIX.QUE --dir " + dir.path() + " 2>&1", status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("SIX.QUE goes on at row 3 of pass 1"), std::string::npos) << out;
  for (const char* not_again : {"row 1 channel", "row 2 channel"})
    EXPECT_EQ(out.find(not_again), std::string::npos) << out;
  for (size_t i = 0; i < done.size(); ++i)
    EXPECT_TRUE(StateOf(dir.File(done[i])) == before[i]) << done[i] << " was written again";
  for (int r = 3; r <= 6; ++r) {
    const std::string n = "S" + std::to_string(r);
    EXPECT_NE(out.find("row " + std::to_string(r) + " channel 1: " + n + ".CON\n"),
              std::string::npos)
        << out;
    EXPECT_TRUE(std::filesystem::exists(dir.File(n + ".CHR"))) << n;
  }
  EXPECT_NE(out.find("passes completed: 1\n"), std::string::npos) << out;
  const std::string log = test::ReadFileBytes(dir.File("DEMO.LOG"));
  EXPECT_EQ(log.compare(0, log_before.size(), log_before), 0);
  for (const char* once : {"S1.CHR\t", "S2.CHR\t"})
    EXPECT_EQ(log.find(once, log.find(once) + 1), std::string::npos) << once << log;
  EXPECT_FALSE(std::filesystem::exists(progress));
  EXPECT_EQ(test::ReadFileBytes(dir.File("SIX.QUE")), queue_before);
}

// A progress file left for another version of the queue file (edited since)
// does not resume: the queue runs from its first row.
TEST(QueueCommandTest, AProgressFileOfAnEditedQueueFileIsNotResumed) {
  test::TempDir dir;
  SixRowDemo(dir);
  test::WriteFileBytes(dir.File("TWO.QUE"),
                       "<TYPE>=AUTOSAMPLER\n<DELAY>=20\nS1.CON,X.CHR\nS2.CON,X.CHR\n");
  test::WriteFileBytes(dir.File("TWO.QUE.progress"),
                       "<TYPE>=AUTOSAMPLER PROGRESS\r\n<QUEUE SIZE>=12\r\n<QUEUE SHA256>=" +
                           std::string(64, 'a') + "\r\n<PASS>=0\r\n<ROW>=2\r\n<FINISHED>=1\r\n");
  int status = -1;
  const std::string out = Queue(dir, "TWO.QUE", status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("row 1 channel 1: S1.CON"), std::string::npos) << out;
  EXPECT_NE(out.find("row 2 channel 1: S2.CON"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(dir.File("TWO.QUE.progress")));
}

}  // namespace
}  // namespace corv
