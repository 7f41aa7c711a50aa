/*
 * Checks the in-memory side of a run: conversions between sample counts, ticks and milli-minutes,
 * a channel's defaults and sample buffer, and the ordered lists of points and peaks. The tests
 * call these directly, with a HeadlessHost that records messages for comparison. The sample
 * allocation limit is shared by the whole process, so a test that lowers it has to put it back.
 */
#include "core/Channel.h"

#include <gtest/gtest.h>

#include "core/TimeBase.h"
#include "platform/HeadlessHost.h"

namespace corv {
namespace {

// A rate that is not in the table gets index 0, the same as 1 Hz, so index 0 does not prove that
// the rate was valid.
TEST(TimeBaseTest, RateTable) {
  struct Case {
    int rate, index;
  } cases[] = {{1, 0}, {2, 1}, {5, 2}, {10, 3}, {20, 4}, {50, 5}, {100, 6}, {3, 0}, {7, 0}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(RateIndex(c.rate), c.index) << c.rate;
  EXPECT_EQ(RateOfIndex(6), 100);
  EXPECT_EQ(RateOfIndex(7), 1);
  EXPECT_EQ(RateOfIndex(-1), 1);
}

TEST(TimeBaseTest, ConversionsTruncate) {
  EXPECT_EQ(SamplesToMilliMinutes(600, 10), 1000);
  EXPECT_EQ(SamplesToMilliMinutes(1, 1), 16);  // 1000/60
  EXPECT_EQ(MilliMinutesToSamples(10000, 1), 600);
  EXPECT_EQ(MilliMinutesToSamples(17, 10), 10);  // 10.2 truncated
  // 1092 ticks make one minute; a single tick is 1000/1092 of a milli-minute and truncates to 0.
  EXPECT_EQ(TicksToMilliMinutes(1092), 1000);
  EXPECT_EQ(TicksToMilliMinutes(1), 0);
  EXPECT_EQ(MilliMinutesToTicks(1000), 1092);
  EXPECT_DOUBLE_EQ(SamplesToMilliMinutesF(1, 1), 1000.0 / 60.0);
  // 360,000 samples at 100 Hz: no 32-bit overflow on the way.
  EXPECT_EQ(SamplesToMilliMinutes(360000, 100), 60000);
  // Counts from a corrupt file saturate instead of overflowing.
  EXPECT_EQ(SamplesToMilliMinutes(INT64_MAX, 1), INT64_MAX);
  EXPECT_EQ(MilliMinutesToSamples(INT64_MIN, 100), INT64_MIN);
  struct Interval {
    int rate, mm;
  } intervals[] = {{1, 16}, {2, 8}, {5, 3}, {10, 1}, {20, 0}, {50, 0}, {100, 0}};
  // The interval is 1000/60 divided by the rate, truncated: 5 Hz gives 3.33, so 3. From 20 Hz up
  // it is 0, so it cannot serve as a divisor there.
  for (const Interval& c : intervals) EXPECT_EQ(SampleInterval(c.rate), c.mm) << c.rate;
}

TEST(ChannelTest, InitializeSetsDefaults) {
  Channel c;
  // Both fields are changed first, so the checks below show that initializing overwrites old
  // values and drops old points.
  c.peak_sensitivity = 1;
  c.ipoints.Create(5, 10, kDrop);
  InitializeChannel(c, 2);
  EXPECT_EQ(c.index, 2);
  // Channel indexes start at 0, names at 1.
  EXPECT_EQ(c.log_filename.str(), "CH3.LOG");
  EXPECT_EQ(c.baseline_channel, -1);
  EXPECT_EQ(c.overlay, -1);
  EXPECT_EQ(c.run_length, 10000);
  EXPECT_EQ(c.rate_hz, 1);
  EXPECT_EQ(c.remote_start, 1);
  EXPECT_EQ(c.program_in_use, 1);
  EXPECT_EQ(c.isotemp, 45);
  EXPECT_EQ(c.postrun_update_dde, 1);
  EXPECT_DOUBLE_EQ(c.peak_sensitivity, 95.0);
  EXPECT_DOUBLE_EQ(c.display_max, 100.0);
  EXPECT_TRUE(c.ipoints.empty());
  InitializeChannel(c, 0, "alice");
  EXPECT_EQ(c.operator_name.str(), "alice");
}

TEST(ChannelTest, ConversionsUseChannelOnesRate) {
  ChannelTable channels;
  channels[0].rate_hz = 10;
  channels[1].rate_hz = 100;
  // At 10 Hz, 600 samples last 60 s, or 1000 milli-minutes; the 100 Hz of index 1 would give 100.
  EXPECT_EQ(channels.SamplesToMm(600), 1000);
}

TEST(ChannelTest, AllocateAndFree) {
  ChannelTable channels;
  HeadlessHost host;
  Channel& c = channels[1];
  c.run_length = 10000;
  // A count of 0 sizes the buffer from the run length: 10000 milli-minutes are 600 s, 600 samples
  // at 1 Hz.
  ASSERT_TRUE(channels.AllocateSampleBuffer(c, 0, host));
  EXPECT_EQ(c.capacity, 600);
  EXPECT_EQ(c.samples.size(), 600u);

  c.run_length = 0;  // a zero-length run still gets a (zero-capacity) buffer
  ASSERT_TRUE(channels.AllocateSampleBuffer(c, 0, host));
  EXPECT_EQ(c.capacity, 0);

  // An explicit count wins over the run length, which is still 0 here.
  ASSERT_TRUE(channels.AllocateSampleBuffer(c, 50, host));
  c.sample_count = 10;
  c.read_cursor = 4;
  c.ipoints.Create(3, 1, kBased);
  c.peak_results.Insert(PeakRecord{});
  FreeSampleBuffer(c);
  EXPECT_EQ(c.capacity, 0);
  EXPECT_EQ(c.sample_count, 0);
  EXPECT_EQ(c.read_cursor, 0);
  EXPECT_TRUE(c.samples.empty());
  EXPECT_TRUE(c.ipoints.empty());
  EXPECT_TRUE(c.peak_results.empty());

  // Freeing a channel without a buffer still clears its integration.
  c.ipoints.Create(3, 1, kBased);
  FreeSampleBuffer(c);
  EXPECT_TRUE(c.ipoints.empty());
  EXPECT_TRUE(host.Messages().empty());
}

TEST(ChannelTest, AllocationFailureShowsMessage) {
  ChannelTable channels;
  HeadlessHost host;
  const int64_t saved = SampleAllocationLimit();
  SetSampleAllocationLimit(100);
  EXPECT_FALSE(channels.AllocateSampleBuffer(channels[3], 101, host));
  SetSampleAllocationLimit(saved);
  EXPECT_EQ(channels[3].capacity, 0);
  EXPECT_TRUE(channels[3].samples.empty());
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"Not enough memory for channel 4"});
}

TEST(ChannelTest, RunningQueries) {
  ChannelTable channels;
  EXPECT_FALSE(channels.AnyChannelRunning());
  channels[4].group = 2;
  channels[4].running = 1;
  EXPECT_TRUE(channels.AnyChannelRunning());
  EXPECT_TRUE(channels.GroupRunning(2));
  EXPECT_FALSE(channels.GroupRunning(0));
}

TEST(PointListTest, SortedUniqueAndLinked) {
  PointList points;
  IntegrationPoint* b = points.Create(20, 7, kDrop);
  IntegrationPoint* a = points.Create(10, 5, kBased);
  IntegrationPoint* c = points.Create(30, 9, kRubberBand);
  // The value 99 and the type kBased are ignored.
  EXPECT_EQ(points.Create(20, 99, kBased), b);  // existing point returned unchanged
  EXPECT_EQ(b->value, 7);
  // A kDrop point starts without a baseline; the other two types take their own value.
  EXPECT_EQ(b->baseline, UNRESOLVED);
  EXPECT_EQ(a->baseline, 5);
  EXPECT_EQ(c->baseline, 9);
  EXPECT_EQ(points.head(), a);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->next, c);
  EXPECT_EQ(c->prev, b);
  EXPECT_EQ(points.tail(), c);
  EXPECT_EQ(points.FindAtOrBefore(25), b);
  EXPECT_EQ(points.FindAtOrBefore(9), nullptr);
  points.Remove(b);
  EXPECT_EQ(a->next, c);
  EXPECT_EQ(c->prev, a);

  // The copy needs links among its own points; links copied as they are would lead into the source
  // list.
  PointList copy = points;
  EXPECT_EQ(copy.head()->next, copy.tail());
  EXPECT_NE(copy.head(), points.head());
}

TEST(PeakListTest, InsertsAfterEqualApex) {
  PeakList peaks;
  auto make = [](int apex, double area) {
    PeakRecord p;
    p.apex = apex;
    p.area = area;
    return p;
  };
  // The area only labels the records: 1 and 3 share apex 50 and must keep their order of
  // insertion.
  peaks.Insert(make(50, 1));
  peaks.Insert(make(10, 2));
  peaks.Insert(make(50, 3));
  peaks.Insert(make(30, 4));
  std::vector<double> order;
  for (const PeakRecord& p : peaks) order.push_back(p.area);
  EXPECT_EQ(order, (std::vector<double>{2, 4, 1, 3}));
}

}  // namespace
}  // namespace corv
