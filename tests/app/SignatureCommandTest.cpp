// signature save and match on stored runs.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "app/cli/CliCommand.h"
#include "core/ChromatogramFile.h"
#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace corv::cli {
// These two commands are declared by hand, so their parameter lists must stay in step with the
// definitions or the test no longer links.
int RunSignature(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunIntegrate(const CliArgs& args, std::ostream& out, std::ostream& err);

namespace {

// Gaussian peaks (apex sample, height) at 1 Hz on a flat line, 600 samples.
std::string WriteRun(const test::TempDir& dir, const std::string& name,
                     std::initializer_list<std::pair<double, double>> peaks, double level = 1000) {
  // The samples are written straight into channel 0's buffer, so the sample count has to be set by
  // hand before the file is written.
  ChannelTable channels;
  HeadlessHost host;
  ChromatogramContext ctx{channels, host, {}, {}};
  Channel& c = channels[0];
  channels.AllocateSampleBuffer(c, 600, host);
  for (int i = 0; i < 600; ++i) {
    double v = level;
    // Dividing by 50 gives a standard deviation of 5 samples: 5 samples from its apex a peak is
    // down to about 61% of its height. The tests keep apexes at least 100 samples apart, so
    // neighbouring peaks do not overlap.
    for (auto [apex, height] : peaks) v += height * std::exp(-(i - apex) * (i - apex) / 50.0);
    c.samples[static_cast<size_t>(i)] = static_cast<Sample>(v);
  }
  c.sample_count = 600;
  const std::string path = dir.File(name);
  // EXPECT is used because ASSERT cannot return from a function that yields a value; the path
  // comes back even when the write failed.
  EXPECT_EQ(WriteChromatogram(ctx, 0, path, false, false), 1);
  return path;
}

// Each test gets its own directory holding a method that integrates channel 1, an empty settings
// file and an empty lib folder for signatures. Run passes its arguments to RunSignature in-process
// and leaves the text in out and err for the test to inspect.
class SignatureCommandTest : public ::testing::Test {
 protected:
  SignatureCommandTest() {
    test::WriteFileBytes(dir.File("M.CON"), "<TYPE>=CONTROL\r\n<CHANNEL 1 INTEGRATE>=1\r\n");
    test::WriteFileBytes(dir.File("MELDRIX.INI"), "");
    std::filesystem::create_directory(dir.File("lib"));
  }

  int Run(std::vector<std::string> positional,
          std::vector<std::pair<std::string, std::string>> options, bool json = false) {
    CliArgs args;
    args.positional = std::move(positional);
    args.options = std::move(options);
    // The method is added to whatever options the caller gives, so a test of the command without
    // --method has to build its own CliArgs.
    args.options.push_back({"method", dir.File("M.CON")});
    args.settings_file = dir.File("MELDRIX.INI");
    args.json = json;
    // Both streams are emptied first, so out and err hold only the latest run and JSON output
    // parses as a single document.
    out.str({});
    err.str({});
    return RunSignature(args, out, err);
  }

  test::TempDir dir;
  std::ostringstream out, err;
};

TEST_F(SignatureCommandTest, SavesAndMatchesARankedList) {
  const std::string a = WriteRun(dir, "OIL_A.CHR", {{100, 40000}, {250, 90000}, {400, 20000}});
  const std::string b = WriteRun(dir, "OIL_B.CHR", {{150, 90000}, {300, 15000}, {500, 60000}});
  ASSERT_EQ(Run({"save", a}, {{"out", dir.File("lib/OIL_A.CHRSIG")}}, true), 0) << err.str();
  EXPECT_EQ(nlohmann::json::parse(out.str())["peaks"], 3);
  ASSERT_EQ(Run({"save", b}, {{"out", dir.File("lib/OIL_B.CHRSIG")}}), 0) << err.str();

  ASSERT_EQ(Run({"match", a}, {{"dir", dir.File("lib")}}, true), 0) << err.str();
  const nlohmann::json doc = nlohmann::json::parse(out.str());
  EXPECT_EQ(doc["matching_signature"], "OIL_A");
  // A run compared with its own signature gives a distance close to zero, while the other run,
  // with different apexes and heights, must stay above 0.1. The list is ordered best first and
  // ranks count from 1, so index 1 has rank 2.
  EXPECT_LT(doc["matching_score"].get<double>(), 0.001);
  ASSERT_EQ(doc["signatures"].size(), 2u);
  EXPECT_EQ(doc["signatures"][0]["name"], "OIL_A");
  EXPECT_EQ(doc["signatures"][1]["name"], "OIL_B");
  EXPECT_EQ(doc["signatures"][1]["rank"], 2);
  EXPECT_GT(doc["signatures"][1]["distance"].get<double>(), 0.1);

  ASSERT_EQ(Run({"match", b}, {{"dir", dir.File("lib")}}), 0) << err.str();
  // The first OIL_B in the whole output must lie at the same position as in the first line alone;
  // a name first appearing further down fails.
  EXPECT_EQ(out.str().substr(0, out.str().find('\n')).find("OIL_B"), out.str().find("OIL_B"))
      << "the first line is the best match: " << out.str();
}

TEST_F(SignatureCommandTest, SavesUnderTheRunsNameInTheWorkingDirectory) {
  const std::string run = WriteRun(dir, "RUN001.CHR", {{100, 40000}, {300, 90000}});
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.File("lib"));
  const int rc = Run({"save", run}, {});
  // The working directory belongs to the whole process, so it is put back before the assertion,
  // which would otherwise leave the test early and strand later tests in lib.
  std::filesystem::current_path(before);
  ASSERT_EQ(rc, 0) << err.str();
  EXPECT_TRUE(std::filesystem::exists(dir.File("lib/RUN001.CHRSIG")));
}

// Without --method, signature save integrates as `integrate` does: the peaks
// it keeps are the peaks `integrate` finds.
TEST_F(SignatureCommandTest, WithoutAMethodFindsThePeaksIntegrateFinds) {
  const std::string run = WriteRun(
      dir, "FIVE.CHR", {{80, 40000}, {180, 90000}, {280, 20000}, {380, 60000}, {480, 30000}});
  CliArgs args;
  args.positional = {run};
  args.settings_file = dir.File("MELDRIX.INI");
  args.json = true;
  ASSERT_EQ(RunIntegrate(args, out, err), 0) << err.str();
  const size_t integrated = nlohmann::json::parse(out.str())["peaks"].size();
  EXPECT_EQ(integrated, 5u);
  // Emptied between the two commands, since a second JSON document after the first would not
  // parse.
  out.str({});
  args.positional = {"save", run};
  args.options = {{"out", dir.File("lib/FIVE.CHRSIG")}};
  ASSERT_EQ(RunSignature(args, out, err), 0) << err.str();
  EXPECT_EQ(nlohmann::json::parse(out.str())["peaks"], integrated);
}

TEST_F(SignatureCommandTest, RunsWithoutPeaksAndUsageErrors) {
  // With no peaks and level 0, every sample is zero, so there is nothing to integrate: save
  // returns 1 and leaves no file behind.
  const std::string flat = WriteRun(dir, "FLAT.CHR", {}, 0);
  EXPECT_EQ(Run({"save", flat}, {{"out", dir.File("F.CHRSIG")}}), 1);
  EXPECT_NE(err.str().find("no peaks"), std::string::npos) << err.str();
  EXPECT_FALSE(std::filesystem::exists(dir.File("F.CHRSIG")));
  // The lib folder is still empty here, as no signature was saved in this test.
  EXPECT_EQ(Run({"match", flat}, {{"dir", dir.File("lib")}}), 1) << out.str();

  struct Case {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;
    const char* message;
  } cases[] = {
      {{"list", flat}, {}, "expected save or match and a chromatogram file"},
      {{"save"}, {}, "expected save or match and a chromatogram file"},
      {{"save", flat}, {{"dir", "x"}}, "--dir belongs to signature match"},
      {{"match", flat}, {{"out", "x"}}, "--out belongs to signature save"},
  };
  for (const Case& c : cases) {
    try {
      Run(c.positional, c.options);
      // Reached only when no exception came; usage errors are thrown as UsageError rather than
      // returned as an exit status.
      ADD_FAILURE() << c.message;
    } catch (const UsageError& e) {
      EXPECT_EQ(e.message, c.message);
    }
  }
}

}  // namespace
}  // namespace corv::cli
