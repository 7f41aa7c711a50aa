/*
 * Checks how temperature programs are turned into text lines and back, and how whole program files
 * are read, written and loaded for a channel table. The line tests call the parser and formatter
 * directly. The fixture tests put real files in a temporary folder, name them in a channel's
 * temp_file and look at the channel afterwards. HeadlessHost collects the messages a user would
 * see, so a failed read is judged by both the state of the channel and the notice. InsertSegment
 * also switches a program on, which is why some tests set program_in_use after it.
 */
#include "method/ProgramFile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>
#include <vector>

#include "core/Channel.h"
#include "method/Program.h"
#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Three byte-order-mark bytes, then the type line. The writer must produce exactly these bytes,
// and a file with EVENT as its type is refused.
constexpr std::string_view kHeader = "\xEF\xBB\xBF<TYPE>=TEMPERATURE\r\n";

TEST(ParseSegmentLineTest, Cases) {
  struct Case {
    std::string line;
    std::optional<ProgramSegment> segment;
  };
  // Values and rates are kept in hundredths and the hold as written: 50.00 becomes 5000, 2000
  // stays 2000, 10.000000 becomes 1000 and 100.00 becomes 10000.
  const std::vector<Case> cases = {
      {"SEGMENT=50.00,2000,10.000000,100.00\r\n", MakeSegment(5000, 2000, 1000, 10000)},
      {"SEGMENT= 0.29 , 0 ,0,0.29", std::nullopt},           // "%lf," wants the comma at once
      {"SEGMENT=0.29,0,0,0.29", MakeSegment(29, 0, 0, 29)},  // not 28: whole hundredths stay
      {"SEGMENT=1.239,5,1.5,-1.239", MakeSegment(123, 5, 150, -123)},  // cut toward zero
      {"SEGMENT=50,2000,10", std::nullopt},                            // a number missing
      {"segment=50,2000,10,100", std::nullopt},
      {"SEGMENT=50,2000.5,10,100", std::nullopt},  // the hold is a whole number
      {"SEGMENT=50,99999999999,10,100", std::nullopt},
      {"SEGMENT=1e300,0,0,0", std::nullopt},
      {"SEGMENT=1,2,3,4 and more", MakeSegment(100, 2, 300, 400)},
      {"SEGMENT=1,2,1e300,4", MakeSegment(100, 2, 1e17, 400)},  // held: the line stays short
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseSegmentLine(c.line), c.segment) << c.line;
  }
}

TEST(FormatSegmentLineTest, UnitsWithFixedDecimalsWhateverTheLocale) {
  // German number format uses a decimal comma, which would clash with the commas between the
  // fields. setlocale returns null if the machine lacks this locale; the expectations then run
  // under the locale already set.
  const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(FormatSegmentLine(MakeSegment(5000, 2000, 1000, 10000)),
            "SEGMENT=50.00,2000,10.000000,100.00\r\n");
  EXPECT_EQ(FormatSegmentLine(MakeSegment(-29, 0, -12.5, 7)), "SEGMENT=-0.29,0,-0.125000,0.07\r\n");
  if (previous != nullptr) std::setlocale(LC_NUMERIC, "C");
}

class ProgramFileTest : public ::testing::Test {
 protected:
  Channel& NamedChannel(const std::string& name) {
    // Starting afresh drops the program and flags of an earlier case, since the cases share
    // channel 0.
    InitializeChannel(channels_[0], 0);
    channels_[0].temp_file = name;
    return channels_[0];
  }
  TempDir dir_;
  HeadlessHost host_;
  ChannelTable channels_;
};

TEST_F(ProgramFileTest, ReadSkipsBadLinesAndStopsAtTheBodyEnd) {
  // The lines end in three ways: CR CR LF as the writer does it, CR LF, and a bare LF. The line
  // beginning with byte 1 closes the body, so the valid segment after it must not be counted.
  WriteFileBytes(dir_.File("oven.tem"), std::string(kHeader) +
                                            "SEGMENT=50.00,2000,10.000000,100.00\r\r\n"
                                            "nonsense\r\n"
                                            "SEGMENT=100.00,1000,0.000000,100.00\n"
                                            "\x01 end of body\r\n"
                                            "SEGMENT=1,1,1,1\r\n");
  Channel& c = NamedChannel("oven.tem");
  // Starts at 0 so that the 1 expected below can only come from the read.
  c.program_in_use = 0;
  ASSERT_TRUE(ReadProgramFile(c, dir_.path(), host_));
  EXPECT_EQ(c.program_in_use, 1);
  ASSERT_EQ(c.program.size(), 2u);
  EXPECT_EQ(c.program.back(), MakeSegment(10000, 1000, 0, 10000));
  EXPECT_TRUE(host_.Messages().empty());
}

TEST_F(ProgramFileTest, WriteThenReadGivesTheSameProgramAndBytes) {
  Channel& c = NamedChannel("");
  InsertSegment(c, MakeSegment(5000, 2000, 1000, 10000));
  InsertSegment(c, MakeSegment(29, 0, 12.5, -7));
  const std::string path = dir_.File("grad.gra");
  ASSERT_TRUE(WriteProgramFile(c, path, host_));
  const std::string bytes = ReadFileBytes(path);
  // Segment lines end in CR CR LF here, while FormatSegmentLine alone gives CR LF and the header
  // line has a single CR.
  EXPECT_EQ(bytes, std::string(kHeader) +
                       "SEGMENT=50.00,2000,10.000000,100.00\r\r\n"
                       "SEGMENT=0.29,0,0.125000,-0.07\r\r\n");

  Channel again;
  InitializeChannel(again, 1);
  // The name is a full path this time, so the read is given an empty folder.
  again.temp_file = path;
  ASSERT_TRUE(ReadProgramFile(again, "", host_));
  EXPECT_EQ(again.program, c.program);
  ASSERT_TRUE(WriteProgramFile(again, path, host_));
  EXPECT_EQ(ReadFileBytes(path), bytes);
}

TEST_F(ProgramFileTest, UnreadableFilesLeaveNoProgram) {
  WriteFileBytes(dir_.File("events.evt"), "\xEF\xBB\xBF<TYPE>=EVENT\r\nA ON AT 1\r\n");
  struct Case {
    std::string name;
    std::string notice;  // empty: none
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"missing.tem", "File " + dir_.File("missing.tem") + " not found"},
      {"events.evt", "File " + dir_.File("events.evt") + " not correct type"},
  };
  for (const Case& k : cases) {
    host_.Clear();
    Channel& c = NamedChannel(k.name);
    // Gives the channel a program in use, so that the checks below prove the failed read removed
    // it and cleared the flag.
    InsertSegment(c, MakeSegment(1, 1, 1, 1));
    EXPECT_FALSE(ReadProgramFile(c, dir_.path(), host_)) << k.name;
    EXPECT_TRUE(c.program.empty());
    EXPECT_EQ(c.program_in_use, 0);
    EXPECT_EQ(Setpoint(c, 0), c.isotemp);
    const auto messages = host_.Messages();
    EXPECT_EQ(messages.empty() ? std::string() : messages[0], k.notice);
  }
}

TEST_F(ProgramFileTest, LoadAllProgramsSetsTheRunLengthFromTheProgram) {
  WriteFileBytes(dir_.File("oven.tem"),
                 std::string(kHeader) + "SEGMENT=50.00,2000,10.000000,100.00\r\n");
  WriteFileBytes(dir_.File("flat.tem"), std::string(kHeader) + "SEGMENT=50,0,0,50\r\n");
  for (int i = 0; i < kChannelCount; ++i) InitializeChannel(channels_[i], i);
  channels_[0].temp_file = "oven.tem";  // 7000 mm of program
  channels_[1].temp_file = "flat.tem";  // total time 0: run length kept
  channels_[2].temp_file = "oven.tem";
  channels_[2].program_in_use = 0;         // not in use: cleared
  channels_[3].temp_file = "missing.tem";  // unreadable
  InsertSegment(channels_[2], MakeSegment(1, 1, 1, 1));
  // InsertSegment has just set the flag to 1, so it must be cleared again for the channel to count
  // as not in use.
  channels_[2].program_in_use = 0;
  LoadAllPrograms(channels_, dir_.path(), host_);
  // Hold 2000 plus a ramp of (10000 - 5000) × 1000 / 1000 = 5000 gives 7000.
  EXPECT_EQ(channels_[0].run_length, 7000);
  EXPECT_EQ(channels_[0].program.size(), 1u);
  // This is the run length InitializeChannel gave; a program lasting 0 must not replace it.
  EXPECT_EQ(channels_[1].run_length, 10000);
  EXPECT_EQ(channels_[1].program.size(), 1u);
  EXPECT_TRUE(channels_[2].program.empty());
  EXPECT_TRUE(channels_[2].temp_file.empty());
  EXPECT_EQ(channels_[3].program_in_use, 0);
  EXPECT_EQ(channels_[3].temp_file.str(), "missing.tem");  // the name stays for the user to see
}

}  // namespace
}  // namespace corv
