/*
 * Exercises the ordered component table of a channel: inserting rows singly or in bulk, clearing
 * them, and generating evenly spaced rows. Order is fixed at insertion by window start, and since
 * rows are not sorted again later, the tests compare row numbers in list order. Peak records hold
 * plain pointers into these lists, so clearing a table must also reset the peaks that refer to it.
 * The generator tests work in whole samples and convert back to milli-minutes.
 */
#include "quant/ComponentTable.h"

#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "tests/quant/QuantFixture.h"

namespace corv {
namespace {

using test::QuantFixture;

std::vector<int> Numbers(const Channel& c) {
  std::vector<int> out;
  for (const ComponentEntry& r : c.components) out.push_back(r.number);
  return out;
}

TEST(ComponentEntryTest, NewRowDefaults) {
  const ComponentEntry row;
  EXPECT_EQ(row.multiplier, 1.0);
  EXPECT_EQ(row.peak_rule, kLargestPeak);
  EXPECT_EQ(row.check_during_run, 1);
  // A weight of 1 makes a level count once in a fit, so a new row needs no weights set.
  for (uint32_t w : row.calibration.level_weight) EXPECT_EQ(w, 1u);
  EXPECT_EQ(row.number, 0);
  EXPECT_TRUE(row.name.empty());
  EXPECT_EQ(row.istd_amount, 0);
}

TEST(ComponentTableTest, InsertedByStartAfterEqualStarts) {
  QuantFixture f;
  f.AddRow(1, 300, 400);
  f.AddRow(2, 100, 200);
  f.AddRow(3, 300, 350);
  f.AddRow(4, 100, 900);
  f.AddRow(5, 50, 60, kLargestPeak, 2);
  EXPECT_EQ(Numbers(f.ch()), (std::vector<int>{2, 4, 1, 3}));
  // Row 5 went to channel 2, so it is missing from the list above and carries its own channel's
  // number.
  EXPECT_EQ(f.ch(2).components.front().channel, 2);
  // A changed window does not move the row, and a new row goes before the
  // first row whose start is greater than its own.
  f.ch().components.front().window_start = 1000;
  // The scan stops at the first row, whose start is now 1000 > 200, so row 6 lands at the front
  // although row 4 behind it starts at 100.
  f.AddRow(6, 200, 250);
  EXPECT_EQ(Numbers(f.ch()), (std::vector<int>{6, 2, 4, 1, 3}));
}

// Many rows at once land exactly where one-by-one insertion puts them: on
// an empty table, on one in order, and on one whose order has drifted.
TEST(ComponentTableTest, InsertingManyRowsGivesTheOrderOfInsertingEachOne) {
  std::vector<ComponentEntry> rows;
  uint32_t seed = 777;
  for (int i = 0; i < 400; ++i) {
    seed = seed * 1103515245 + 12345;
    ComponentEntry row;
    row.number = i;
    // Starts are 0, 10, ... 290, so 400 rows give many ties, and the order among equal starts is
    // tested too.
    row.window_start = static_cast<double>((seed >> 16) % 30) * 10;
    rows.push_back(row);
  }
  const std::vector<std::vector<double>> tables = {{}, {50, 50, 120}, {200, 10, 90}};
  for (const std::vector<double>& starts : tables) {
    Channel one_by_one, at_once;
    InitializeChannel(one_by_one, 2);
    InitializeChannel(at_once, 2);
    // Numbers from 1000 keep the rows already present distinct from the inserted 0..399.
    int number = 1000;
    for (double start : starts) {
      ComponentEntry row;
      row.number = number++;
      row.window_start = start;
      one_by_one.components.push_back(row);
      at_once.components.push_back(row);
    }
    for (const ComponentEntry& row : rows) InsertComponent(one_by_one, row);
    InsertComponents(at_once, std::list<ComponentEntry>(rows.begin(), rows.end()));
    EXPECT_EQ(Numbers(at_once), Numbers(one_by_one));
    // Rows placed directly in the list get no channel here; the last row is an inserted one and
    // must have been given channel 2.
    EXPECT_EQ(at_once.components.back().channel, 2);
  }
}

TEST(ComponentTableTest, ClearingLeavesNoPeakPointingAtFreedRows) {
  QuantFixture f;
  ComponentEntry& own = f.AddRow(1, 0, 100);
  ComponentEntry& elsewhere = f.AddRow(2, 0, 100, kLargestPeak, 3);
  PeakRecord& peak = f.AddPeak(3, 1, &own);
  PeakRecord& copy = f.AddPeak(4, 1, &elsewhere);
  // A merged copy keeps pointing at a row of its source channel 3, which clearing this channel
  // does not free.
  copy.merged = 1;
  copy.source_channel = 3;
  ClearComponents(f.ch());
  EXPECT_TRUE(f.ch().components.empty());
  EXPECT_EQ(peak.component, nullptr);
  EXPECT_EQ(copy.component, &elsewhere);
}

TEST(ComponentTableTest, AddAtPosition) {
  QuantFixture f;
  // The window reaches 250 milli-minutes to either side of the position.
  const ComponentEntry& row = AddComponentAt(f.ch(), 1000);
  EXPECT_EQ(row.window_start, 750);
  EXPECT_EQ(row.window_end, 1250);
  EXPECT_EQ(row.peak_rule, kLargestPeak);
}

TEST(AddManyComponentsTest, DefaultsAtOneHertz) {
  // At 1 Hz a sample is 16.67 milli-minutes: 30 samples are 500, 60 are 1000.
  const AddManyRequest d = DefaultAddManyRequest(2345, 7, 1);
  EXPECT_EQ(d.count, 10);
  EXPECT_EQ(d.first_number, 7);
  EXPECT_EQ(d.first_start_mm, 2000);
  EXPECT_EQ(d.first_end_mm, 2500);
  EXPECT_EQ(d.period_mm, 1000);
}

TEST(AddManyComponentsTest, RowsInSampleSteps) {
  QuantFixture f;
  AddManyRequest request;
  request.count = 3;
  request.first_number = 4;
  request.first_start_mm = 1000;  // at 10 Hz: sample 600
  request.first_end_mm = 1050;    // sample 630
  request.period_mm = 115;        // 69 samples: 1150 milli-minutes, truncated per row
  // Starts as true so that the check below proves the call resets it.
  bool out_of_memory = true;
  const int next = AddManyComponents(f.ch(), request, 10, out_of_memory);
  EXPECT_FALSE(out_of_memory);
  // The number after the last row: 4 + 3.
  EXPECT_EQ(next, 7);
  struct Expected {
    int number;
    double start, end;
  };
  // Sample 669 is 1115 mm, 699 is 1165; 738 is 1230, 768 is 1280.
  const std::vector<Expected> expected = {{4, 1000, 1050}, {5, 1115, 1165}, {6, 1230, 1280}};
  ASSERT_EQ(f.ch().components.size(), expected.size());
  auto it = f.ch().components.begin();
  for (const Expected& e : expected) {
    EXPECT_EQ(it->number, e.number);
    EXPECT_EQ(it->window_start, e.start);
    EXPECT_EQ(it->window_end, e.end);
    EXPECT_EQ(it->multiplier, 1.0);
    ++it;
  }
}

TEST(AddManyComponentsTest, CountIsBounded) {
  QuantFixture f;
  AddManyRequest request;
  request.count = 2000000000;
  request.period_mm = 1e300;
  // Only 647 below the largest int, so numbering must stop at 2147483647 instead of overflowing;
  // the returned next number stops there too.
  request.first_number = 2147483000;
  bool out_of_memory = false;
  const int next = AddManyComponents(f.ch(), request, 100, out_of_memory);
  EXPECT_EQ(f.ch().components.size(), static_cast<size_t>(kAddManyLimit));
  EXPECT_EQ(next, 2147483647);
  EXPECT_EQ(f.ch().components.back().number, 2147483647);
}

}  // namespace
}  // namespace corv
