/*
 * Checks files that start with "<KEY>=value" lines and go on with a free body, in a text and a
 * byte variant. On reading, the header goes line by line into a TaggedList, whose entries are
 * removed as they are taken, and the file is left at the first byte of the body. On writing,
 * TaggedWriter passes lines to an OutputFile, and the target changes at Commit. HeadlessHost
 * records the notices, so the tests can count what a user would be shown.
 */
#include "core/TaggedFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "core/TextEscapes.h"
#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// The variant must agree with the mode the file is opened in: kText goes with "wt" and text-mode
// reading, kBytes with "wb" and byte reading.
enum Variant : bool { kText = false, kBytes = true };

// A file on disk, opened the way its variant is read, and the reader's state.
class TaggedFileTest : public ::testing::Test {
 protected:
  // Puts the bytes on disk, reopens the file and reads its header. The list and the host's calls
  // carry over from one Read to the next within a test, which is why loops clear the host
  // themselves. An empty expected type accepts a file of whatever kind.
  int Read(const std::string& bytes, Variant variant, std::string_view expected_type = "") {
    path_ = dir_.File("file.tag");
    WriteFileBytes(path_, bytes);
    EXPECT_TRUE(file_.Open(path_, /*text_mode=*/variant == kText));
    return ReadTaggedHeader(file_, path_, expected_type, variant, list_, host_);
  }
  // Reads on from where the header reader stopped; the limit of 1 << 20 is far above the test
  // lines, so none is cut.
  std::string Rest() {
    std::string rest, line;
    while (file_.ReadLine(line, 1 << 20)) rest += line;
    return rest;
  }

  TempDir dir_;
  std::string path_;
  InputFile file_;
  TaggedList list_;
  HeadlessHost host_;
};

TEST_F(TaggedFileTest, WrongKindClosesFileAndShowsFileNotice) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"other kind", "<TYPE>=CONTROL\n<EVENT 1>=x\n"},
      {"kind differs in case", "<TYPE>=event\n"},
      {"first line not keyed TYPE", "<KIND>=EVENT\n<TYPE>=EVENT\n"},
      {"first line not tagged", "TYPE=EVENT\n"},
      {"empty file", ""},
  };
  for (const Case& c : cases) {
    // A leftover entry shows that a refused file also empties the list, so a caller can't mistake
    // old values for the new file's.
    list_.Insert("OLD", "entry");
    host_.Clear();
    EXPECT_EQ(Read(c.bytes, kText, "EVENT"), kTaggedWrongType) << c.name;
    EXPECT_FALSE(file_.is_open()) << c.name;
    EXPECT_TRUE(list_.empty()) << c.name;
    ASSERT_EQ(host_.CallsOf(HostCallKind::Notice).size(), 1u) << c.name;
    EXPECT_EQ(host_.calls()[0].text, "File " + path_ + " not correct type");
    EXPECT_EQ(host_.calls()[0].number, kFileNoticeSeconds);
  }
}

TEST_F(TaggedFileTest, TypeLineIsKeptAsEntry) {
  ASSERT_EQ(Read("\xEF\xBB\xBF<TYPE>=EVENT\r\n<A>=1\r\n", kText, "EVENT"), kTaggedRead);
  EXPECT_EQ(list_.Take("TYPE"), "EVENT");
  EXPECT_EQ(list_.Take("A"), "1");
  EXPECT_TRUE(host_.calls().empty());
}

TEST_F(TaggedFileTest, LongKeysAreCutAndFoundByTheCutKey) {
  const std::string key59(59, 'K');
  for (Variant variant : {kText, kBytes}) {
    // Keys are cut to 59 when they are stored, but Take does not cut the key it is asked for: the
    // full 64-letter key finds nothing.
    ASSERT_EQ(Read("<" + key59 + "EXTRA>=v\r\n", variant), kTaggedRead);
    EXPECT_EQ(list_.Take(key59 + "EXTRA"), "");
    EXPECT_EQ(list_.Take(key59), "v") << "variant " << variant;
  }
  // 58 letters and an e-acute: 59 characters but 60 bytes. The byte variant
  // cuts by bytes and must not split the character.
  const std::string accented = std::string(58, 'K') + "\xC3\xA9";
  ASSERT_EQ(Read("<" + accented + ">=v\n", kText), kTaggedRead);
  EXPECT_EQ(list_.Take(accented), "v");
  // The 59-byte limit falls inside the two-byte letter, so the whole letter is dropped and 58
  // remain.
  ASSERT_EQ(Read("<" + accented + ">=v\r\n", kBytes), kTaggedRead);
  EXPECT_EQ(list_.Take(std::string(58, 'K')), "v");
}

TEST_F(TaggedFileTest, ValuesAreCutAndEndedAsEachVariantSays) {
  struct Case {
    const char* name;
    Variant variant;
    std::string line;
    std::string value;
  } cases[] = {
      {"text: lone CR ends the value", kText, "<A>=x\ry\r\n", "x"},
      {"text: cut to 9999", kText, "<A>=" + std::string(10050, 'v') + "\n", std::string(9999, 'v')},
      {"text: cut counts characters", kText,
       "<A>=" + std::string(10000, 'v').replace(0, 2, "\xC3\xA9"),
       "\xC3\xA9" + std::string(9998, 'v')},
      {"text: empty value", kText, "<A>=\n", ""},
      {"text: invalid UTF-8 replaced", kText, "<A>=\xFF\n", "\xEF\xBF\xBD"},
      {"bytes: lone CR kept", kBytes, "<A>=x\ry\r\n", "x\ry"},
      {"bytes: bare LF ends the last line", kBytes, "<A>=xy\n", "xy"},
      {"bytes: no line end", kBytes, "<A>=xy", "xy"},
      {"bytes: 1999 characters after conversion", kBytes, "<A>=" + std::string(5000, 'v') + "\r\n",
       std::string(1999, 'v')},
      {"bytes: '>' and '=' inside the value", kBytes, "<A>=<b>=c\r\n", "<b>=c"},
  };
  // The limits are 9999 characters for text and 1999 for bytes. The accented case holds 10000
  // bytes but 9999 characters, so it must come through whole; a cut by bytes would lose its last
  // letter. A lone CR ends a line in text mode, hence "x", while in byte mode it is part of the
  // value.
  for (const Case& c : cases) {
    ASSERT_EQ(Read(c.line, c.variant), kTaggedRead) << c.name;
    EXPECT_EQ(list_.Take("A"), c.value) << c.name;
  }
}

TEST_F(TaggedFileTest, HeaderStopsAtBodyWithoutConsumingIt) {
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"plain body line", "12,0\r\n<C>=3\r\n"},
      {"'<' line without '>'", "<NOT A TAG\r\n"},
      {"'>' not followed by '='", "<B> =2\r\n"},
      {"empty line", "\r\n<C>=3\r\n"},
  };
  // The first line that is no tag ends the header, even if tags follow, so "<C>=3" stays out of
  // the list and two entries remain. That line has to be read to be recognized, and Rest shows
  // that it is given back to the body.
  for (const Case& c : cases) {
    ASSERT_EQ(Read("<TYPE>=CHROM\r\n<A>=1\r\n" + c.body, kBytes, "CHROM"), kTaggedRead) << c.name;
    EXPECT_EQ(list_.size(), 2u) << c.name;
    EXPECT_EQ(Rest(), c.body) << c.name;
  }
  ASSERT_EQ(Read("<A>=1\n", kText), kTaggedRead);  // no body at all
  EXPECT_EQ(Rest(), "");
}

TEST_F(TaggedFileTest, BinaryBodyIsReadUnchangedAfterHeader) {
  // The length is given because the body holds a zero byte, at which a plain literal would end.
  const std::string body("\xFF\x00\x01\r\n\x3C\xFE", 7);
  ASSERT_EQ(Read("<TYPE>=CHROM\r\n<SIZE>=2\r\n" + body, kBytes, "CHROM"), kTaggedRead);
  // The buffer is larger than the 7 bytes left, so the count returned by Read also shows that
  // nothing follows the body.
  std::string read(16, '\0');
  read.resize(file_.Read(read.data(), read.size()));
  EXPECT_EQ(read, body);
}

TEST_F(TaggedFileTest, ByteVariantSkipsOnlyAWholeByteOrderMark) {
  // Byte mode leaves the mark in the input, so here the header reader itself has to step over it.
  ASSERT_EQ(Read("\xEF\xBB\xBF<TYPE>=CHROM\r\n<A>=1\r\n", kBytes, "CHROM"), kTaggedRead);
  EXPECT_EQ(list_.Take("A"), "1");
  ASSERT_EQ(Read("\xEF\xBB\xBF<A>=1\r\n", kBytes), kTaggedRead);  // no kind asked for
  EXPECT_EQ(list_.Take("A"), "1");

  // With part of a mark in front, the first line no longer starts with '<'. If a kind is expected,
  // that is a wrong type; if not, the line counts as body, so the list stays empty and the
  // position returns to 0.
  EXPECT_EQ(Read("\xEF\xBB<TYPE>=CHROM\r\n", kBytes, "CHROM"), kTaggedWrongType);
  ASSERT_EQ(Read("\xEF<A>=1\r\n", kBytes), kTaggedRead);
  EXPECT_TRUE(list_.empty());
  EXPECT_EQ(file_.Tell(), 0);
}

TEST_F(TaggedFileTest, RepeatedKeysComeOutInFileOrder) {
  ASSERT_EQ(Read("<POINT>=1\n<ZZ>=z\n<POINT>=2\n<TNIOP>=x\n<POINT>=3\n", kText), kTaggedRead);
  EXPECT_EQ(list_.Take("POINT"), "1");
  EXPECT_EQ(list_.Take("POINT"), "2");
  EXPECT_EQ(list_.Take("POINT"), "3");
  EXPECT_EQ(list_.Take("POINT"), "");
  // Keys with equal letter sums must still be told apart: taking POINT until it runs out may not
  // remove this entry.
  EXPECT_EQ(list_.Take("TNIOP"), "x");  // same sum as POINT, still there
  EXPECT_EQ(list_.size(), 1u);
}

TEST_F(TaggedFileTest, KeysAreMatchedExactlyAfterUpperCasing) {
  // Keys are put in upper case when stored, not when asked for, so "<time>" is found as "TIME".
  ASSERT_EQ(Read("<BA>=ba\n<AB>=ab\n<time>=5\n<Mixed Key>=m\n", kText), kTaggedRead);
  EXPECT_EQ(list_.Take("AB"), "ab");
  EXPECT_EQ(list_.Take("BA"), "ba");
  EXPECT_EQ(list_.Take("time"), "");  // callers ask in upper case
  EXPECT_EQ(list_.Take("TIME"), "5");
  EXPECT_EQ(list_.Take("MIXED KEY"), "m");
  EXPECT_TRUE(list_.empty());
}

TEST(TaggedListTest, TakeAllConsumesEveryValueInOrder) {
  TaggedList list;
  for (const char* v : {"a", "b", "c"}) list.Insert("peak", v);
  // The same letters in another order, to show that TakeAll compares the keys themselves and
  // leaves this entry behind.
  list.Insert("KAEP", "other");
  EXPECT_EQ(list.TakeAll("PEAK"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(list.Take("PEAK"), "");
  EXPECT_EQ(list.size(), 1u);
  list.Clear();
  EXPECT_TRUE(list.empty());
}

// ------------------------------------------------------------------- Writing

TEST(TaggedWriterTest, LinesOnDiskInBothVariants) {
  TempDir dir;
  HeadlessHost host;
  OutputFile text;
  ASSERT_TRUE(text.Open(dir.File("a.con"), "wt"));
  TaggedWriter w(text, "a.con", kText, host);
  EXPECT_TRUE(w.WriteType("CONTROL"));
  // The value is cut at the break, so "y" is lost and can't be read back as a line of the body.
  EXPECT_TRUE(w.WriteValue("NAME", "x\ny"));  // a line break would start a line of its own
  EXPECT_TRUE(w.WriteBody("body\n"));
  ASSERT_TRUE(w.Commit());
  EXPECT_EQ(ReadFileBytes(dir.File("a.con")), "\xEF\xBB\xBF<TYPE>=CONTROL\r\n<NAME>=x\r\nbody\r\n");

  OutputFile bytes;
  ASSERT_TRUE(bytes.Open(dir.File("a.chr"), "wb"));
  TaggedWriter b(bytes, "a.chr", kBytes, host);
  EXPECT_TRUE(b.WriteType("CHROM"));
  EXPECT_TRUE(b.WriteValue("SIZE", "3"));
  EXPECT_TRUE(b.WriteBody(std::string("\xFF\x00", 2)));
  ASSERT_TRUE(b.Commit());
  // The two lines take 14 and 10 bytes with their CR LF and the body 2, which makes 26; the length
  // is needed for the final zero byte. Unlike the text file, this one has no byte order mark.
  EXPECT_EQ(ReadFileBytes(dir.File("a.chr")),
            std::string("<TYPE>=CHROM\r\n<SIZE>=3\r\n\xFF\x00", 26));
  EXPECT_TRUE(host.calls().empty());
}

// The channel conditions text holds line breaks; encoded, it stays one line.
TEST(TaggedWriterTest, LineBreaksInConditionsSurviveSaveAndLoad) {
  // Holds CR LF, a bare LF and a final CR, since decoding has to restore the exact kind of each
  // break.
  const std::string conditions = "Column: DB-5\r\nOven 40 C\nend\r";
  for (Variant variant : {kText, kBytes}) {
    TempDir dir;
    HeadlessHost host;
    OutputFile out;
    ASSERT_TRUE(out.Open(dir.File("run.chr"), variant == kText ? "wt" : "wb"));
    TaggedWriter w(out, "run.chr", variant, host);
    w.WriteType("CHROM");
    // Without the encoding, WriteValue would keep just the text before the first break.
    w.WriteValue("CONDITIONS", EncodeLineBreaks(conditions));
    w.WriteValue("SIZE", "0");
    ASSERT_TRUE(w.Commit());

    InputFile in;
    ASSERT_TRUE(in.Open(dir.File("run.chr"), variant == kText));
    TaggedList list;
    ASSERT_EQ(ReadTaggedHeader(in, "run.chr", "CHROM", variant, list, host), kTaggedRead);
    EXPECT_EQ(DecodeLineBreaks(list.Take("CONDITIONS")), conditions) << "variant " << variant;
    EXPECT_EQ(list.Take("SIZE"), "0");
  }
}

TEST(TaggedWriterTest, FailureIsReportedOnceAndKeepsPreviousFile) {
  TempDir dir;
  HeadlessHost host;
  const std::string path = dir.File("m.evt");
  WriteFileBytes(path, "previous");
  OutputFile out;
  ASSERT_TRUE(out.Open(path, "wt"));
  TaggedWriter w(out, path, kText, host);
  // The fault is set before the first write, yet it shows up when buffered data goes to disk, not
  // at the call that supplied the data.
  InjectWriteFault(10, ENOSPC);
  EXPECT_TRUE(w.WriteType("EVENT"));                            // still in the file's buffer
  EXPECT_FALSE(w.WriteValue("TEXT", std::string(70000, 't')));  // fills the buffer: flushed
  // Once a write has failed, later calls return false without another notice; the single call
  // counted below covers three failures.
  EXPECT_FALSE(w.WriteValue("MORE", "1"));
  EXPECT_FALSE(w.Commit());
  // The fault applies outside this writer too, so it has to be switched off before other files are
  // written.
  InjectWriteFault(-1, 0);
  EXPECT_TRUE(w.failed());
  EXPECT_EQ(ReadFileBytes(path), "previous");
  ASSERT_EQ(host.calls().size(), 1u);
  EXPECT_EQ(host.calls()[0].kind, HostCallKind::Notice);
  EXPECT_EQ(host.calls()[0].text, "No space left on device\n" + path);
  EXPECT_EQ(host.calls()[0].number, kFileNoticeSeconds);
}

TEST(TaggedWriterTest, FailureSeenOnlyAtCommitIsReported) {
  TempDir dir;
  HeadlessHost host;
  OutputFile out;
  ASSERT_TRUE(out.Open(dir.File("q.que"), "wt"));
  TaggedWriter w(out, "q.que", kText, host);
  EXPECT_TRUE(w.WriteType("AUTOSAMPLER"));
  // Set after WriteType has succeeded: the short line is still buffered, so Commit is the first to
  // meet the error and has to report it.
  InjectWriteFault(0, EIO);
  EXPECT_FALSE(w.Commit());
  InjectWriteFault(-1, 0);
  EXPECT_FALSE(FileExists(dir.File("q.que")));
  ASSERT_EQ(host.Messages().size(), 1u);
  // The notice names the file as it was given to the writer, not by the full path that was opened.
  EXPECT_EQ(host.Messages()[0], "Input/output error\nq.que");
}

}  // namespace
}  // namespace corv
