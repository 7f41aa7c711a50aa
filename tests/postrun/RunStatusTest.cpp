// The run status of a group stopped with post-run stays "1" until post-run
// processing has saved its runs, also when the stop came while another
// channel's post-run was in progress.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "postrun/Postrun.h"
#include "tests/acquisition/SimulatorFixture.h"

namespace corv::test {
namespace {

// Channel 1 in group 0 and channel 2 in group 1, each saving its run.
class RunStatusTest : public SimulatorFixture {
 protected:
  RunStatusTest()
      : chromatograms{channels, host, ChromatogramOptions{}, ChromatogramHooks{}},
        results{channels, method, host, MeasureContext{}},
        postrun(channels, method, host, chromatograms, results) {
    postrun.last_files_path = dir.File("LASTFILE.KVO");
    method.overall.data_file_path = dir.path();
    InstallPostrunHooks(ctx, postrun);
    WriteSimulatorSettings(Flat(0, 1000) + Flat(1, 2000));
    SetUpChannels({0, 1}, 10, 100);  // runs of 6 s
    channels[1].group = 1;
    for (int k : {0, 1}) {
      Channel& c = channels[k];
      c.data_file = "RUN" + std::to_string(k + 1) + ".CHR";
      c.postrun_save_data = 1;
      c.postrun_print = 1;  // the report comes after the save
    }
  }

  int RunStatus(int group) const {
    return settings.ReadInt("RunStatus", "Group" + std::to_string(group), -1);
  }
  bool Saved(int k) const {
    return std::filesystem::exists(dir.File("RUN" + std::to_string(k + 1) + ".CHR"));
  }

  ControlFile method;
  ChromatogramContext chromatograms;
  ResultsContext results;
  PostrunContext postrun;
};

TEST_F(RunStatusTest, StaysOneUntilTheRunIsSaved) {
  int status_at_report = -1;
  bool saved_at_report = false;
  postrun.hooks.print_report = [&](int) {
    status_at_report = RunStatus(0);
    saved_at_report = Saved(0);
  };
  channels[1].active = 0;
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  RunFor(6250);  // the run ends and goes through post-run within the tick
  ASSERT_FALSE(channels[0].running);
  EXPECT_TRUE(saved_at_report);
  EXPECT_EQ(status_at_report, 1);
  EXPECT_EQ(RunStatus(0), 0);
}

TEST_F(RunStatusTest, StopDuringAnotherPostrunWaitsForItsOwnSave) {
  int status_after_nested_stop = -1;
  bool saved_after_nested_stop = true;
  // While channel 2's post-run is in progress, group 0 is stopped (as a tick
  // in a notice's message loop would when its run ends): channel 1's
  // post-run is queued behind the one in progress.
  postrun.hooks.print_report = [&](int k) {
    if (k != 1 || !channels[0].running) return;
    StopGroup(ctx, 0, true);
    status_after_nested_stop = RunStatus(0);
    saved_after_nested_stop = Saved(0);
  };
  Initialize();
  ASSERT_TRUE(StartGroup(ctx, 0, true));
  ASSERT_TRUE(StartGroup(ctx, 1, true));
  RunFor(1000);
  StopGroup(ctx, 1, true);
  EXPECT_FALSE(saved_after_nested_stop);
  EXPECT_EQ(status_after_nested_stop, 1);
  EXPECT_TRUE(Saved(0));
  EXPECT_TRUE(Saved(1));
  EXPECT_EQ(RunStatus(0), 0);
  EXPECT_EQ(RunStatus(1), 0);
}

}  // namespace
}  // namespace corv::test
