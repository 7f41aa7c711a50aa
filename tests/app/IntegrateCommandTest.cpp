/*
 * Integrates a stored run holding one Gaussian peak and checks the JSON and CSV reports. One test
 * integrates the same run twice, the second time with an event file that switches integration off;
 * the other raises the area reject until no peak is left. Output goes to string streams, and a
 * malformed option value throws UsageError.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/cli/CliCommand.h"
#include "core/ChromatogramFile.h"
#include "platform/HeadlessHost.h"
#include "tests/app/GaussianRun.h"
#include "tests/support/TempDir.h"

namespace corv::cli {
int RunIntegrate(const CliArgs& args, std::ostream& out, std::ostream& err);

namespace {

using test::WriteGaussianRun;

TEST(IntegrateCommandTest, FindsThePeakAndHonoursEvents) {
  test::TempDir dir;
  CliArgs args;
  args.positional = {WriteGaussianRun(dir)};
  args.settings_file = dir.File("none.ini");
  args.json = true;
  std::ostringstream out, err;
  ASSERT_EQ(RunIntegrate(args, out, err), 0) << err.str();
  const auto doc = nlohmann::json::parse(out.str());
  ASSERT_EQ(doc["peaks"].size(), 1u) << out.str();
  EXPECT_NEAR(doc["peaks"][0]["apex"].get<int>(), 150, 1);
  EXPECT_GT(doc["peaks"][0]["area"].get<double>(), 0);
  EXPECT_GE(doc["points"].size(), 2u);

  test::WriteFileBytes(dir.File("inhibit.evt"), "<TYPE>=EVENT\r\nINTEG INHIBIT AT 0\r\r\n");
  // Replaces the whole option list; the input and the JSON flag carry over from the first call.
  args.options = {{"events", dir.File("inhibit.evt")}};
  // A new stream is needed, since two JSON documents in one stream would not parse.
  std::ostringstream inhibited;
  ASSERT_EQ(RunIntegrate(args, inhibited, err), 0) << err.str();
  EXPECT_TRUE(nlohmann::json::parse(inhibited.str())["peaks"].empty());
}

TEST(IntegrateCommandTest, CsvAndBadOptions) {
  test::TempDir dir;
  CliArgs args;
  args.positional = {WriteGaussianRun(dir)};
  args.settings_file = dir.File("none.ini");
  // The peak's area is about 50000 * sqrt(50 * pi), or 627000 counts times samples, far below this
  // limit.
  args.options = {{"area-reject", "1e12"}};
  std::ostringstream out, err;
  ASSERT_EQ(RunIntegrate(args, out, err), 0);
  const std::string text = out.str();
  // Searching backwards from position 0 can match only at the start, so this tests that the report
  // begins with the points header.
  EXPECT_EQ(text.rfind("# points\ntype,index,", 0), 0u);
  EXPECT_NE(text.find("# peaks\nraw_area,area,"), std::string::npos);
  // Nothing passes an area reject that large: the peaks part is its header alone.
  const std::string peaks = text.substr(text.find("# peaks\n") + 8);
  EXPECT_EQ(std::count(peaks.begin(), peaks.end(), '\n'), 1);
  args.options = {{"peak-sens", "lots"}};
  EXPECT_THROW(RunIntegrate(args, out, err), UsageError);
}

}  // namespace
}  // namespace corv::cli
