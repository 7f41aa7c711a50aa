// The simulator library as a driver: its signal, its remote-start schedule
// and its log.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "acquisition/AcquisitionEngine.h"
#include "tests/acquisition/SimulatorFixture.h"

namespace corv::test {
namespace {

using ::testing::HasSubstr;
using SimulatorDriverTest = SimulatorFixture;

TEST_F(SimulatorDriverTest, PeaksAppearAtTheirRetentionTimesFromTheRunStart) {
  WriteSimulatorSettings(
      "[Channel2]\nBaseline=1000\nDrift=0\nNoise=0\nPeaks=0.1:50000:0.01, 0.3:20000:0.01:3\n");
  SetUpChannels({1}, 10, 500);  // 30 s
  Initialize();
  RunFor(10000);  // the time axis starts with the run, not with the driver
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  RunFor(30250);
  const std::vector<Sample> data = Stored(1);
  ASSERT_EQ(data.size(), 300u);
  EXPECT_EQ(data.front(), 1000);
  const auto apex = std::max_element(data.begin(), data.begin() + 120) - data.begin();
  EXPECT_EQ(apex, 60);  // 0.1 minutes at 10 Hz
  EXPECT_EQ(data[60], 51000);
  // The tailed peak falls more slowly than it rises.
  EXPECT_EQ(data[180], 21000);
  EXPECT_GT(data[190] - 1000, 3 * (data[170] - 1000));
}

TEST_F(SimulatorDriverTest, RunKeepsItsRetentionTimesWhenTheDriverIsInitialisedAgain) {
  struct Case {
    const char* name;
    bool read_failure;  // else a settings change re-initialises it
  };
  for (const Case& c :
       {Case{"after a read failure", true}, Case{"after a settings change", false}}) {
    SCOPED_TRACE(c.name);
    channels.Reset();
    WriteSimulatorSettings("[Channel1]\nBaseline=1000\nDrift=0\nNoise=0\nPeaks=0.5:50000:0.01\n");
    SetUpChannels({0}, 10, 1000);  // one minute
    Initialize();
    ASSERT_TRUE(StartGroup(ctx, 0, true));
    RunFor(5000);
    if (c.read_failure) {
      WriteFileBytes(FailPath(), "");
      RunFor(250);
      ASSERT_FALSE(channels[0].acquiring);
      std::filesystem::remove(FailPath());
      RunFor(15000);  // the retry after the notice's countdown
      ASSERT_TRUE(channels[0].acquiring);
    } else {
      ASSERT_TRUE(ReinitializeAfterSettings(ctx));
    }
    ASSERT_TRUE(channels[0].running);
    RunFor(60000 - channels.SamplesToMm(channels[0].sample_count) * 60);
    const std::vector<Sample> data = Stored(0);
    ASSERT_EQ(data.size(), 600u);
    // At 0.5 min. The catch-up after an outage pads up to the run clock,
    // whose 1/18.2 s ticks can leave it a sample or two short.
    EXPECT_NEAR(std::max_element(data.begin(), data.end()) - data.begin(), 300, 3);
    StopGroup(ctx, 0, false);
  }
}

TEST(SimulatorLibraryTest, StaysLoadedOnceOpened) {
  // The program forgets the library when a setting changes and opens it
  // again; a run in progress must find the simulator's state still there.
  void* handle = dlopen(CORV_SIMULATOR_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  dlclose(handle);
  void* again = dlopen(CORV_SIMULATOR_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  EXPECT_NE(again, nullptr);
  if (again != nullptr) dlclose(again);
}

TEST_F(SimulatorDriverTest, ScheduledRemoteStartsStartRuns) {
  WriteSimulatorSettings("[Simulator]\nRemoteStartEvery=5\n");
  SetUpChannels({0}, 10, 50);  // 3 s runs
  Initialize();
  RunFor(4750);
  EXPECT_FALSE(channels[0].running);
  RunFor(250);
  EXPECT_TRUE(channels[0].running);
  RunFor(3500);
  EXPECT_FALSE(channels[0].running);
  RunFor(1500);
  EXPECT_TRUE(channels[0].running);
}

TEST_F(SimulatorDriverTest, LogsRelaysOutputsAndRunStatus) {
  SetUpChannels({0}, 10, 1000);
  Initialize();
  driver.SwitchRelay(3, true);
  driver.SendTemp(4500, 1);
  driver.ClearRelays();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  EXPECT_THAT(Log(), HasSubstr("init port=0 rate=10 on=100000\nswitch_relay 3 1\nsend_temp 4500 "
                               "1\nclear_relays\nset_run_status 1 0\n"));
}

TEST_F(SimulatorDriverTest, DefaultSignalHasNoiseAndPeaksOnEveryChannel) {
  SetUpChannels({0, 1, 2, 3, 4, 5}, 10, 1000);  // one minute
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  RunFor(60250);
  for (int k = 0; k < kChannelCount; ++k) {
    const std::vector<Sample> data = Stored(k);
    ASSERT_EQ(data.size(), 600u) << k;
    const auto [lo, hi] = std::minmax_element(data.begin(), data.begin() + 100);
    EXPECT_GT(*hi - *lo, 5) << "noise on channel " << k + 1;
    EXPECT_GT(*std::max_element(data.begin(), data.end()) - data.front(), 10000)
        << "a peak on channel " << k + 1;
  }
}

}  // namespace
}  // namespace corv::test
