/*
 * Runs the curve command in process on a small calibration file and checks its text report, its
 * JSON report and its failures. The fixture writes a two-level calibration into a temporary folder
 * and fills in the arguments; a test changes what it needs, passes string streams and reads them
 * back. A file the command cannot use gives return code 1 and a message, while a call without a
 * file throws UsageError.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "app/cli/CliCommand.h"
#include "tests/support/TempDir.h"

namespace corv::cli {
int RunCurve(const CliArgs& args, std::ostream& out, std::ostream& err);

namespace {

struct CurveCommandTest : ::testing::Test {
  test::TempDir dir;
  CliArgs args;

  void SetUp() override {
    test::WriteFileBytes(dir.File("L.CAL"),
                         "<TYPE>=CALIBRATION\r\n<RECALIB METHOD>=1\r\n"
                         "<CALIB LEVEL 1>=1,12\r\n<CALIB LEVEL 2>=2,22\r\n"
                         "QC=1,2,1,3,1,6,7,\"c\",\"b\"\r\n");
    args.positional = {dir.File("L.CAL")};
    // Only the path is set here: the file does not exist until a test writes it, so the text test
    // runs on the defaults.
    args.settings_file = dir.File("MELDRIX.INI");
  }
};

// With the origin the fit has the points (0,0), (1,12) and (2,22): slope (3*56 - 3*34) / (3*5 -
// 3*3) = 11, intercept (34 - 11*3) / 3 = 0.3333.
TEST_F(CurveCommandTest, TextShowsLevelsCurveAndStatistics) {
  std::ostringstream out, err;
  ASSERT_EQ(RunCurve(args, out, err), 0) << err.str();
  const std::string text = out.str();
  EXPECT_NE(text.find("fit method: 1 (Single line (Ax+B))\n"), std::string::npos) << text;
  EXPECT_NE(text.find("1,1,1.000000000,12.000000,0.000000,0.000000,1,12.000000,12.000000\n"),
            std::string::npos);
  EXPECT_NE(text.find("3,0,0.000000000,"), std::string::npos);
  // The fit takes the origin in (R2IncludeZero defaults to 1 for fits).
  EXPECT_NE(text.find("formula: Y=11.0000X+0.3333\n"), std::string::npos);
  EXPECT_NE(text.find("levels: 2\n"), std::string::npos);
  EXPECT_NE(text.find("qc entries: 1\n"), std::string::npos);
}

TEST_F(CurveCommandTest, JsonFollowsTheSettingsFile) {
  test::WriteFileBytes(dir.File("MELDRIX.INI"), "[Statistics]\r\nR2IncludeZero=0\r\n");
  args.json = true;
  std::ostringstream out, err;
  ASSERT_EQ(RunCurve(args, out, err), 0) << err.str();
  const auto doc = nlohmann::json::parse(out.str());
  EXPECT_EQ(doc["used_levels"], 2);
  EXPECT_EQ(doc["levels"].size(), 7u);
  EXPECT_EQ(doc["curve"].size(), 26u);
  // Without the origin the line runs through both levels exactly: slope (22 - 12) / (2 - 1) = 10,
  // intercept 12 - 10 = 2, hence an r2 of 1.
  EXPECT_NEAR(doc["statistics"]["a"].get<double>(), 10, 1e-9);
  EXPECT_NEAR(doc["statistics"]["b"].get<double>(), 2, 1e-9);
  EXPECT_EQ(doc["statistics"]["r2"].get<double>(), 1);
  EXPECT_EQ(doc["qc_history"][0]["type"], 3);
}

TEST_F(CurveCommandTest, Failures) {
  std::ostringstream out, err;
  args.positional = {dir.File("NONE.CAL")};
  EXPECT_EQ(RunCurve(args, out, err), 1);
  EXPECT_NE(err.str().find("cannot read"), std::string::npos);
  test::WriteFileBytes(dir.File("E.EVT"), "<TYPE>=EVENT\r\n");
  args.positional = {dir.File("E.EVT")};
  // A fresh stream, so the message of the first failure cannot satisfy the check on the second.
  std::ostringstream err2;
  EXPECT_EQ(RunCurve(args, out, err2), 1);
  EXPECT_NE(err2.str().find("not correct type"), std::string::npos);
  args.positional.clear();
  EXPECT_THROW(RunCurve(args, out, err), UsageError);
}

}  // namespace
}  // namespace corv::cli
