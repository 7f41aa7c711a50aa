/*
 * Tests the arithmetic that combines a source channel into a destination channel, and its preview.
 * The fixture owns a channel table and a host that records messages; tests load channel 0 as
 * destination and channel 1 as source, combine them and compare the samples. The preview tests
 * cover the other path, where changes are temporary and must be undone without losing samples
 * stored meanwhile.
 */
#include "tools/ChannelArithmetic.h"

#include <gtest/gtest.h>

#include "platform/HeadlessHost.h"

namespace corv {
namespace {

class ChannelArithmeticTest : public ::testing::Test {
 protected:
  ChannelTable table;
  HeadlessHost host;
  // Points at `host`, so a refusal can be read back from host.calls().
  IntegrationContext context{{}, nullptr, &host};

  // Fills the channel completely: capacity equals the sample count, with no free slots.
  void Load(int k, const std::vector<Sample>& samples) {
    Channel& c = table[k];
    c.samples = samples;
    c.capacity = c.sample_count = static_cast<int32_t>(samples.size());
    c.integrate = 1;
    c.area_reject = 0.1;
  }
  std::vector<Sample> Ramp(int n, int step) {
    std::vector<Sample> s;
    for (int i = 0; i < n; ++i) s.push_back(i * step);
    return s;
  }
};

TEST_F(ChannelArithmeticTest, CombinesShiftedAndScaledSources) {
  // Settings read: subtract, source, destination, offset, time factor, count factor, both factors
  // in thousandths. With time factor 1250, index 1 reads the source at 0.8, between 0 and 10,
  // hence 8. With count factor 500, 11 becomes 5.5 and then 5, hence 100 - 5 = 95.
  struct Case {
    const char* name;
    std::vector<Sample> destination, source;
    ArithmeticSettings settings;
    std::vector<Sample> expected;
  } cases[] = {
      {"subtraction over the shorter length",
       {10, 20, 30, 40, 50},
       {1, 2, 3},
       {},
       {9, 18, 27, 40, 50}},
      {"time factor 1250 reads the source at 0.8 i, interpolated",
       {0, 0, 0, 0, 0, 0},
       Ramp(6, 10),
       {false, 1, 0, 0, 1250, 1000},
       {0, 8, 16, 24, 32, 40}},
      {"count factor 500 halves the source, truncated",
       {100, 100},
       {10, 11},
       {true, 1, 0, 0, 1000, 500},
       {95, 95}},
      {"a negative offset reads ahead; past the source gives 0",
       {0, 0, 0, 0},
       {5, 6, 7, 8},
       {false, 1, 0, -2, 1000, 1000},
       {7, 8, 0, 0}},
      {"results saturate",
       {INT32_MAX, INT32_MIN},
       {10, 10},
       {false, 1, 0, 0, 1000, 1000},
       {INT32_MAX, INT32_MIN + 10}},
  };
  for (const Case& c : cases) {
    Load(0, c.destination);
    Load(1, c.source);
    EXPECT_EQ(CombineChannels(table, c.settings, context), "") << c.name;
    EXPECT_EQ(table[0].samples, c.expected) << c.name;
  }
}

TEST_F(ChannelArithmeticTest, AnOffsetOfTwentyShiftsTheSourceRight) {
  Load(0, std::vector<Sample>(30, 0));
  Load(1, Ramp(30, 1));
  ASSERT_EQ(CombineChannels(table, {false, 1, 0, 20, 1000, 1000}, context), "");
  // Index 20 reads source sample 0 and index 29 reads sample 9; the first 20 have no source sample
  // and add 0.
  for (int i = 0; i < 30; ++i)
    EXPECT_EQ(table[0].samples[static_cast<size_t>(i)], i < 20 ? 0 : i - 20) << i;
  // The destination was integrated again.
  EXPECT_FALSE(table[0].ipoints.empty());
}

TEST_F(ChannelArithmeticTest, EmptyChannelsAndBadFactorsChangeNothing) {
  Load(0, {1, 2, 3});
  // Channel 1 is never loaded, so the first case has an empty source; channel 3 makes the second
  // destination empty.
  struct Case {
    ArithmeticSettings settings;
    const char* message;
  } cases[] = {
      {{true, 1, 0, 0, 1000, 1000}, "One or both channels are empty"},
      {{true, 0, 3, 0, 1000, 1000}, "One or both channels are empty"},
      {{true, 0, 0, 0, 0, 1000}, "Time factor 0 must be above 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CombineChannels(table, c.settings, context), c.message);
    EXPECT_EQ(table[0].samples, (std::vector<Sample>{1, 2, 3}));
    EXPECT_EQ(host.calls().back().text, c.message);
  }
}

TEST_F(ChannelArithmeticTest, PreviewPutsTheDestinationBack) {
  Load(0, {10, 10, 10});
  Load(1, {1, 2, 3});
  CombinePreview preview;
  preview.Start(table, {true, 1, 0, 0, 1000, 1000});
  EXPECT_EQ(table[0].samples, (std::vector<Sample>{9, 8, 7}));
  // Update starts from the original samples: 10 - 2 x 1 = 8. Starting from the previewed 9 would
  // give 7.
  preview.Update(table, {true, 1, 0, 0, 1000, 2000});
  EXPECT_EQ(table[0].samples, (std::vector<Sample>{8, 6, 4}));
  EXPECT_TRUE(table[0].ipoints.empty());  // a preview does not integrate
  preview.Stop(table);
  EXPECT_FALSE(preview.active());
  EXPECT_EQ(table[0].samples, (std::vector<Sample>{10, 10, 10}));
}

// Acquisition runs while the dialog is open: readings stored during a
// preview survive its end, and a buffer replaced meanwhile is not written.
TEST_F(ChannelArithmeticTest, PreviewEndKeepsReadingsStoredMeanwhile) {
  Load(1, {1, 2, 3, 4, 5});
  Channel& d = table[0];
  d.samples = {10, 10, 10, 0, 0};
  d.capacity = 5;
  // Two free slots follow the three readings, as during a run.
  d.sample_count = 3;
  CombinePreview preview;
  preview.Start(table, {true, 1, 0, 0, 1000, 1000});
  EXPECT_EQ(d.samples, (std::vector<Sample>{9, 8, 7, 0, 0}));
  d.samples[3] = 44;  // a reading arrives
  d.sample_count = 4;
  // Stop restores the three samples the preview changed and must leave the fourth alone.
  preview.Stop(table);
  EXPECT_EQ(d.samples, (std::vector<Sample>{10, 10, 10, 44, 0}));
  EXPECT_EQ(d.sample_count, 4);

  preview.Start(table, {true, 1, 0, 0, 1000, 1000});
  // The preview still remembers three samples of the old buffer; writing them back would spoil the
  // new one.
  d.samples = {7, 7};  // a new run or a loaded file
  d.capacity = d.sample_count = 2;
  preview.Stop(table);
  EXPECT_EQ(d.samples, (std::vector<Sample>{7, 7}));
}

}  // namespace
}  // namespace corv
