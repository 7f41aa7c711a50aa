/*
 * Runs the integrate command in-process on a stored one-peak run and checks its result table as
 * CSV and JSON. The fixture writes the run and its component table into a temporary folder and
 * fills in the arguments; a test then changes those arguments, calls the command and reads the
 * captured streams. Bad usage arrives as an exception, a file that cannot be read as exit code 1.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

// One Gaussian peak at sample 150 (2.5 minutes at 1 Hz) and a component
// table naming it, with a second component that is not detected.
class IntegrateResultsTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  CliArgs args;

  void SetUp() override {
    test::WriteGaussianRun(dir);
    // The windows are in thousandths of a minute: 2000 to 3000 holds the peak at 2.5 minutes,
    // while 4000 to 4500 lies inside the five-minute run but on flat baseline.
    test::WriteFileBytes(dir.File("G.CPT"),
                         "<TYPE>=COMPONENT\r\n"
                         "3,Gauss,2000,3000,0,ppm,*\r\n"
                         "4,Absent,4000,4500,0,mg,*\r\n");
    args.positional = {dir.File("G.CHR")};
    args.settings_file = dir.File("none.ini");
    args.options = {{"components", dir.File("G.CPT")}};
  }
};

TEST_F(IntegrateResultsTest, CsvColumnsByNumberOrHeader) {
  // Numbers count from zero, so 0 is Component and 9 is Units; " area %" must match its header
  // despite the leading space and lower case.
  args.options.push_back({"columns", "0,Number, area %,9"});
  std::ostringstream out, err;
  ASSERT_EQ(RunIntegrate(args, out, err), 0) << err.str();
  const std::string text = out.str();
  const size_t results = text.find("# results\n");
  ASSERT_NE(results, std::string::npos) << text;
  // The marker line is 10 characters long, so the comparison starts at the header row and runs to
  // the end of the output.
  EXPECT_EQ(text.substr(results + 10),
            "Component,Number,Area %,Units\n"
            "Gauss,3,100.0000,ppm\n"
            "Absent,4,0.0000,mg\n");
}

TEST_F(IntegrateResultsTest, JsonGivesEveryColumn) {
  args.json = true;
  std::ostringstream out, err;
  ASSERT_EQ(RunIntegrate(args, out, err), 0) << err.str();
  const auto doc = nlohmann::json::parse(out.str());
  ASSERT_EQ(doc["results"].size(), 2u);
  const auto& row = doc["results"][0];
  EXPECT_EQ(row.size(), 64u);
  EXPECT_EQ(row["Component"], "Gauss");
  EXPECT_EQ(row["Number"], 3);
  // The tolerance of 0.02 minutes is 1.2 seconds, just over one sample.
  EXPECT_NEAR(row["Retention"].get<double>(), 2.5, 0.02);
  EXPECT_DOUBLE_EQ(row["Area %"].get<double>(), 100);
  EXPECT_GT(row["Total Plates"].get<double>(), 0);
  EXPECT_EQ(row["RSD"].get<double>(), 0);  // uncalibrated: one level, no spread
  EXPECT_EQ(doc["results"][1]["Component"], "Absent");
}

TEST_F(IntegrateResultsTest, AmountsComeFromTheCalibrationBesideTheComponents) {
  test::WriteFileBytes(dir.File("C.CPT"), "<TYPE>=COMPONENT\r\n3,Gauss,2000,3000,0,ppm,G.CAL\r\n");
  // Average calibration factor 100: the amount is the area over 100.
  test::WriteFileBytes(
      dir.File("G.CAL"),
      "<TYPE>=CALIBRATION\r\n<CALIB LEVEL 1>=10,1000\r\n<CALIB LEVEL 2>=20,2000\r\n");
  // Assigning replaces the fixture's component table; appending would leave two "components"
  // entries.
  args.options = {{"components", dir.File("C.CPT")}};
  args.json = true;
  std::ostringstream out, err;
  ASSERT_EQ(RunIntegrate(args, out, err), 0) << err.str();
  const auto row = nlohmann::json::parse(out.str())["results"][0];
  EXPECT_GT(row["Area"].get<double>(), 0);
  EXPECT_NEAR(row["External"].get<double>(), row["Area"].get<double>() / 100, 1e-9);
}

TEST_F(IntegrateResultsTest, BadColumnsAndMissingComponents) {
  std::ostringstream out, err;
  args.options.push_back({"columns", "0,Nope"});
  EXPECT_THROW(RunIntegrate(args, out, err), UsageError);
  // The new list also drops the bad columns, which would otherwise still raise the usage error.
  args.options = {{"components", dir.File("missing.cpt")}};
  EXPECT_EQ(RunIntegrate(args, out, err), 1);
  EXPECT_NE(err.str().find("missing.cpt"), std::string::npos);
}

}  // namespace
}  // namespace corv::cli
