#include "delivery/FtpNames.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/Channel.h"
#include "delivery/FtpQueue.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

TEST(FtpNamesTest, InstrumentFolderTakesTheFirstNameGiven) {
  struct Case {
    const char *lab_id, *lab_name, *client_id, *client, *folder;
  };
  const Case cases[] = {
      {"", "North Plant 2", "", "", "/NORTH_PLANT_2"},
      {"gc 7", "North Plant 2", "c1", "Acme", "/GC_7"},
      {"", "", "c 1", "Acme", "/C_1"},
      {"", "", "", "acme gas", "/ACME_GAS"},
      {"", "", "", "", "/"},
      // One path component, whatever the name holds.
      {"", "Plant 2/North", "", "", "/PLANT_2_NORTH"},
      {"..", "x", "", "", "/__"},
      {"", "a\\b:c", "", "", "/A_B_C"},
  };
  for (const Case& c : cases) {
    Channel ch;
    ch.lab_id = c.lab_id;
    ch.lab_name = c.lab_name;
    ch.client_id = c.client_id;
    ch.client = c.client;
    EXPECT_EQ(FtpFolderName(ch), c.folder) << c.lab_name;
  }
}

TEST(FtpNamesTest, AddressCarriesAnOptionalPort) {
  struct Case {
    const char* address;
    bool ok;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"ftp.plant.example", true, "ftp.plant.example", 21},
      {"127.0.0.1:2121", true, "127.0.0.1", 2121},
      {" ftp://ftp.plant.example:990/ ", true, "ftp.plant.example", 990},
      {"[::1]:2121", true, "::1", 2121},
      {"::1", true, "::1", 21},
      {"host:0", false, "", 0},
      {"host:70000", false, "", 0},
      {"host:21x", false, "", 0},
      {"", false, "", 0},
      {"user@host", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string host;
    int port = 0;
    EXPECT_EQ(ParseFtpAddress(c.address, host, port), c.ok) << c.address;
    if (c.ok) {
      EXPECT_EQ(host, c.host) << c.address;
      EXPECT_EQ(port, c.port) << c.address;
    }
  }
}

TEST(FtpNamesTest, MessagesNeverShowAPasswordTypedIntoTheAddress) {
  EXPECT_EQ(AddressForMessages("ftp://plant:s3cret@host:2121/"), "ftp://host:2121/");
  EXPECT_EQ(AddressForMessages("plant:s3cret@host"), "host");
  EXPECT_EQ(AddressForMessages("host:21"), "host:21");
  std::string host;
  int port = 0;
  EXPECT_FALSE(ParseFtpAddress("ftp://plant:s3cret@host", host, port));
}

TEST(FtpNamesTest, OnlyPlainNamesBecomeLocalPathComponents) {
  for (const char* bad : {"", ".", "..", "a/b", "..\\..\\x.RES", "C:x.RES", "a\nb", "tab\there"})
    EXPECT_FALSE(IsSafeSiteName(bad)) << bad;
  for (const char* good : {"RUN1.RES", ".profile", "a b.CHR", "..x", "Résultat.RES"})
    EXPECT_TRUE(IsSafeSiteName(good)) << good;
  for (const char* name : {"A.CON", "a.cpt", "X.CAL", "X.EVT", "X.tem", "X.FLO", "X.GRA"})
    EXPECT_TRUE(HasMethodFileExtension(name)) << name;
  for (const char* name : {"A.SH", "CON", "A.CON.sh", "A.RES", "A.CHR"})
    EXPECT_FALSE(HasMethodFileExtension(name)) << name;
}

TEST(FtpNamesTest, MachineListingGivesNamesKindsAndTimes) {
  // As pyftpdlib answers MLSD, with a cdir entry and a name holding blanks.
  const std::string text =
      "type=cdir;modify=20270103090000; .\r\n"
      "type=dir;modify=20270103091500;perm=flcdmpe; NORTH_PLANT_2\r\n"
      "type=file;size=120;modify=20270103091501.250;perm=adfrw; RUN 1.RES\r\n"
      "type=file;size=1;modify=garbage; BAD TIME.CHR\r\n"
      "type=file;modify=00000710201304; BEFORE 1970.CHR\r\n"
      "noname-facts-only\r\n";
  const std::vector<FtpEntry> entries = ParseMachineListing(text);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].name, "NORTH_PLANT_2");
  EXPECT_TRUE(entries[0].folder);
  EXPECT_EQ(entries[0].modified, 1798967700);
  EXPECT_EQ(entries[1].name, "RUN 1.RES");
  EXPECT_FALSE(entries[1].folder);
  EXPECT_EQ(entries[1].modified, 1798967701);
  EXPECT_EQ(entries[2].modified, -1);
  EXPECT_EQ(entries[3].modified, -1);
  EXPECT_EQ(entries[4].name, "noname-facts-only");
}

TEST(FtpNamesTest, PlainListingGivesNamesAndKinds) {
  // As servers without MLSD answer LIST.
  const std::string text =
      "drwxr-xr-x   2 ftp ftp  4096 Jan 03 09:15 NORTH_PLANT_2\r\n"
      "-rw-r--r--   1 ftp ftp   120 Jan 03 09:15 RUN 1.RES\r\n"
      "lrwxrwxrwx   1 ftp ftp     9 Jan 03  2026 LAST.RES -> RUN 1.RES\r\n"
      "drwxr-xr-x   2 ftp ftp  4096 Jan 03 09:15 ..\r\n"
      "total 12\r\n";
  const std::vector<FtpEntry> entries = ParseUnixListing(text);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "NORTH_PLANT_2");
  EXPECT_TRUE(entries[0].folder);
  EXPECT_EQ(entries[1].name, "RUN 1.RES");
  EXPECT_FALSE(entries[1].folder);
  EXPECT_EQ(entries[2].name, "LAST.RES");
  EXPECT_EQ(entries[1].modified, -1);
}

TEST(FtpQueueTest, LinesSplitAtTheirCommas) {
  const std::string text =
      "/data/A.RES,A.RES\r\n"
      "/data/B.CHR,B.CHR,extra\r\n"
      "\r\n"
      "no comma here\n"
      ",EMPTY.RES\r\n";
  const std::vector<QueuedFile> pairs = ParseFtpQueue(text);
  const std::vector<QueuedFile> expected = {
      {"/data/A.RES", "A.RES"}, {"/data/B.CHR", "B.CHR"}, {"no comma here", ""}, {"", "EMPTY.RES"}};
  EXPECT_EQ(pairs, expected);
  EXPECT_EQ(CountFtpQueue(text), 3);
}

TEST(FtpQueueTest, OnlyPairsTheLineCanHoldAreQueued) {
  struct Case {
    QueuedFile file;
    bool queued;
  };
  const Case cases[] = {
      {{"/data/RUN 1.RES", "RUN 1.RES"}, true},    {{"/data/a,b.RES", "a,b.RES"}, true},
      {{"/data/\"quoted\"/A.RES", "A.RES"}, true}, {{"/data/a\nb.RES", "b.RES"}, false},
      {{"/data/a.RES", "a\r.RES"}, false},         {{"", "EMPTY.RES"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(CanQueue(c.file), c.queued) << c.file.local_path;
}

TEST(FtpQueueTest, PathsWithCommasOrQuotesAreQuotedAndOldLinesReadAsBefore) {
  struct Case {
    QueuedFile file;
    std::string line;
  };
  const Case cases[] = {
      {{"/data/A.RES", "A.RES"}, "/data/A.RES,A.RES\r\n"},
      {{"/Plant 2, line B/R.RES", "R.RES"}, "\"/Plant 2, line B/R.RES\",R.RES\r\n"},
      {{"/a/R,1.RES", "R,1.RES"}, "\"/a/R,1.RES\",\"R,1.RES\"\r\n"},
      {{"\"q\"/A.RES", "A.RES"}, "\"\"\"q\"\"/A.RES\",A.RES\r\n"},
      {{"/a\"b/A.RES", "A.RES"}, "/a\"b/A.RES,A.RES\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FtpQueueLine(c.file), c.line);
    EXPECT_EQ(ParseFtpQueue(c.line), std::vector<QueuedFile>{c.file}) << c.line;
    EXPECT_EQ(CountFtpQueue(c.line), 1);
  }
}

TEST(FtpListingTest, MsDosListingsAreRead) {
  const std::string text =
      "01-04-26  10:00AM       <DIR>          NORTH\r\n"
      "01-04-26  10:05PM                 1234 R 1.RES\r\n"
      "12-31-2025  12:00AM                0 EMPTY.CHR\r\n"
      "13-40-26  10:00AM                1 BAD.RES\r\n"
      "01-04-26  10:00XM                1 BAD2.RES\r\n";
  const std::vector<FtpEntry> entries = ParseDosListing(text);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "NORTH");
  EXPECT_TRUE(entries[0].folder);
  EXPECT_EQ(entries[1].name, "R 1.RES");
  EXPECT_FALSE(entries[1].folder);
  EXPECT_EQ(entries[1].size, 1234);
  EXPECT_EQ(entries[1].modified, ParseListingTime("20260104220500"));
  EXPECT_EQ(entries[2].modified, ParseListingTime("20251231000000"));
  int unread = -1;
  EXPECT_EQ(ParsePlainListing(text, unread).size(), 3u);
  EXPECT_EQ(unread, 2);
  // Unix lines read as before, with their sizes.
  const std::vector<FtpEntry> unix_form =
      ParsePlainListing("total 4\r\n-rw-r--r-- 1 u g 77 Jan  4 10:00 A.RES\r\n", unread);
  ASSERT_EQ(unix_form.size(), 1u);
  EXPECT_EQ(unix_form[0].size, 77);
  EXPECT_EQ(unread, 0);
}

TEST(FtpListingTest, PeerTextShowsControlCharacters) {
  EXPECT_EQ(ShowPeerText("550 No\x1b[2J\r\nFake"), "550 No\\x1B[2J\\x0D\\x0AFake");
  EXPECT_EQ(ShowPeerText(std::string(400, 'a')), std::string(300, 'a') + "...");
}

TEST(FtpQueueTest, LinesAppendedByAnotherProcessDuringRemovalsAreKept) {
  test::TempDir dir;
  const std::string queue = dir.File("FTPQUEUE.TXT");
  for (int i = 0; i < 100; ++i)
    ASSERT_TRUE(AppendFtpQueue(queue, {"/data/OLD" + std::to_string(i) + ".RES", "R"}));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool ok = true;
    for (int i = 0; i < 200; ++i)
      ok = AppendFtpQueue(queue, {"/data/NEW" + std::to_string(i) + ".RES", "R"}) && ok;
    ::_exit(ok ? 0 : 1);
  }
  for (int i = 0; i < 100; ++i)
    EXPECT_TRUE(RemoveFromFtpQueue(queue, {"/data/OLD" + std::to_string(i) + ".RES", "R"}));
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::vector<QueuedFile> left = ReadFtpQueue(queue);
  ASSERT_EQ(left.size(), 200u);  // every new line, none of the old ones
  for (int i = 0; i < 200; ++i)
    EXPECT_EQ(left[static_cast<size_t>(i)].local_path, "/data/NEW" + std::to_string(i) + ".RES");
}

}  // namespace
}  // namespace corv
