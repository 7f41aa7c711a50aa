/*
 * Checks calculation expressions by calling two command functions in-process, with string streams
 * in place of the console. The fixture writes a run with a Gaussian peak and a component file
 * whose row carries calculations on that peak. RunIntegrate must deliver their values as result
 * columns, while RunCalc evaluates a single expression, either alone or against a peak chosen by
 * file, components and component number.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "app/cli/CliCommand.h"
#include "quant/ComponentFile.h"
#include "tests/app/GaussianRun.h"
#include "tests/support/TempDir.h"

namespace corv::cli {
// Declared here by hand, so the signatures must match the definitions or the test will not link.
int RunIntegrate(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunCalc(const CliArgs& args, std::ostream& out, std::ostream& err);

namespace {

// The Gaussian run with a component whose calculations use its area.
class CalcCommandTest : public ::testing::Test {
 protected:
  test::TempDir dir;

  void SetUp() override {
    test::WriteGaussianRun(dir);
    ComponentEntry row;
    row.number = 3;
    row.name = "Gauss";
    row.window_start = 2000;
    row.window_end = 3000;
    row.calc_expr[0] = "[Area] * 2";
    // Index 1 is the column Calc2, so this expression refers to itself on purpose.
    row.calc_expr[1] = "[Calc2] + 1";
    row.text_calc_expr[0] = "IFS([Area,3] > 0, \"found\", \"none\")";
    test::WriteFileBytes(dir.File("G.CPT"),
                         "<TYPE>=COMPONENT\r\n" + FormatComponentLine(row) + "\r\n");
  }
  CliArgs Args(std::vector<std::string> positional) {
    CliArgs args;
    args.positional = std::move(positional);
    args.settings_file = dir.File("none.ini");
    args.json = true;
    return args;
  }
};

// The calculation columns reach every results output through the same
// column values; a calculation naming its own column stops at depth 99.
TEST_F(CalcCommandTest, ResultsCarryTheCalculations) {
  CliArgs args = Args({dir.File("G.CHR")});
  args.options = {{"components", dir.File("G.CPT")}};
  std::ostringstream out, err;
  ASSERT_EQ(RunIntegrate(args, out, err), 0) << err.str();
  const auto row = nlohmann::json::parse(out.str())["results"][0];
  ASSERT_GT(row["Area"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(row["Calc1"].get<double>(), 2 * row["Area"].get<double>());
  EXPECT_EQ(row["Calc2"].get<double>(), 99);
  EXPECT_EQ(row["TextCalc1"], "found");
}

TEST_F(CalcCommandTest, EvaluatesAloneOrAgainstAPeak) {
  std::ostringstream out, err;
  // A syntax error still returns 0: the complaint is reported as the result of the check, with
  // value 0.
  ASSERT_EQ(RunCalc(Args({"min(1 2)"}), out, err), 0);
  EXPECT_EQ(nlohmann::json::parse(out.str()),
            nlohmann::json::parse(R"({"check": "Expecting comma at position 6", "value": 0})"));

  // Both terms name the same peak, one by component number and one as the selected peak, so the
  // quotient is exactly 1.
  CliArgs args = Args({"[Area,3] / [Area]"});
  args.options = {
      {"file", dir.File("G.CHR")}, {"components", dir.File("G.CPT")}, {"component", "3"}};
  std::ostringstream out2;
  ASSERT_EQ(RunCalc(args, out2, err), 0) << err.str();
  EXPECT_EQ(nlohmann::json::parse(out2.str()),
            nlohmann::json::parse(R"({"check": "OK", "value": 1.0})"));

  args.positional = {"[Component]"};
  args.flags = {"text"};
  args.json = false;
  std::ostringstream out3;
  ASSERT_EQ(RunCalc(args, out3, err), 0) << err.str();
  EXPECT_EQ(out3.str(), "OK\nGauss\n");

  args.options = {{"component", "3"}};  // a peak needs a run
  EXPECT_THROW(RunCalc(args, out3, err), UsageError);
}

}  // namespace
}  // namespace corv::cli
