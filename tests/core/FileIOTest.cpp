#include "core/FileIO.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "tests/support/TempDir.h"

namespace corv {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Runs `body` on a thread of its own and waits a generous while: a body that
// hangs (a read that never ends) fails the test instead of stopping the
// suite. The hung thread is left behind.
bool FinishesWithin(std::chrono::seconds limit, std::function<void()> body) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([done, body = std::move(body)] {
    body();
    done->set_value();
  }).detach();
  return finished.wait_for(limit) == std::future_status::ready;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// The pid of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

void SetAge(const std::string& path, int seconds) {
  const std::filesystem::file_time_type when =
      std::filesystem::file_time_type::clock::now() - std::chrono::seconds(seconds);
  std::filesystem::last_write_time(path, when);
}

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

// The results of a batch are written by several threads at once: each new
// file gets the process's default mode, never one another thread's
// momentary umask gave it.
TEST(OutputFileTest, NewFilesTakeTheUmaskAcrossThreads) {
  TempDir dir;
  const mode_t saved = ::umask(022);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&dir, t] {
      for (int i = 0; i < 50; ++i) {
        OutputFile out;
        const std::string path = dir.File(std::to_string(t) + "-" + std::to_string(i) + ".res");
        if (out.Open(path, "wt")) {
          out.Write("x\n");
          out.Commit();
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  ::umask(saved);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++files;
    EXPECT_EQ(ModeOf(entry.path().string()), 0644u) << entry.path();
  }
  EXPECT_EQ(files, 400);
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

// A link is written through: its target gets the new contents and the link
// stays a link. What is not a regular file is never replaced.
TEST(OutputFileTest, WritesThroughLinksAndRefusesOtherFiles) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("real"));
  WriteFileBytes(dir.File("real/target.res"), "old");
  ::chmod(dir.File("real/target.res").c_str(), 0600);
  std::filesystem::create_symlink("real/target.res", dir.File("relative.res"));
  std::filesystem::create_symlink(dir.File("relative.res"), dir.File("chain.res"));
  std::filesystem::create_symlink(dir.File("real/new.res"), dir.File("dangling.res"));
  for (const char* name : {"relative.res", "chain.res", "dangling.res"}) {
    SCOPED_TRACE(name);
    for (const char* mode : {"wb", "ab"}) {
      OutputFile out;
      ASSERT_TRUE(out.Open(dir.File(name), mode));
      out.Write(std::string(mode) + ";");
      ASSERT_TRUE(out.Commit());
      EXPECT_TRUE(std::filesystem::is_symlink(dir.File(name)));
    }
  }
  EXPECT_EQ(ReadFileBytes(dir.File("real/target.res")), "wb;ab;");
  EXPECT_EQ(ModeOf(dir.File("real/target.res")), 0600u);
  EXPECT_EQ(ReadFileBytes(dir.File("real/new.res")), "wb;ab;");

  const std::string fifo = dir.File("fifo.res");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("loop.res", dir.File("loop.res"));
  struct Case {
    std::string path;
    int error;
  };
  const Case cases[] = {{"/dev/null", kErrorNotRegularFile},
                        {fifo, kErrorNotRegularFile},
                        {dir.File("real"), EISDIR},
                        {dir.File("loop.res"), ELOOP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    for (const char* mode : {"wb", "ab"}) {
      OutputFile out;
      bool opened = true;
      ASSERT_TRUE(
          FinishesWithin(std::chrono::seconds(20), [&] { opened = out.Open(c.path, mode); }));
      EXPECT_FALSE(opened);
      EXPECT_EQ(out.error(), c.error);
    }
  }
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A full disk during an append leaves the file as it was: an existing log
// keeps its lines, a log that did not exist is not left behind empty.
TEST(OutputFileTest, FailedAppendLeavesTheFileAsItWas) {
  TempDir dir;
  const std::string log = dir.File("results.log");
  WriteFileBytes(log, "\xEF\xBB\xBFline 1\r\n");
  for (int64_t after : {0, 5}) {
    OutputFile out;
    ASSERT_TRUE(out.Open(log, "at"));
    InjectWriteFault(after, ENOSPC);
    out.Write("line 2 is long enough to fail part way\n");
    EXPECT_FALSE(out.Commit());
    InjectWriteFault(-1, 0);
    EXPECT_EQ(out.error(), ENOSPC);
    EXPECT_EQ(ReadFileBytes(log), "\xEF\xBB\xBFline 1\r\n");
  }

  const std::string fresh = dir.File("new.log");
  OutputFile out;
  ASSERT_TRUE(out.Open(fresh, "at"));
  InjectWriteFault(1, ENOSPC);
  out.Write("first line\n");
  EXPECT_FALSE(out.Commit());
  InjectWriteFault(-1, 0);
  EXPECT_FALSE(std::filesystem::exists(fresh));
  ASSERT_TRUE(out.Open(fresh, "at"));
  out.Abandon();
  EXPECT_FALSE(std::filesystem::exists(fresh));
}

// What writers killed before their commit left is removed the next time the
// folder is written, but only our own names whose writer has ended and
// that have not changed for a while.
TEST(OutputFileTest, StaleTemporaryFilesOfOursAreRemoved) {
  TempDir dir;
  const std::string ended = std::to_string(EndedProcess());
  const std::string alive = std::to_string(::getppid());
  struct Case {
    std::string name;
    int age_seconds;
    bool removed;
  };
  const Case cases[] = {
      {".corv-" + ended + "-a1B2c3", 60, true},
      {".corv-" + ended + "-a1B2c4", 0, false},   // may be a writer elsewhere at work
      {".corv-" + alive + "-a1B2c3", 60, false},  // its writer is running
      {".corv-Ab3dEf", 2 * 3600, true},           // an earlier version's name
      {".corv-Ab3dEg", 60, false},
      {".corv-" + ended + "-a1B2", 60, false},  // not our pattern
      {"x.corv-" + ended + "-a1B2c3", 60, false},
      {".corv-" + ended + "-a1B2c3.res", 60, false},
  };
  for (const Case& c : cases) {
    WriteFileBytes(dir.File(c.name), "partial");
    SetAge(dir.File(c.name), c.age_seconds);
  }
  OutputFile out;
  ASSERT_TRUE(out.Open(dir.File("RUN.RES"), "wt"));
  out.Write("results\n");
  ASSERT_TRUE(out.Commit());
  for (const Case& c : cases)
    EXPECT_EQ(std::filesystem::exists(dir.File(c.name)), !c.removed) << c.name;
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

// Files from systems whose lines end in CR alone: in text mode a CR that no
// LF follows ends its line; CR LF and CR CR LF read as they always did.
TEST(InputFileTest, LoneCarriageReturnEndsATextLine) {
  TempDir dir;
  const std::string path = dir.File("cr.cpt");
  WriteFileBytes(path, "<TYPE>=COMPONENT\r1,A\r\r2,B\r\r\n3,C\r\n4,D\r");
  InputFile in;
  ASSERT_TRUE(in.Open(path, true));
  std::string line;
  std::vector<std::string> lines;
  int64_t second_line = -1;
  while (in.ReadLine(line, 100)) {
    lines.push_back(line);
    if (lines.size() == 1) second_line = in.Tell();
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"<TYPE>=COMPONENT\n", "1,A\n", "\n", "2,B\r\n",
                                             "3,C\n", "4,D\n"}));
  ASSERT_TRUE(in.Seek(second_line));
  ASSERT_TRUE(in.ReadLine(line, 100));
  EXPECT_EQ(line, "1,A\n");

  ASSERT_TRUE(in.Open(path, false));  // bytes: only LF ends a line
  ASSERT_TRUE(in.ReadLine(line, 100));
  EXPECT_EQ(line, "<TYPE>=COMPONENT\r1,A\r\r2,B\r\r\n");
}

// A folder, a device or a FIFO where a file is expected is refused at once:
// reading /dev/zero as lines, or opening a FIFO nobody writes, never ends.
TEST(InputFileTest, OnlyRegularFilesOpen) {
  TempDir dir;
  const std::string fifo = dir.File("fifo.chr");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    int error;
  };
  const Case cases[] = {{dir.path(), EISDIR},
                        {"/dev/zero", kErrorNotRegularFile},
                        {fifo, kErrorNotRegularFile},
                        {dir.File("missing"), ENOENT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    InputFile in;
    bool opened = true;
    ASSERT_TRUE(FinishesWithin(std::chrono::seconds(20), [&] {
      opened = in.Open(c.path, true);
      std::string line;
      if (opened) in.ReadLine(line, 100);
    }));
    EXPECT_FALSE(opened);
    EXPECT_EQ(in.error(), c.error);
  }
  EXPECT_EQ(FileErrorText(kErrorNotRegularFile), "Not a regular file");
  EXPECT_EQ(FileErrorText(EISDIR), std::strerror(EISDIR));
}

// A "line" of many megabytes is no text (a sparse file of zeros): reading
// stops there instead of going through all of it, until the next Seek.
TEST(InputFileTest, AnEndlessLineEndsTheReadableInput) {
  TempDir dir;
  const std::string path = dir.File("sparse.asc");
  WriteFileBytes(path, "first\n");
  const int64_t size = int64_t{4} << 30;
  std::filesystem::resize_file(path, static_cast<uintmax_t>(size));
  InputFile in;
  ASSERT_TRUE(in.Open(path, true));
  std::string line;
  ASSERT_TRUE(in.ReadLine(line, 100));
  EXPECT_EQ(line, "first\n");
  ASSERT_TRUE(FinishesWithin(std::chrono::seconds(20), [&] {
    EXPECT_FALSE(in.ReadLine(line, 100));
    EXPECT_FALSE(in.ReadLine(line, 100));
  }));
  EXPECT_LE(in.Tell(), InputFile::kLineConsumeMax + (1 << 17));
  EXPECT_EQ(in.Peek(), -1);
  ASSERT_TRUE(in.Seek(0));
  ASSERT_TRUE(in.ReadLine(line, 100));
  EXPECT_EQ(line, "first\n");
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
