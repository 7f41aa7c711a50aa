/*
 * Checks the smooth and combine commands by writing short runs to disk, calling a command on them
 * and reading its output file back. WriteRun and ReadRun go through the real chromatogram writer
 * and reader, so the expected samples also cover the round trip through the file. The runs are
 * short enough to work out every expected sample by hand. Refused input must leave no output file
 * behind and must not alter the input.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>

#include "app/cli/CliCommand.h"
#include "core/ChromatogramFile.h"
#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace corv::cli {
// These declarations stay outside the unnamed namespace; inside it they would name different
// functions, local to this test, and the link would fail.
int RunSmooth(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunCombine(const CliArgs& args, std::ostream& out, std::ostream& err);

namespace {

std::string WriteRun(const test::TempDir& dir, const std::string& name,
                     const std::vector<Sample>& samples) {
  ChannelTable channels;
  HeadlessHost host;
  ChromatogramContext ctx{channels, host, {}, {}};
  Channel& c = channels[0];
  c.samples = samples;
  // The samples are assigned directly instead of through an allocation, so both counts have to be
  // set to match them.
  c.capacity = c.sample_count = static_cast<int32_t>(samples.size());
  const std::string path = dir.File(name);
  EXPECT_EQ(WriteChromatogram(ctx, 0, path, false, false), 1);
  return path;
}

std::vector<Sample> ReadRun(const std::string& path) {
  ChannelTable channels;
  HeadlessHost host;
  ChromatogramContext ctx{channels, host, {}, {}};
  // The reader is told the format by this option, so the name decides it: OUT.ASC is read as text,
  // OUT.CHR is not. The match is case-sensitive.
  ctx.options.ascii = path.ends_with(".ASC");
  EXPECT_EQ(ReadChromatogram(ctx, 0, path), kChromRead) << path;
  const Channel& c = channels[0];
  // Copies just the samples in use, since the buffer may be longer than the count; the table
  // itself ends with this function.
  return {c.samples.begin(), c.samples.begin() + c.sample_count};
}

CliArgs Args(std::vector<std::string> positional,
             std::vector<std::pair<std::string, std::string>> options,
             std::vector<std::string> flags = {}) {
  CliArgs args;
  args.positional = std::move(positional);
  args.options = std::move(options);
  args.flags = std::move(flags);
  return args;
}

TEST(DataToolCommandsTest, SmoothWritesTheSmoothedRun) {
  test::TempDir dir;
  const std::string in = WriteRun(dir, "IN.CHR", {0, 0, 9, 0, 0, 6, 6});
  // Width 1 means one neighbour on each side, and the end samples keep their values. Type 0
  // averages: (0+0+9)/3 = 3 at index 1. The second pass works on the first one's result and drops
  // fractions: (3+3+2)/3 gives 2 at index 3. Type 1 takes the median, which removes the lone 9.
  // Type 2 with order 2 fits a parabola through three points, which meets them exactly, so nothing
  // changes.
  struct Case {
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<Sample> expected;
  } cases[] = {
      {{{"type", "0"}, {"width", "1"}}, {0, 3, 3, 3, 2, 4, 6}},
      {{{"type", "0"}, {"width", "1"}, {"iterations", "2"}}, {0, 2, 3, 2, 3, 4, 6}},
      {{{"type", "1"}, {"width", "1"}}, {0, 0, 0, 0, 0, 6, 6}},
      {{{"type", "2"}, {"width", "1"}, {"order", "2"}}, {0, 0, 9, 0, 0, 6, 6}},
  };
  for (const Case& c : cases) {
    const std::string out_path = dir.File("OUT.ASC");
    CliArgs args = Args({in, out_path}, c.options);
    args.json = true;
    std::ostringstream out, err;
    ASSERT_EQ(RunSmooth(args, out, err), 0) << err.str();
    EXPECT_EQ(ReadRun(out_path), c.expected) << c.options[0].second;
    EXPECT_EQ(nlohmann::json::parse(out.str())["sample_count"], 7);
  }
}

TEST(DataToolCommandsTest, SmoothRefusesSettingsWithoutAFilter) {
  test::TempDir dir;
  const std::string in = WriteRun(dir, "IN.CHR", {0, 0, 9, 0, 0});
  const std::string out_path = dir.File("OUT.CHR");
  std::ostringstream out, err;
  // A cubic has four coefficients but width 1 offers only three points; width 2 would offer five.
  EXPECT_EQ(
      RunSmooth(Args({in, out_path}, {{"type", "2"}, {"width", "1"}, {"order", "3"}}), out, err),
      1);
  EXPECT_NE(err.str().find("Savitzky-Golay order 3 needs a filter width of at least 2"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out_path));
  EXPECT_THROW(RunSmooth(Args({in, out_path}, {{"width", "1"}}), out, err), UsageError);
  EXPECT_THROW(RunSmooth(Args({in, out_path}, {{"type", "x"}, {"width", "1"}}), out, err),
               UsageError);
  // Naming the input as the output is refused with a return code, not an exception, and the run
  // must read back unchanged.
  EXPECT_EQ(RunSmooth(Args({in, in}, {{"type", "0"}, {"width", "1"}}), out, err), 1);
  EXPECT_EQ(ReadRun(in), (std::vector<Sample>{0, 0, 9, 0, 0}));
}

TEST(DataToolCommandsTest, CombineSubtractsOrAddsTheSource) {
  test::TempDir dir;
  const std::string dest = WriteRun(dir, "DEST.CHR", {10, 20, 30, 40, 50});
  const std::string source = WriteRun(dir, "SRC.CHR", {1, 2, 3, 4});
  // Factors are in thousandths. By default the source is subtracted as it is, 10 - 1 = 9, and the
  // fifth sample stays 50 because the source has four. A count factor of 2000 with "add" gives 10
  // + 2*1 = 12. Offset 2 starts the source at index 2: 30 - 1 = 29.
  struct Case {
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> flags;
    std::vector<Sample> expected;
  } cases[] = {
      {{}, {}, {9, 18, 27, 36, 50}},
      {{{"count-factor", "2000"}}, {"add"}, {12, 24, 36, 48, 50}},
      {{{"offset", "2"}}, {}, {10, 20, 29, 38, 50}},
      {{{"time-factor", "500"}}, {}, {9, 17, 30, 40, 50}},  // reads 0, 2, then past the source
  };
  for (const Case& c : cases) {
    const std::string out_path = dir.File("OUT.CHR");
    std::ostringstream out, err;
    ASSERT_EQ(RunCombine(Args({dest, source, out_path}, c.options, c.flags), out, err), 0)
        << err.str();
    EXPECT_EQ(ReadRun(out_path), c.expected);
  }
}

TEST(DataToolCommandsTest, CombineWithAnEmptyRunSaysSo) {
  test::TempDir dir;
  const std::string dest = WriteRun(dir, "DEST.CHR", {10, 20});
  const std::string empty = WriteRun(dir, "EMPTY.CHR", {});
  std::ostringstream out, err;
  EXPECT_EQ(RunCombine(Args({dest, empty, dir.File("OUT.CHR")}, {}), out, err), 1);
  EXPECT_NE(err.str().find("One or both channels are empty"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.File("OUT.CHR")));
}

}  // namespace
}  // namespace corv::cli
