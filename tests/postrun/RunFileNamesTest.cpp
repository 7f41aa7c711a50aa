// Naming each run's data file.

#include "postrun/RunFileNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace corv::test {
namespace {

TEST(RunFileNamesTest, CountingUpTheNumberAtTheEnd) {
  const RunNaming naming{"", false, {}, {}};
  struct Case {
    const char* given;
    const char* next;
  } cases[] = {
      {"RUN", "RUN01"},
      {"RUN.CHR", "RUN01.CHR"},
      {"RUN09.CHR", "RUN10.CHR"},
      {"RUN99.CHR", "RUN100.CHR"},
      {"RUN100", "RUN101"},
      {"7", "08"},
      {"", "01"},
      {"data/A1.ASC", "data/A02.ASC"},
      // A digit run too long for a counter counts up its last nine digits.
      {"X12345678901234", "X12345678901235"},
      {"X12345000000009", "X12345000000010"},
  };
  for (const Case& c : cases) EXPECT_EQ(NextIncrementName(naming, c.given), c.next) << c.given;
}

TEST(RunFileNamesTest, OverwriteProtectionSkipsExistingFiles) {
  TempDir dir;
  for (const char* name : {"A01.CHR", "A02.CHR", "A03.CHR"}) WriteFileBytes(dir.File(name), "x");
  RunNaming naming{dir.path(), true, {}, {}};
  // Bare names are looked for in the data directory and come back bare.
  EXPECT_EQ(NextIncrementName(naming, "A.CHR"), "A04.CHR");
  EXPECT_EQ(NextIncrementName(naming, "A03.CHR"), "A04.CHR");
  EXPECT_TRUE(RunFileExists(naming, "A02.CHR"));
  EXPECT_FALSE(RunFileExists(naming, "A04.CHR"));
  // A name without an extension is saved with ".CHR": that file counts.
  WriteFileBytes(dir.File("RUN.CHR"), "x");
  EXPECT_TRUE(RunFileExists(naming, "RUN"));
  EXPECT_EQ(NextIncrementName(naming, "RUN00"), "RUN01");
  WriteFileBytes(dir.File("RUN01.CHR"), "x");
  EXPECT_EQ(NextIncrementName(naming, "RUN"), "RUN02");
  // Unprotected, the next name is taken whether or not it exists.
  naming.overwrite_protect = false;
  EXPECT_EQ(NextIncrementName(naming, "A.CHR"), "A01.CHR");
}

// Without a data directory the run is saved under its bare name, from the
// working directory (the installation's): the existence test looks there,
// not in the folder the program was started from.
TEST(RunFileNamesTest, WithoutDataDirectoryTheWorkingDirectoryIsSearched) {
  TempDir dir;
  WriteFileBytes(dir.File("A.CHR"), "x");
  WriteFileBytes(dir.File("A01.CHR"), "x");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const RunNaming naming{"", true, {}, {}};
  const bool a_taken = RunFileExists(naming, "A.CHR");
  const std::string next = NextIncrementName(naming, "A.CHR");
  std::filesystem::current_path(before);
  EXPECT_TRUE(a_taken);
  EXPECT_EQ(next, "A02.CHR");
  EXPECT_EQ(RunFilePath("", "A.CHR"), "A.CHR");
  EXPECT_EQ(RunFilePath("/data", "A.CHR"), "/data/A.CHR");
}

// Another acquiring channel's name is taken even before its file is on disk,
// so two channels of one start never share a file.
TEST(RunFileNamesTest, NamesHeldByOtherChannelsAreTaken) {
  TempDir dir;
  WriteFileBytes(dir.File("B01.CHR"), "x");
  struct Case {
    const char* name;
    std::vector<std::string> held;
    const char* next;
  } cases[] = {
      {"A.CHR", {"A01.CHR"}, "A02.CHR"},    // past the other channel's name
      {"B.CHR", {"B02.CHR"}, "B03.CHR"},    // past a file, then a name
      {"RUN", {"RUN01.CHR"}, "RUN02"},      // the saved name counts
      {"C.CHR", {"", "B.CHR"}, "C01.CHR"},  // empty names hold nothing
  };
  for (const Case& c : cases) {
    const RunNaming naming{dir.path(), true, {}, c.held};
    EXPECT_EQ(NextIncrementName(naming, c.name), c.next) << c.name;
  }
  EXPECT_TRUE(RunFileExists(RunNaming{dir.path(), true, {}, {"X.CHR"}}, "X"));
}

TEST(RunFileNamesTest, ListEntryByRunCounter) {
  struct Case {
    const char* list;
    int counter;
    const char* name;
  } cases[] = {
      {"ONE|TWO|THREE", 0, "ONE"},
      {"ONE|TWO|THREE", 1, "TWO"},
      {"ONE|TWO|THREE", 2, "THREE"},
      {"ONE|TWO|THREE", 3, "ONE"},
      {"ONLY", 5, "ONLY"},
      {"A||C", 1, ""},
      {"", 0, ""},
      {"A|B", -1, "A"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ListedFileName(c.list, c.counter), c.name) << c.list << " " << c.counter;
}

TEST(RunFileNamesTest, LastFilesHoldEachChannelsNameWithoutExtension) {
  TempDir dir;
  ChannelTable channels;
  channels[0].data_file = "RUN1.CHR";
  channels[1].data_file = "B.A";
  channels[2].data_file = "NOEXT";
  channels[3].data_file = "V1.2.ASC";
  ASSERT_TRUE(WriteLastFiles(channels, dir.File("LASTFILE.KVO")));
  EXPECT_EQ(ReadFileBytes(dir.File("LASTFILE.KVO")),
            "\xEF\xBB\xBFRUN1\r\nB\r\nNOEXT\r\nV1.2\r\n\r\n\r\n");
}

}  // namespace
}  // namespace corv::test
