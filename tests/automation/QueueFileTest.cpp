// The queue file: its bytes on disk, the body line rules and the reader's
// failures.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "automation/QueueFile.h"
#include "core/FileIO.h"
#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Saves queues to a temporary folder, reads them back and compares exact bytes, rows, settings and
// host messages. A queue file holds a type line, settings lines in angle brackets, then one row
// per pair of control and data file. SaveQueueFile refuses a queue with a name that could not be
// read back; LoadQueueFile and ReadQueueFile take the settings and then rows until the body ends
// or a line does not parse. ParseQueueLine must also accept what FormatQueueLine makes of a parsed
// row. The HeadlessHost collects the messages that the tests check.
TEST(QueueFileTest, BytesWrittenAndReadBack) {
  test::TempDir dir;
  HeadlessHost host;
  // Three of these lines are traps for the name lookup: a channel 2 name ahead of the others, a
  // channel 1 line with no name, and a second named channel 1 line.
  test::WriteFileBytes(dir.File("A.CON"),
                       "<TYPE>=CONTROL\r\n<CHANNEL 2 FILE>=TWO.CHR\r\n<CHANNEL 1 FILE>=\r\n"
                       "<CHANNEL 1 FILE>=FROM CON.CHR\r\n<CHANNEL 1 FILE>=LATER.CHR\r\n");
  QueueSettings s;
  s.restart = true;
  s.first_row = 2;
  s.last_row = 5;
  s.delay = 150;
  s.repeat = 3;
  s.mark_interval = 4;
  QueueEntry a;
  a.control_file = dir.File("A.CON");
  // This name goes into the file as it stands, since saving does not look into A.CON; only loading
  // replaces it.
  a.data_file = "OLD.CHR";
  // An empty control file name is stored as "*" and comes back empty.
  QueueEntry star;
  star.data_file = "BLANK.CHR";
  QueueEntry no_name;
  // No such control file exists, so the load finds no data file name for this row. That is no
  // error: the row stays and no message is shown.
  no_name.control_file = "MISSING.CON";
  ASSERT_TRUE(SaveQueueFile(dir.File("Q.QUE"), {a, star, no_name}, s, host));
  // Settings lines end in CR LF but rows in CR CR LF, and the file starts with the UTF-8 byte
  // order mark. The comparison is byte for byte, so a change to any of these fails here.
  EXPECT_EQ(test::ReadFileBytes(dir.File("Q.QUE")),
            "\xEF\xBB\xBF<TYPE>=AUTOSAMPLER\r\n<RESTART>=1\r\n<FIRST>=2\r\n<LAST>=5\r\n"
            "<DELAY>=150\r\n<REPEAT>=3\r\n<MARK INTERVAL>=4\r\n" +
                dir.File("A.CON") + ",OLD.CHR\r\r\n*,BLANK.CHR\r\r\nMISSING.CON,\r\r\n");

  std::vector<QueueEntry> read;
  QueueSettings back;
  back.reprocess = true;  // not in the file: left alone
  ASSERT_TRUE(LoadQueueFile(dir.File("Q.QUE"), read, back, host));
  EXPECT_TRUE(back.restart);
  EXPECT_EQ(back.first_row, 2);
  EXPECT_EQ(back.last_row, 5);
  EXPECT_EQ(back.delay, 150);
  EXPECT_EQ(back.repeat, 3);
  EXPECT_EQ(back.mark_interval, 4);
  EXPECT_TRUE(back.reprocess);
  ASSERT_EQ(read.size(), 3u);
  // The data file name comes from the control file's first named channel 1 file.
  EXPECT_EQ(read[0].data_file.str(), "FROM CON.CHR");
  EXPECT_TRUE(read[1].control_file.empty());
  EXPECT_EQ(read[1].data_file.str(), "BLANK.CHR");
  EXPECT_EQ(read[2].control_file.str(), "MISSING.CON");
  EXPECT_TRUE(read[2].data_file.empty());
  EXPECT_TRUE(host.Messages().empty());
}

TEST(QueueFileTest, BodyLines) {
  // The longest name a row may hold; one more character on either side of the comma refuses the
  // line.
  const std::string f256(256, 'x');
  struct Case {
    std::string line;
    std::optional<std::pair<std::string, std::string>> row;
  };
  // The two names follow different rules. A tab ends the data file name ("B\tC" gives "B"), but in
  // the control file name it refuses the whole line, as does a byte outside ASCII. Text after a
  // second comma is dropped. The data file name may be empty; an empty control file name must be
  // written as "*".
  const std::vector<Case> cases = {
      {"A.CON,B.CHR\r\n", std::pair{"A.CON", "B.CHR"}},
      {"A.CON,B.CHR\n", std::pair{"A.CON", "B.CHR"}},
      {"*,B.CHR", std::pair{"", "B.CHR"}},
      {"my dir/A.CON,run 1.CHR", std::pair{"my dir/A.CON", "run 1.CHR"}},
      {"A.CON,B.CHR,extra", std::pair{"A.CON", "B.CHR"}},
      {"A.CON,B\tC", std::pair{"A.CON", "B"}},
      {"A.CON,\r\n", std::pair{"A.CON", ""}},
      {f256 + "," + f256, std::pair{f256, f256}},
      {f256 + "x,B", std::nullopt},
      {"A," + f256 + "x", std::nullopt},
      {"A.CON", std::nullopt},
      {",B.CHR", std::nullopt},
      {"A\tB,C", std::nullopt},
      {"\xC3\x84.CON,B", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<QueueEntry> row = ParseQueueLine(c.line);
    ASSERT_EQ(row.has_value(), c.row.has_value());
    if (!row) continue;
    EXPECT_EQ(row->control_file.str(), c.row->first);
    EXPECT_EQ(row->data_file.str(), c.row->second);
    // The second parse is compared with the first row, not with the input line, because parsing
    // may already have dropped text such as ",extra".
    const std::optional<QueueEntry> again = ParseQueueLine(FormatQueueLine(*row));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->control_file.str(), row->control_file.str());
    EXPECT_EQ(again->data_file.str(), row->data_file.str());
  }
}

TEST(QueueFileTest, ReaderFailuresAndTheEndOfTheBody) {
  test::TempDir dir;
  struct Case {
    std::string bytes;  // empty: no file
    bool ok;
    size_t rows;
    std::string message;
  };
  // BROKEN has no comma, so the load fails but keeps the one row before it. An empty line or one
  // starting with a control character ends the body without an error, so "*,C" is not read. In the
  // last case the row "*,B" counts although the file ends without a line break.
  const std::vector<Case> cases = {
      {"", false, 0, "not found"},
      {"<TYPE>=CONTROL\n*,A\n", false, 0, "not correct type"},
      {"<TYPE>=AUTOSAMPLER\n*,A\nBROKEN\n*,C\n", false, 1, "Can't read autosampler information"},
      {"<TYPE>=AUTOSAMPLER\n*,A\n\n*,C\n", true, 1, ""},
      {"<TYPE>=AUTOSAMPLER\n*,A\n\x01*,C\n", true, 1, ""},
      {"<TYPE>=AUTOSAMPLER\r\n<FIRST>=x\r\n<DELAY>=99999999999\r\n*,A\r\r\n*,B", true, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    HeadlessHost host;
    const std::string path = dir.File("T.QUE");
    // All cases share one path, so the file of the case before must go for "no file" to hold
    // wherever that case stands in the table.
    std::remove(path.c_str());
    if (!c.bytes.empty()) test::WriteFileBytes(path, c.bytes);
    // Five old rows go in, so a reader that appended to them instead of replacing them would give
    // the wrong count.
    std::vector<QueueEntry> rows(5);
    QueueSettings s;
    // A value other than the default shows that the load really sets the delay to 0, both when its
    // line is missing and when 99999999999 does not fit.
    s.delay = 7;
    EXPECT_EQ(LoadQueueFile(path, rows, s, host), c.ok);
    // Without a file or with the wrong type no body is read, and the test leaves open what then
    // becomes of the old rows.
    if (!c.bytes.empty() && c.message != "not correct type") {
      EXPECT_EQ(rows.size(), c.rows);
    }
    if (c.message.empty()) {
      EXPECT_TRUE(host.Messages().empty());
      // Bad or missing numbers count as their defaults.
      EXPECT_EQ(s.first_row, 1);
      EXPECT_EQ(s.delay, 0);
    } else {
      ASSERT_EQ(host.Messages().size(), 1u);
      EXPECT_THAT(host.Messages()[0], HasSubstr(c.message));
    }
  }
}

// A body line that does not read keeps the rows before it, and the reader
// says which row it would have been and what it held.
TEST(QueueFileTest, AnUnreadableLineKeepsTheRowsBeforeItAndIsNamed) {
  test::TempDir dir;
  HeadlessHost host;
  const std::string path = dir.File("BAD.QUE");
  // The third row lacks a comma and also holds a control character, which must appear as "?" in
  // the message. The good row after it must not be read.
  test::WriteFileBytes(path, "<TYPE>=AUTOSAMPLER\n*,A\r\r\n*,B\r\r\nNO COMMA\x7f\r\r\n*,D\r\r\n");
  std::vector<QueueEntry> rows;
  QueueSettings s;
  const QueueFileRead read = ReadQueueFile(path, rows, s, host);
  // LoadQueueFile returns just false for such a file; this result also tells that the rows already
  // read can be run.
  EXPECT_FALSE(read.complete);
  EXPECT_TRUE(read.usable());
  EXPECT_EQ(read.bad_row, 3);
  EXPECT_EQ(read.bad_text, "NO COMMA?");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].data_file.str(), "B");
  ASSERT_EQ(host.Messages().size(), 1u);
  EXPECT_THAT(host.Messages()[0], HasSubstr("Can't read autosampler information in " + path));
  EXPECT_THAT(host.Messages()[0], HasSubstr("Row 3 could not be read: [NO COMMA?]"));
  // A file that does not open, or is of another kind, has no rows to run.
  EXPECT_FALSE(ReadQueueFile(dir.File("NONE.QUE"), rows, s, host).usable());
}

// A name the reader could not take back (a comma, anything outside
// printable ASCII, over 256 characters) makes Save refuse the queue with
// a warning naming the row and the name; no file is written.
TEST(QueueFileTest, SaveRefusesNamesTheReaderCannotTakeBack) {
  test::TempDir dir;
  HeadlessHost host;
  const std::string path = dir.File("NAMES.QUE");
  const struct {
    std::string control;
    std::string data;
    std::string name;
  } cases[] = {
      {"A.CON", "ONE,TWO.CHR", "ONE,TWO.CHR"},
      {"样品.CON", "A.CHR", "样品.CON"},
      {"A.CON", "TAB\tNAME.CHR", "TAB\tNAME.CHR"},
      {"A.CON", std::string(257, 'L'), std::string(257, 'L')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The bad name sits in the second entry behind a good one: a single bad row refuses the whole
    // queue, and the message counts rows from 1.
    std::vector<QueueEntry> entries(2);
    entries[0].data_file = "FINE.CHR";
    entries[1].control_file = c.control;
    entries[1].data_file = c.data;
    EXPECT_FALSE(QueueNameKeepable(c.name));
    EXPECT_FALSE(SaveQueueFile(path, entries, QueueSettings{}, host));
    EXPECT_THAT(host.Messages().back(), HasSubstr("Row 2: the file name " + c.name));
    EXPECT_FALSE(FileExists(path));
  }
  // An empty name and "*" pass because a row can hold both, and 256 characters is the last length
  // allowed, next to the 257 refused above.
  const std::vector<std::string> keepable = {"", "*", "/data/RUN 1.CHR", std::string(256, 'L')};
  for (const std::string& name : keepable) EXPECT_TRUE(QueueNameKeepable(name)) << name;
}

}  // namespace
}  // namespace corv
