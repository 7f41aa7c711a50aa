/*
 * Writes constant-level chromatograms to a temporary directory, then calls the 3D command
 * in-process to build a list file and summarise it. The list step must come first, because both
 * show calls read the file it wrote. The expected figures follow from the two runs' lengths and
 * levels, so changing either means recalculating them. Failures at run time are checked as return
 * value 1, and an unknown subcommand as a thrown UsageError.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "app/cli/CliCommand.h"
#include "core/ChromatogramFile.h"
#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace corv::cli {
int RunThreeD(const CliArgs& args, std::ostream& out, std::ostream& err);

namespace {

// A 1 Hz run of `count` samples of `value`.
std::string WriteRun(const test::TempDir& dir, const std::string& name, int count, Sample value) {
  ChannelTable channels;
  HeadlessHost host;
  ChromatogramContext ctx{channels, host, {}, {}};
  Channel& c = channels[0];
  c.rate_hz = 1;
  c.samples.assign(static_cast<size_t>(count), value);
  c.capacity = c.sample_count = count;
  EXPECT_EQ(WriteChromatogram(ctx, 0, dir.File(name), false, false), 1);
  return dir.File(name);
}

CliArgs Args(std::vector<std::string> positional, bool json = false) {
  CliArgs args;
  args.positional = std::move(positional);
  args.json = json;
  return args;
}

TEST(ThreeDCommandTest, ListWritesTheNamesAndShowSummarisesTheGraph) {
  test::TempDir dir;
  const std::string a = WriteRun(dir, "A.CHR", 240, 1000000);
  const std::string b = WriteRun(dir, "B.CHR", 180, 500000);
  std::ostringstream out, err;
  // A file that does not load is left out and the command says so.
  EXPECT_EQ(RunThreeD(Args({"list", dir.File("L.3D"), a, dir.File("NONE.CHR"), b}), out, err), 1);
  // The list starts with a UTF-8 byte order mark and holds bare file names without their
  // directory. The type line ends in CR LF, but each entry ends in CR CR LF.
  EXPECT_EQ(test::ReadFileBytes(dir.File("L.3D")),
            "\xEF\xBB\xBF<TYPE>=3D\r\nA.CHR\r\r\nB.CHR\r\r\n");

  out.str("");
  ASSERT_EQ(RunThreeD(Args({"show", dir.File("L.3D")}, true), out, err), 0) << err.str();
  const auto doc = nlohmann::json::parse(out.str());
  ASSERT_EQ(doc["entries"].size(), 2u);
  EXPECT_EQ(doc["entries"][1]["file"], "B.CHR");
  EXPECT_EQ(doc["entries"][1]["sample_count"], 180);
  // The areas follow the levels, not the run lengths: 1000000 over 240 samples gives 1.0 and
  // 500000 over 180 gives 0.5.
  EXPECT_DOUBLE_EQ(doc["entries"][0]["area"].get<double>(), 1.0);
  EXPECT_DOUBLE_EQ(doc["entries"][1]["area"].get<double>(), 0.5);
  EXPECT_EQ(doc["window"]["points"], 180);  // the shorter run
  // At 1 Hz, 180 samples last 180 / 60 = 3 minutes; the x range ends at 179 because sample indexes
  // start at 0.
  EXPECT_EQ(doc["window"]["end_minutes"], "3.000");
  EXPECT_EQ(doc["x_range"], nlohmann::json::array({0.0, 179.0}));
  EXPECT_EQ(doc["y_range"], nlohmann::json::array({0.5, 1.0}));

  out.str("");
  ASSERT_EQ(RunThreeD(Args({"show", dir.File("L.3D")}), out, err), 0);
  EXPECT_NE(out.str().find("window: samples 0 to 180 (0.000 to 3.000 min), 180 points"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(RunThreeD(Args({"show", dir.File("NONE.3D")}), out, err), 1);
  EXPECT_THROW(RunThreeD(Args({"draw"}), out, err), UsageError);
}

}  // namespace
}  // namespace corv::cli
