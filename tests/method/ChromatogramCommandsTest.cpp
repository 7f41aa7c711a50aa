// The open command of the current channel's chromatogram.

#include "method/ChromatogramCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "method/ControlFile.h"
#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

using test::TempDir;
using test::WriteFileBytes;

class ChromatogramCommandsTest : public ::testing::Test {
 protected:
  ChromatogramCommandsTest() {
    Channel& c = channels[1];
    c.data_file = "RUN7.CHR";
    c.sample_name = "Before";
    EXPECT_TRUE(channels.AllocateSampleBuffer(c, 3, host));
    c.samples = {1, 2, 3};
    c.sample_count = 3;
    ApplyChromatogramOptions(overall, chromatograms.options);
    std::filesystem::create_directory(dir.File("other"));
  }

  // Opens `path` on channel 2 as a text file, as the dialog would answer.
  bool Open(const std::string& path) {
    ChromatogramCommandContext ctx{chromatograms, overall, [&](const ChromatogramDialogRequest&) {
                                     ChromatogramDialogReply reply;
                                     reply.path = path;
                                     reply.channel = 1;
                                     reply.ascii = true;
                                     return std::optional(reply);
                                   }};
    return OpenChromatogramCommand(ctx);
  }

  TempDir dir;
  HeadlessHost host;
  ChannelTable channels;
  OverallSettings overall;
  ChromatogramContext chromatograms{channels, host, {}, {}};
};

// A file the program cannot read is reported and changes nothing: the
// channel keeps its run and its data file (so Save, Print and the report go
// on naming the channel's own run), and the method keeps its file format.
TEST_F(ChromatogramCommandsTest, FailedOpenChangesNothing) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"foreign file", "PK\x03\x04 archive", "not correct type"},
      {"wrong kind", "<TYPE>=CONTROL\r\n", "not correct type"},
      {"unreadable data", "<TYPE>=CHROM\r\n<SIZE>=9\r\n1\r\n", "Can't read data"},
  };
  for (const Case& c : cases) {
    host.Clear();
    const std::string path = dir.File("other/foreign.txt");
    WriteFileBytes(path, c.bytes);
    EXPECT_FALSE(Open(path)) << c.name;
    ASSERT_EQ(host.Messages().size(), 1u) << c.name;
    EXPECT_NE(host.Messages()[0].find(c.message), std::string::npos) << host.Messages()[0];
    const Channel& ch = channels[1];
    EXPECT_EQ(ch.data_file.str(), "RUN7.CHR") << c.name;
    EXPECT_EQ(ch.sample_name.str(), "Before") << c.name;
    EXPECT_EQ(ch.samples, (std::vector<Sample>{1, 2, 3})) << c.name;
    EXPECT_EQ(overall.ascii_files, 0) << c.name;
    EXPECT_FALSE(chromatograms.options.ascii) << c.name;
  }
}

TEST_F(ChromatogramCommandsTest, OpenedFileBecomesTheChannelsDataFile) {
  const std::string path = dir.File("other/NEW.ASC");
  WriteFileBytes(path, "<TYPE>=CHROM\r\n<SAMPLE>=After\r\n<SIZE>=2\r\n5,0\r\r\n6,0\r\r\n");
  ASSERT_TRUE(Open(path));
  EXPECT_EQ(channels.current_channel, 1);
  EXPECT_EQ(channels[1].data_file.str(), "NEW.ASC");
  EXPECT_EQ(channels[1].sample_name.str(), "After");
  EXPECT_EQ(channels[1].sample_count, 2);
  EXPECT_EQ(overall.ascii_files, 1);
  EXPECT_TRUE(chromatograms.options.ascii);
}

}  // namespace
}  // namespace corv
