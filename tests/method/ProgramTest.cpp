/*
 * Checks the arithmetic of temperature programs: ramp times, the setpoint at a given moment, the
 * total time and the insertion of segments. Values and rates are in hundredths and times in
 * thousandths of a minute, so results can be compared as exact integers. Setpoint walks the
 * segments in list order, which makes the positions given to InsertSegment matter, and it uses
 * isotemp when the program is empty or switched off.
 */
#include "method/Program.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/Channel.h"

namespace corv {
namespace {

Channel WithProgram(const std::vector<ProgramSegment>& segments) {
  Channel c;
  InitializeChannel(c, 0);
  // Appends in the order given, and each insertion also marks the program as in use.
  for (const ProgramSegment& s : segments) EXPECT_TRUE(InsertSegment(c, s));
  return c;
}

TEST(RampTimeTest, Cases) {
  struct Case {
    int32_t start, end;
    double rate;
    int32_t expected;
  };
  // The time is (end - start) × 1000 / rate: 5000 × 1000 / 1000 = 5000, and 100 × 1000 / 3 is cut
  // to 33333. The sign is kept, so falling with a positive rate gives a negative time. A rate that
  // is not a number gives 0.
  const std::vector<Case> cases = {
      {5000, 10000, 1000, 5000},  // 50 -> 100 at 10/min: 5 minutes
      {5000, 10000, 0, 0},        // no rate: no ramp
      {0, 100, 3, 33333},         // truncated
      {10000, 5000, 1000, -5000},
      {0, 2000000000, 1e-3, std::numeric_limits<int32_t>::max()},  // held at the limit
      {0, 100, std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RampTime(c.start, c.end, c.rate), c.expected) << c.start << " " << c.end;
  }
}

TEST(SetpointTest, OneSegmentHoldRampAndEnd) {
  // 50.00 deg for 2 min, then 10.00 deg/min to 100.00.
  const Channel c = WithProgram({MakeSegment(5000, 2000, 1000, 10000)});
  // 4500 is 2500 into the ramp, so 5000 + 2500 = 7500. At 6999 the ramp is one step short of its
  // end, at 9999. Times before the start give the first value and times after the end give the
  // last.
  const std::vector<std::pair<int64_t, int32_t>> cases = {
      {0, 5000},    {1999, 5000},  {2000, 5000},    {4500, 7500},
      {6999, 9999}, {7000, 10000}, {100000, 10000}, {-50, 5000}};
  for (const auto& [t, expected] : cases) EXPECT_EQ(Setpoint(c, t), expected) << t;
  EXPECT_EQ(ProgramTotalTime(c), 7000);
  EXPECT_DOUBLE_EQ(ProgramValueAt(c, 4500), 75.0);
}

TEST(SetpointTest, SegmentsFollowEachOtherAndStepToTheirOwnStart) {
  const Channel c = WithProgram({MakeSegment(4000, 1000, 2000, 6000),  // ends at 2000
                                 MakeSegment(8000, 500, 0, 9000)});    // steps up, jumps
  // The first segment holds to 1000 and ramps for 2000 × 1000 / 2000 = 1000, so at exactly 2000
  // the second takes over with its own start. Having no rate, that one holds 8000 until 2500 and
  // then jumps to 9000.
  const std::vector<std::pair<int64_t, int32_t>> cases = {{999, 4000},  {1500, 5000}, {2000, 8000},
                                                          {2499, 8000}, {2500, 9000}, {9999, 9000}};
  for (const auto& [t, expected] : cases) EXPECT_EQ(Setpoint(c, t), expected) << t;
}

TEST(SetpointTest, WithoutAProgramTheChannelRestsAtIsotemp) {
  Channel c;
  InitializeChannel(c, 0);
  c.isotemp = 4500;
  EXPECT_EQ(Setpoint(c, 0), 4500);  // in use, but empty
  InsertSegment(c, MakeSegment(5000, 10, 0, 5000));
  c.program_in_use = 0;
  EXPECT_EQ(Setpoint(c, 0), 4500);  // loaded but not in use
}

TEST(InsertSegmentTest, PositionsAndInUseFlag) {
  Channel c;
  InitializeChannel(c, 0);
  c.program_in_use = 0;
  InsertSegment(c, MakeSegment(1, 0, 0, 1));
  // The list grows as 1, then 1 3, then 1 2 3, then 0 1 2 3: a position names the place the new
  // segment takes, and later ones move up.
  InsertSegment(c, MakeSegment(3, 0, 0, 3), 5);  // past the end: appended
  InsertSegment(c, MakeSegment(2, 0, 0, 2), 1);
  InsertSegment(c, MakeSegment(0, 0, 0, 0), 0);
  std::vector<int32_t> starts;
  for (const ProgramSegment& s : c.program) starts.push_back(s.start_value);
  EXPECT_EQ(starts, (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(c.program_in_use, 1);
  ClearProgram(c);
  EXPECT_TRUE(c.program.empty());
}

}  // namespace
}  // namespace corv
