/*
 * Tests the info and convert commands by calling their functions directly and reading what they
 * write to string streams. WriteRun first saves a four-sample run with one integration point
 * through the library, and each test that needs a run starts from that file. The info command also
 * serves to read back what convert wrote, so the two together check the round trip. Run-time
 * failures come back as exit code 1 with a message, whereas wrong usage is thrown as UsageError.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "app/cli/CliCommand.h"
#include "core/ChromatogramFile.h"
#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace corv::cli {
int RunInfo(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunConvert(const CliArgs& args, std::ostream& out, std::ostream& err);

namespace {

// A small run written through the library, as a fixture for the commands.
std::string WriteRun(const test::TempDir& dir) {
  ChannelTable channels;
  HeadlessHost host;
  ChromatogramContext ctx{channels, host, {}, {}};
  Channel& c = channels[0];
  c.rate_hz = 2;
  c.sample_name = "Blank";
  channels.AllocateSampleBuffer(c, 4, host);
  c.samples = {10, 20, 30, 40};
  // The samples are assigned directly, so the count has to be set to match them.
  c.sample_count = 4;
  // Index 3 is the last sample, whose value is 40. Both numbers return in the output below, where
  // kBased shows up as type 2.
  c.ipoints.Create(3, 40, kBased);
  const std::string path = dir.File("RUN.CHR");
  WriteChromatogram(ctx, 0, path, false, false);
  return path;
}

TEST(ChromatogramCommandsTest, InfoAsJsonAndText) {
  test::TempDir dir;
  const std::string path = WriteRun(dir);
  CliArgs args;
  args.positional = {path};
  args.flags = {"samples", "points"};
  args.json = true;
  std::ostringstream out, err;
  ASSERT_EQ(RunInfo(args, out, err), 0) << err.str();
  const auto doc = nlohmann::json::parse(out.str());
  EXPECT_EQ(doc["sample_name"], "Blank");
  EXPECT_EQ(doc["rate_hz"], 2);
  EXPECT_EQ(doc["sample_count"], 4);
  EXPECT_EQ(doc["samples"], nlohmann::json({10, 20, 30, 40}));
  EXPECT_EQ(doc["ipoints"][0]["index"], 3);
  EXPECT_EQ(doc["ipoints"][0]["type"], 2);

  args.json = false;
  std::ostringstream text;
  ASSERT_EQ(RunInfo(args, text, err), 0);
  EXPECT_NE(text.str().find("sample_count: 4\n"), std::string::npos);
  // The point's text line starts with the same type 2, index 3 and value 40 as the JSON.
  EXPECT_NE(text.str().find("2,3,40,40,0,0.000000,0.000000,0,0,0,0\n"), std::string::npos);
}

// A file name that is not UTF-8 still gives a JSON document.
TEST(ChromatogramCommandsTest, JsonWithANameThatIsNotUtf8) {
  test::TempDir dir;
  CliArgs args;
  // The byte 0xFF cannot occur in UTF-8. The document must carry U+FFFD in its place, the bytes EF
  // BF BD expected below.
  args.positional = {WriteRun(dir), dir.File("RUN\xff.ASC")};
  args.json = true;
  std::ostringstream out, err;
  ASSERT_EQ(RunConvert(args, out, err), 0) << err.str();
  const auto doc = nlohmann::json::parse(out.str());
  EXPECT_EQ(doc["written"], dir.File("RUN\xEF\xBF\xBD.ASC"));
}

TEST(ChromatogramCommandsTest, ConvertKeepsHeaderSamplesAndPoints) {
  test::TempDir dir;
  const std::string path = WriteRun(dir);
  CliArgs convert;
  convert.positional = {path, dir.File("RUN.asc")};
  std::ostringstream out, err;
  ASSERT_EQ(RunConvert(convert, out, err), 0) << err.str();
  // The converted text file starts with a UTF-8 byte order mark, which reading it back must cope
  // with.
  EXPECT_EQ(test::ReadFileBytes(dir.File("RUN.asc")).substr(0, 3), "\xEF\xBB\xBF");

  CliArgs info;
  info.positional = {dir.File("RUN.asc")};
  info.flags = {"samples", "points"};
  info.json = true;
  std::ostringstream json;
  ASSERT_EQ(RunInfo(info, json, err), 0);
  const auto doc = nlohmann::json::parse(json.str());
  EXPECT_EQ(doc["samples"], nlohmann::json({10, 20, 30, 40}));
  EXPECT_EQ(doc["ipoints"].size(), 1u);
}

TEST(ChromatogramCommandsTest, ErrorsGoToStandardError) {
  test::TempDir dir;
  CliArgs args;
  args.positional = {dir.File("none.chr")};
  std::ostringstream out, err;
  EXPECT_EQ(RunInfo(args, out, err), 1);
  EXPECT_NE(err.str().find("not found"), std::string::npos);
  // Nothing may reach standard output on failure, so a caller that parses it never sees a partial
  // result.
  EXPECT_TRUE(out.str().empty());
  args.positional.clear();
  EXPECT_THROW(RunInfo(args, out, err), UsageError);
}

}  // namespace
}  // namespace corv::cli
