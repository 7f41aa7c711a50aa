#include "core/FileIO.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "tests/support/TempDir.h"

namespace corv {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

TEST(OutputFileTest, TextModeWritesBomAndCrLf) {
  TempDir dir;
  OutputFile out;
  ASSERT_TRUE(out.Open(dir.File("a.txt"), "wt"));
  out.Write("<TYPE>=CHROM\n12,0\r\n");
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(ReadFileBytes(dir.File("a.txt")), "\xEF\xBB\xBF<TYPE>=CHROM\r\n12,0\r\r\n");

  ASSERT_TRUE(out.Open(dir.File("a.txt"), "at"));  // no second mark when appending
  out.Write("x\n");
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(ReadFileBytes(dir.File("a.txt")), "\xEF\xBB\xBF<TYPE>=CHROM\r\n12,0\r\r\nx\r\n");
}

TEST(OutputFileTest, FailedWriteKeepsPreviousFile) {
  TempDir dir;
  const std::string path = dir.File("keep.chr");
  WriteFileBytes(path, "old contents");
  OutputFile out;
  ASSERT_TRUE(out.Open(path, "wb"));
  InjectWriteFault(3, ENOSPC);
  out.WriteRaw(std::string(100000, 'x').data(), 100000);
  EXPECT_FALSE(out.Commit());
  InjectWriteFault(-1, 0);
  EXPECT_EQ(out.error(), ENOSPC);
  EXPECT_EQ(ReadFileBytes(path), "old contents");

  ASSERT_TRUE(out.Open(path, "wb"));
  out.Write("partial");
  out.Abandon();  // e.g. the caller gave up after a failed line
  EXPECT_EQ(ReadFileBytes(path), "old contents");
}

TEST(OutputFileTest, ReadOnlyTargetIsNotReplaced) {
  TempDir dir;
  const std::string path = dir.File("ro.res");
  WriteFileBytes(path, "protected");
  ASSERT_TRUE(SetReadOnly(path));
  OutputFile out;
  EXPECT_FALSE(out.Open(path, "wt"));
  EXPECT_EQ(out.error(), EACCES);
  EXPECT_FALSE(out.Open(path, "at"));
  EXPECT_EQ(ReadFileBytes(path), "protected");
}

TEST(OutputFileTest, ReplacingKeepsTheFileMode) {
  TempDir dir;
  const std::string path = dir.File("m.con");
  WriteFileBytes(path, "a");
  ::chmod(path.c_str(), 0640);
  OutputFile out;
  ASSERT_TRUE(out.Open(path, "wb"));
  out.Write("b");
  ASSERT_TRUE(out.Commit());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(InputFileTest, LinesInTextAndByteMode) {
  TempDir dir;
  const std::string path = dir.File("in.asc");
  WriteFileBytes(path, "\xEF\xBB\xBFone\r\ntwo\r\r\nthree\nlast");
  InputFile in;
  ASSERT_TRUE(in.Open(path, true));
  std::string line;
  std::vector<std::string> lines;
  while (in.ReadLine(line, 100)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "two\r\n", "three\n", "last"}));

  ASSERT_TRUE(in.Open(path, false));
  ASSERT_TRUE(in.ReadLine(line, 100));
  EXPECT_EQ(line, "\xEF\xBB\xBFone\r\n");
}

TEST(InputFileTest, LongLineIsCutButConsumedWhole) {
  TempDir dir;
  const std::string path = dir.File("long.txt");
  WriteFileBytes(path, std::string(200000, 'a') + "\nnext\n");
  InputFile in;
  ASSERT_TRUE(in.Open(path, false));
  std::string line;
  ASSERT_TRUE(in.ReadLine(line, 10));
  EXPECT_EQ(line, "aaaaaaaaaa");
  ASSERT_TRUE(in.ReadLine(line, 10));
  EXPECT_EQ(line, "next\n");
}

TEST(InputFileTest, PeekSeekAndRead) {
  TempDir dir;
  const std::string path = dir.File("b.bin");
  std::string bytes = "hdr\r\n";
  for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i & 0xFF);
  WriteFileBytes(path, bytes);
  InputFile in;
  ASSERT_TRUE(in.Open(path, false));
  std::string line;
  ASSERT_TRUE(in.ReadLine(line, 100));
  const int64_t body = in.Tell();
  EXPECT_EQ(body, 5);
  EXPECT_EQ(in.Peek(), 0);
  std::string data(100000, '\0');
  EXPECT_EQ(in.Read(data.data(), data.size()), 100000u);
  EXPECT_EQ(data, bytes.substr(5));
  EXPECT_EQ(in.Peek(), -1);
  ASSERT_TRUE(in.Seek(body));
  EXPECT_EQ(in.Read(data.data(), 3), 3u);
  EXPECT_EQ(data.substr(0, 3), std::string("\x00\x01\x02", 3));
  EXPECT_FALSE(in.Open(dir.File("missing"), true));
}

}  // namespace
}  // namespace corv
