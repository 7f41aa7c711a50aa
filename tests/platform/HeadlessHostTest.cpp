/*
 * Pins the answers a headless host gives with no user present, the log it keeps of calls, and a
 * manually advanced clock.
 */
#include "platform/HeadlessHost.h"

#include <gtest/gtest.h>

#include "platform/Clock.h"

namespace corv {
namespace {

TEST(HeadlessHostTest, AnswersAsUnattendedAndRecordsEveryCall) {
  HeadlessHost host;
  // The host answers Yes and Ok here although the requests carry No and Cancel.
  EXPECT_EQ(host.Ask({"Save All before exiting?", "", Buttons::YesNoCancel, Answer::No}),
            Answer::Yes);
  EXPECT_EQ(host.Ask({"Go on?", "", Buttons::OkCancel, Answer::Cancel}), Answer::Ok);
  EXPECT_EQ(host.Notice("File x not found", 30), Answer::TimedOut);
  host.Warn("careful");
  host.Trace("Loading control file a.con...");
  host.RequestRedraw(2);

  ASSERT_EQ(host.calls().size(), 6u);
  EXPECT_EQ(host.calls()[2].number, 30);
  EXPECT_EQ(host.CallsOf(HostCallKind::Redraw).at(0).number, 2);
  // The trace and the redraw count among the six calls but add nothing to Messages.
  EXPECT_EQ(host.Messages(), (std::vector<std::string>{"Save All before exiting?", "Go on?",
                                                       "File x not found", "careful"}));
}

TEST(HeadlessHostTest, ScriptedAnswersComeFirst) {
  HeadlessHost host;
  host.ScriptAnswer(Answer::No);
  host.ScriptAnswer(Answer::Ok);
  // Ask and Notice draw on one queue, in scripted order; once it is empty, Notice returns TimedOut
  // again.
  EXPECT_EQ(host.Ask({"Overwrite?"}), Answer::No);
  EXPECT_EQ(host.Notice("Acquisition system is not functioning", 15), Answer::Ok);
  EXPECT_EQ(host.Notice("again", 15), Answer::TimedOut);
}

TEST(FakeClockTest, MovesOnlyWhenTold) {
  FakeClock clock(1000);
  EXPECT_EQ(clock.NowMs(), 1000);
  // The step's low 32 bits are zero, so a counter cut to 32 bits would still read 1000.
  clock.Advance(int64_t{5} << 32);  // well past any 32-bit wrap
  EXPECT_EQ(clock.NowMs(), 1000 + (int64_t{5} << 32));
}

}  // namespace
}  // namespace corv
