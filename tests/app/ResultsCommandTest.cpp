// results: the table of a stored run with a method, as the window shows it.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

#include "app/cli/CliCommand.h"
#include "tests/app/GaussianRun.h"
#include "tests/support/TempDir.h"

namespace corv::cli {
int RunResults(const CliArgs& args, std::ostream& out, std::ostream& err);

namespace {

// Gives each test a fresh directory with a Gaussian run, a method and a settings file, and calls
// the command on them. The method decides which columns appear, the settings file how many
// decimals the area gets.
class ResultsCommandTest : public ::testing::Test {
 protected:
  ResultsCommandTest() {
    run = test::WriteGaussianRun(dir);
    // Channel 2 shows Component, Area and Area %; its Area has one decimal.
    test::WriteFileBytes(dir.File("M.CON"),
                         "<TYPE>=CONTROL\r\n<DATA FILE PATH>=" + dir.path() +
                             "\r\n<CHANNEL 2 INTEGRATE>=1\r\n<CHANNEL 2 PRINT FIELDS>=F0,4,5\r\n");
    test::WriteFileBytes(dir.File("MELDRIX.INI"), "[Precision]\r\nArea (channel 2)=1\r\n");
  }

  // Runs the command on the stored run with the fixture's settings file and returns its exit code.
  // A UsageError passes through to the caller.
  int Run(std::vector<std::pair<std::string, std::string>> options, bool json = false) {
    CliArgs args;
    args.positional = {run};
    args.options = std::move(options);
    args.settings_file = dir.File("MELDRIX.INI");
    args.json = json;
    return RunResults(args, out, err);
  }

  // Declared ahead of the other members, so the directory exists before the constructor body
  // writes into it and outlives them.
  test::TempDir dir;
  std::string run;
  // Both streams collect over all calls within one test; a test that parses `out` should therefore
  // call Run once.
  std::ostringstream out, err;
};

TEST_F(ResultsCommandTest, JsonHasTheChannelsColumnsRowsAndTotals) {
  ASSERT_EQ(Run({{"method", dir.File("M.CON")}, {"channel", "2"}}, true), 0) << err.str();
  const nlohmann::json doc = nlohmann::json::parse(out.str());
  EXPECT_EQ(doc["channel"], 2);
  // Three fields in the method's list, F0,4,5, give three columns.
  ASSERT_EQ(doc["columns"].size(), 3u);
  EXPECT_EQ(doc["columns"][1]["heading"], "Area");
  EXPECT_EQ(doc["columns"][1]["decimals"], 1);
  ASSERT_EQ(doc["rows"].size(), 1u);
  const std::string area = doc["rows"][0][1];
  // The text from the point onwards is the point and one digit: "12.3" leaves ".3", two
  // characters.
  EXPECT_EQ(area.substr(area.find('.')).size(), 2u);  // one decimal
  // With a single peak the total area is that row's own text and its share is 100 percent. The
  // component column has nothing to add up and stays empty.
  EXPECT_EQ(doc["totals"], (nlohmann::json{"", area, "100.0000"}));
}

TEST_F(ResultsCommandTest, TextEndsWithAnEmptyLineAndTheTotals) {
  ASSERT_EQ(Run({{"method", dir.File("M.CON")}, {"channel", "2"}}), 0) << err.str();
  const std::string text = out.str();
  EXPECT_EQ(text.substr(0, text.find('\n')).find("Component"), 0u);
  const size_t blank = text.find("\n\n");
  // Checked first, because `substr` throws when given npos.
  ASSERT_NE(blank, std::string::npos);
  EXPECT_NE(text.substr(blank).find("100.0000"), std::string::npos);
}

// Wrong arguments are thrown with their message, while a method file that does not exist makes the
// command return 1. "M.CON" is a bare name here, not the fixture's path, so the complaint about
// the channel must not depend on finding the method.
TEST_F(ResultsCommandTest, UsageErrors) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> options;
    const char* message;
  };
  const Case cases[] = {{{}, "--method CON is required"},
                        {{{"method", "M.CON"}, {"channel", "7"}}, "--channel takes 1 to 6"},
                        {{{"method", "M.CON"}, {"channel", "x"}}, "--channel takes 1 to 6"}};
  for (const Case& c : cases) {
    try {
      Run(c.options);
      // Reached only when Run returns without throwing, which would otherwise pass unnoticed.
      ADD_FAILURE() << c.message;
    } catch (const UsageError& e) {
      EXPECT_EQ(e.message, c.message);
    }
  }
  EXPECT_EQ(Run({{"method", dir.File("NONE.CON")}}), 1);
}

}  // namespace
}  // namespace corv::cli
