// The list of fetched results files that wait for the database: its text,
// what goes on it and off it, and two processes changing it at once.

#include "delivery/PendingImports.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "tests/delivery/ResultsFixture.h"
#include "tests/support/TempDir.h"

namespace corv::test {
namespace {

TEST(PendingImportsTest, EntriesKeepEveryCharacterOfTheirPathAndSource) {
  const std::vector<PendingImport> files = {
      {"/srv/receive/GC1/RUN1.RES", "GC1"},
      {"/srv/Plant 2, line B/RUN2.RES", "PLANT_2"},
      {"/srv/odd\tname\\with\r\nbreaks.RES", "tab\tin source"},
      {"C:\\Corvantile FTP\\GC1\\RUN3.RES", ""},
  };
  const std::string text = FormatPendingImports(files);
  EXPECT_EQ(text.substr(0, 24), "<TYPE>=PENDING IMPORTS\r\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
  EXPECT_EQ(ParsePendingImports(text), files);
  // Not a list this system wrote: nothing on it.
  EXPECT_TRUE(ParsePendingImports("GC1\t/srv/RUN1.RES\r\n").empty());
  EXPECT_TRUE(ParsePendingImports("").empty());
}

TEST(PendingImportsTest, OnlyWholeResultsFilesWaitAndLeaveOnceLoaded) {
  TempDir dir;
  const std::string list = dir.File("DBPENDING.TXT");
  ASSERT_TRUE(WriteFixtureResults(dir.File("RUN1.RES")));
  WriteFileBytes(dir.File("CUT.RES"), ReadFileBytes(dir.File("RUN1.RES")).substr(0, 300));
  std::vector<std::string> loaded;
  bool database_up = false;
  const ImportResults import = [&](const std::string& path, const std::string&) {
    if (database_up) loaded.push_back(path);
    return database_up;
  };
  std::string notice;
  EXPECT_EQ(ImportOrKeepPending(list, {dir.File("RUN1.RES"), "GC1"}, import, &notice),
            ReceivedImport::Pending);
  EXPECT_NE(notice.find("waits in " + list), std::string::npos) << notice;
  EXPECT_EQ(ImportOrKeepPending(list, {dir.File("CUT.RES"), "GC1"}, import, &notice),
            ReceivedImport::Refused);
  EXPECT_NE(notice.find("CUT.RES is not a whole results file"), std::string::npos) << notice;
  // A second failure of the same file does not list it twice.
  EXPECT_EQ(ImportOrKeepPending(list, {dir.File("RUN1.RES"), "GC1"}, import),
            ReceivedImport::Pending);
  EXPECT_EQ(ReadPendingImports(list), (std::vector<PendingImport>{{dir.File("RUN1.RES"), "GC1"}}));

  EXPECT_EQ(RetryPendingImports(list, import, &notice), 1u);
  EXPECT_NE(notice.find("1 received results files still wait"), std::string::npos) << notice;
  database_up = true;
  notice.clear();
  EXPECT_EQ(RetryPendingImports(list, import, &notice), 0u);
  EXPECT_EQ(notice, "");
  EXPECT_EQ(loaded, std::vector<std::string>{dir.File("RUN1.RES")});
  EXPECT_TRUE(ReadPendingImports(list).empty());

  // A file that has gone, or was loaded by other means, leaves the list.
  database_up = false;
  ASSERT_TRUE(AddPendingImport(list, {dir.File("GONE.RES"), "GC1"}));
  ASSERT_TRUE(AddPendingImport(list, {dir.File("RUN1.RES"), "GC1"}));
  ASSERT_TRUE(RemovePendingImport(list, dir.File("RUN1.RES")));
  EXPECT_EQ(RetryPendingImports(list, import), 0u);
  EXPECT_TRUE(ReadPendingImports(list).empty());
}

TEST(PendingImportsTest, TwoProcessesAddingAtOnceLoseNoEntry) {
  TempDir dir;
  const std::string list = dir.File("DBPENDING.TXT");
  constexpr int kEach = 150;
  pid_t children[2];
  for (int t = 0; t < 2; ++t) {
    children[t] = ::fork();
    ASSERT_GE(children[t], 0);
    if (children[t] == 0) {
      bool ok = true;
      for (int k = 0; k < kEach; ++k)
        ok = AddPendingImport(list, {"/r/" + std::to_string(t) + "-" + std::to_string(k), "S"}) &&
             ok;
      ::_exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> paths;
  for (const PendingImport& f : ReadPendingImports(list)) paths.insert(f.path);
  EXPECT_EQ(paths.size(), 2u * kEach);
}

}  // namespace
}  // namespace corv::test
