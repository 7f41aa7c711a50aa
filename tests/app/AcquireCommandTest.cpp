// The real command-line program with the simulator driver on a copy of the
// demo installation: one short run of group 0 through its post-run actions,
// saved and read back.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "station/InstallationLock.h"
#include "tests/support/ProgramOutput.h"
#include "tests/support/TempDir.h"

// POSIX leaves this declaration to the program. The termination test copies its entries into the
// environment of the child it spawns.
extern char** environ;

namespace corv {
namespace {

using test::ProgramOutput;

// A copy of the demo installation in `dir`, each channel's run `times[k]`
// milli-minutes long; peaks only on channel 1.
void CopyDemo(const test::TempDir& dir, const std::array<const char*, 2>& times) {
  namespace fs = std::filesystem;
  fs::copy(fs::path(CORV_SOURCE_DIR) / "demo", dir.path(), fs::copy_options::recursive);
  std::string con = test::ReadFileBytes(dir.File("DEFAULT.CON"));
  for (int k = 0; k < 2; ++k) {
    // Only the last four characters of the key, the 1000, give way to the new time: "50" yields
    // "<CHANNEL 1 TIME>=50", a run of three seconds. The demo file must contain the key, since
    // replace throws std::out_of_range when find returned npos.
    const std::string key = "<CHANNEL " + std::to_string(k + 1) + " TIME>=1000";
    con.replace(con.find(key), key.size(), key.substr(0, key.size() - 4) + times[k]);
  }
  test::WriteFileBytes(dir.File("DEFAULT.CON"), con);
  // The peak stands at 0.05 minutes, three seconds into the run. Channel 2 needs its empty Peaks
  // entry because a channel without a section gets the simulator's default signal.
  test::WriteFileBytes(dir.File("simulator.ini"),
                       "[Simulator]\nLog=simulator.log\n[Channel1]\nPeaks=0.05:150000:0.01\n"
                       "[Channel2]\nPeaks=\n");
}

std::string Acquire(const test::TempDir& dir, const std::string& arguments, int& status) {
  return ProgramOutput("CORV_SIMULATOR_SETTINGS=" + dir.File("simulator.ini") +
                           " " CORV_CLI_PATH " acquire --dir " + dir.path() + " " + arguments +
                           " 2>&1",
                       status);
}

TEST(AcquireCommandTest, ShortRunOnTheDemoInstallation) {
  test::TempDir dir;
  namespace fs = std::filesystem;
  fs::copy(fs::path(CORV_SOURCE_DIR) / "demo", dir.path(), fs::copy_options::recursive);
  // Six seconds instead of a minute, with a peak inside them.
  std::string con = test::ReadFileBytes(dir.File("DEFAULT.CON"));
  for (size_t p = con.find("TIME>=1000"); p != std::string::npos; p = con.find("TIME>=1000"))
    con.replace(p, 10, "TIME>=100");
  test::WriteFileBytes(dir.File("DEFAULT.CON"), con);
  test::WriteFileBytes(dir.File("simulator.ini"),
                       "[Simulator]\nLog=simulator.log\n[Channel1]\nPeaks=0.05:150000:0.01\n"
                       "[Channel2]\nPeaks=\n");

  int status = -1;
  const std::string out =
      ProgramOutput("CORV_SIMULATOR_SETTINGS=" + dir.File("simulator.ini") +
                        " " CORV_CLI_PATH " acquire --json --dir " + dir.path() + " 2>&1",
                    status);
  ASSERT_EQ(status, 0) << out;
  const auto doc = nlohmann::json::parse(out.substr(out.find('{')));
  ASSERT_EQ(doc["runs"].size(), 2u) << out;
  // Channel 2's six seconds end the group; channel 1's temperature program
  // makes its own run longer, so it holds what it stored until that tick.
  EXPECT_EQ(doc["runs"][1]["sample_count"], 60);
  const int channel1_samples = doc["runs"][0]["sample_count"];
  EXPECT_GE(channel1_samples, 60);
  EXPECT_EQ(doc["runs"][0]["peaks"].size(), 1u) << out;
  EXPECT_TRUE(doc["runs"][1]["peaks"].empty());
  // The post-run actions wrote the data file, the results file and the log.
  EXPECT_EQ(doc["runs"][0]["data_file"], "DEMO1.CHR");
  EXPECT_EQ(doc["runs"][0]["results_file"], "DEMO1.RES");
  EXPECT_EQ(doc["runs"][0]["complete"], true);
  EXPECT_TRUE(std::filesystem::exists(dir.File("DEMO1.CHR")));
  EXPECT_NE(test::ReadFileBytes(dir.File("DEMO1.RES")).find("\r\r\n<PEAKS>\r\r\n"),
            std::string::npos);
  const std::string log = test::ReadFileBytes(dir.File("DEMO.LOG"));
  EXPECT_EQ(log.rfind("\xEF\xBB\xBF"
                      "DEMO1.CHR\t",
                      0),
            0u)
      << log;
  EXPECT_NE(log.find("\r\nDEMO2.CHR\t"), std::string::npos) << log;
  EXPECT_EQ(test::ReadFileBytes(dir.File("LASTFILE.KVO")),
            "\xEF\xBB\xBF"
            "DEMO1\r\nDEMO2\r\n\r\n\r\n\r\n\r\n");
  EXPECT_NE(test::ReadFileBytes(dir.File("simulator.log")).find("init"), std::string::npos);

  const std::string info =
      ProgramOutput(std::string(CORV_CLI_PATH) + " info --json " + dir.File("DEMO1.CHR"), status);
  ASSERT_EQ(status, 0) << info;
  EXPECT_EQ(nlohmann::json::parse(info)["sample_count"], channel1_samples);
}

// Group 1 resumed from the run status runs on after the asked-for group 0
// has ended, and is saved through its post-run actions like group 0.
TEST(AcquireCommandTest, ResumedGroupRunsToItsEndAndIsSaved) {
  test::TempDir dir;
  // Channel 1 runs for three seconds and channel 2 for six, so group 0 ends while group 1 still
  // has half its run to go.
  CopyDemo(dir, {"50", "100"});
  std::string con = test::ReadFileBytes(dir.File("DEFAULT.CON"));
  const std::string group = "<CHANNEL 2 TRIGGER GROUP>=0";
  con.replace(con.find(group), group.size(), "<CHANNEL 2 TRIGGER GROUP>=1");
  // Without its temperature program channel 1's run lasts its three seconds.
  const std::string program = "<CHANNEL 1 TEMP FILE>=DEMO1.TEM";
  con.replace(con.find(program), program.size(), "<CHANNEL 1 TEMP FILE>=");
  test::WriteFileBytes(dir.File("DEFAULT.CON"), con);
  // Marks group 1 as running before the program starts, which is what makes it resume. The leading
  // line break keeps the section header on its own line even if the file does not end with one.
  test::WriteFileBytes(dir.File("MELDRIX.INI"),
                       test::ReadFileBytes(dir.File("MELDRIX.INI")) + "\n[RunStatus]\nGroup1=1\n");

  int status = -1;
  const std::string out = Acquire(dir, "--json", status);
  ASSERT_EQ(status, 0) << out;
  const auto doc = nlohmann::json::parse(out.substr(out.find('{')));
  ASSERT_EQ(doc["runs"].size(), 2u) << out;
  EXPECT_EQ(doc["runs"][1]["channel"], 2);
  // The full six seconds: a run cut off at the end of group 0 would hold about 30 samples.
  EXPECT_EQ(doc["runs"][1]["sample_count"], 60);
  EXPECT_EQ(doc["runs"][1]["data_file"], "DEMO2.CHR");
  EXPECT_TRUE(std::filesystem::exists(dir.File("DEMO2.CHR")));
  const std::string ini = test::ReadFileBytes(dir.File("MELDRIX.INI"));
  EXPECT_NE(ini.find("Group1=0"), std::string::npos) << ini;
}

// What a service manager or a closing terminal sends stops the run as Ctrl+C
// does: the samples so far are saved.
TEST(AcquireCommandTest, TerminationSavesThePartialRun) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    test::TempDir dir;
    CopyDemo(dir, {"1000", "1000"});
    const std::string settings = "CORV_SIMULATOR_SETTINGS=" + dir.File("simulator.ini");
    const std::string output = dir.File("out.txt");
    // The program is spawned directly instead of through RunProgram, because the test needs the
    // process id of the program itself to signal it.
    std::vector<std::string> words = {CORV_CLI_PATH, "acquire", "--json", "--dir", dir.path()};
    std::vector<char*> argv;
    // These pointers, like those into `env_words`, refer to the strings' own storage, so neither
    // vector may change before the spawn.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_words = {settings};
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
    envp.push_back(env_words[0].data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // File actions run in the order they were added. Standard output must already be the file when
    // standard error is made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // A few seconds into the run.
    for (int i = 0; i < 100 && !std::filesystem::exists(dir.File("simulator.log")); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The loop above waits up to ten seconds (100 times 100 ms) for the simulator's log as a sign
    // that the driver is in use. The pause then lets samples gather, well within the one-minute
    // run.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ::kill(pid, signal);
    int status = -1;
    // The output file is complete only once the child has ended, so the wait comes before reading
    // it.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::string out = test::ReadFileBytes(output);
    // A process killed by the signal's default action would fail here; the program has to catch it
    // and exit by itself.
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << signal << ": " << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    const auto doc = nlohmann::json::parse(out.substr(out.find('{')));
    const int samples = doc["runs"][0]["sample_count"];
    EXPECT_GT(samples, 0);
    // A whole minute at ten samples a second would be 600, so fewer shows that the signal cut the
    // run short.
    EXPECT_LT(samples, 600);
    EXPECT_TRUE(std::filesystem::exists(dir.File("DEMO1.CHR"))) << out;
  }
}

TEST(AcquireCommandTest, SecondRunnerOnOneInstallationIsRefused) {
  test::TempDir dir;
  CopyDemo(dir, {"50", "50"});
  InstallationLock lock;
  std::string why;
  ASSERT_TRUE(lock.Acquire(dir.path(), why)) << why;
  // A second lock object is refused even within the same process, so the lock does not count per
  // process.
  InstallationLock second;
  EXPECT_FALSE(second.Acquire(dir.path(), why));

  int status = -1;
  const std::string out = Acquire(dir, "", status);
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
  // The holder is this test process, so the message must name its id.
  EXPECT_NE(out.find("in use by process " + std::to_string(::getpid())), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(dir.File("DEMO1.CHR")));

  lock.Release();
  EXPECT_TRUE(second.Acquire(dir.path(), why)) << why;
}

// With overwrite protection on (the demo's default), each run of the demo
// keeps the runs before it: the second run's names come from the
// auto-increment rule, and a name another channel's file or new name holds
// is passed over. Every run the results log names is on disk.
TEST(AcquireCommandTest, RepeatedRunsNeverReplaceEarlierRuns) {
  test::TempDir dir;
  CopyDemo(dir, {"50", "50"});
  const std::vector<std::array<const char*, 2>> expected = {
      {"DEMO1", "DEMO2"},
      {"DEMO02", "DEMO03"},
      // DEMO03 is channel 2's earlier run; DEMO04 is channel 1's new name.
      {"DEMO04", "DEMO05"},
  };
  std::vector<std::string> first_run_files;
  for (const auto& names : expected) {
    int status = -1;
    const std::string out = Acquire(dir, "--json", status);
    ASSERT_EQ(status, 0) << out;
    const auto doc = nlohmann::json::parse(out.substr(out.find('{')));
    ASSERT_EQ(doc["runs"].size(), 2u) << out;
    for (size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(doc["runs"][k]["data_file"], std::string(names[k]) + ".CHR") << out;
      EXPECT_EQ(doc["runs"][k]["results_file"], std::string(names[k]) + ".RES") << out;
    }
    if (first_run_files.empty())
      for (const char* name : {"DEMO1.CHR", "DEMO1.RES", "DEMO2.CHR", "DEMO2.RES"})
        first_run_files.push_back(test::ReadFileBytes(dir.File(name)));
  }
  // The first run's files are as the first run wrote them.
  size_t i = 0;
  for (const char* name : {"DEMO1.CHR", "DEMO1.RES", "DEMO2.CHR", "DEMO2.RES"})
    EXPECT_EQ(test::ReadFileBytes(dir.File(name)), first_run_files[i++]) << name;
  const std::string log = test::ReadFileBytes(dir.File("DEMO.LOG"));
  for (const auto& names : expected)
    for (const char* name : names) {
      EXPECT_TRUE(std::filesystem::exists(dir.File(std::string(name) + ".CHR"))) << name;
      EXPECT_NE(log.find(std::string(name) + ".CHR\t"), std::string::npos) << name << log;
    }
}

// A copy of the demo acquires the signal its own simulator.ini describes,
// with nothing in the environment naming that file.
TEST(AcquireCommandTest, SimulatorReadsTheInstallationsSettings) {
  test::TempDir dir;
  CopyDemo(dir, {"100", "100"});
  int status = -1;
  const std::string out =
      ProgramOutput("env -u CORV_SIMULATOR_SETTINGS " CORV_CLI_PATH " acquire --json --dir " +
                        dir.path() + " 2>&1",
                    status);
  ASSERT_EQ(status, 0) << out;
  const auto doc = nlohmann::json::parse(out.substr(out.find('{')));
  ASSERT_EQ(doc["runs"].size(), 2u) << out;
  // One peak on channel 1 and none on channel 2, as the copy's file says.
  EXPECT_EQ(doc["runs"][0]["peaks"].size(), 1u) << out;
  EXPECT_TRUE(doc["runs"][1]["peaks"].empty()) << out;
  EXPECT_NE(test::ReadFileBytes(dir.File("simulator.log")).find("init"), std::string::npos);
}

// Each start-up failure gets its own message and a failing exit status.
TEST(AcquireCommandTest, StartUpFailuresSayWhat) {
  struct Case {
    const char* what;
    const char* arguments;
    bool text_file_as_driver;
    const char* expected;
  };
  const Case cases[] = {
      {"missing control file", "TYPO.CON", false, "control file TYPO.CON not found"},
      {"driver that is not a library", "", true, "DEFAULT.CON is not a driver library"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    CopyDemo(dir, {"50", "50"});
    // The second case points DLLName at a file that exists but is plain text, so that loading
    // fails for its content and not for a missing path. The 23 is the length of the whole entry
    // being replaced.
    std::string ini = test::ReadFileBytes(dir.File("MELDRIX.INI"));
    if (c.text_file_as_driver)
      ini.replace(ini.find("DLLName=libsimulator.so"), 23, "DLLName=" + dir.File("DEFAULT.CON"));
    test::WriteFileBytes(dir.File("MELDRIX.INI"), ini);
    int status = -1;
    const std::string out = Acquire(dir, c.arguments, status);
    EXPECT_EQ(WEXITSTATUS(status), 1) << c.what << ": " << out;
    EXPECT_NE(out.find(c.expected), std::string::npos) << c.what << ": " << out;
  }
}

}  // namespace
}  // namespace corv
