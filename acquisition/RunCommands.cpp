/*
 * Looks a command number up in two tables, one for running and stopping groups and one for
 * clearing them, with two commands handled on their own. RunCommand returns true when the number
 * is known, not when the action succeeded: a refused start or clear, or a failed
 * re-initialisation, still counts as handled.
 */
#include "acquisition/RunCommands.h"

#include "acquisition/AcquisitionEngine.h"
#include "acquisition/RunControl.h"
#include "platform/Host.h"

namespace corv {

namespace {

enum class Action { Run, Stop, StopWithPostrun };

struct GroupCommand {
  int command;
  int group;
  Action action;
};

constexpr GroupCommand kGroupCommands[] = {
    {command::kRunGroup0, 0, Action::Run},
    {command::kStopGroup0, 0, Action::Stop},
    {command::kStopPostrunGroup0, 0, Action::StopWithPostrun},
    {command::kRunGroup1, 1, Action::Run},
    {command::kStopGroup1, 1, Action::Stop},
    {command::kStopPostrunGroup1, 1, Action::StopWithPostrun},
    {command::kRunGroup2, 2, Action::Run},
    {command::kStopGroup2, 2, Action::Stop},
    {command::kStopPostrunGroup2, 2, Action::StopWithPostrun},
    {command::kRunGroup3, 3, Action::Run},
    {command::kStopGroup3, 3, Action::Stop},
    {command::kStopPostrunGroup3, 3, Action::StopWithPostrun},
};

// Indexed by group: a command's position is the group it clears.
constexpr int kClearCommands[kGroupCount] = {command::kNew, command::kAltNew, command::kClearGroup2,
                                             command::kClearGroup3};

void StopAndReintegrate(AcquisitionContext& ctx, int group) {
  StopGroup(ctx, group, false);
  // Takes in the group's channels that were not running as well, and comes after the stop so that
  // the runs have ended.
  for (int k = 0; k < kChannelCount; ++k)
    if (ctx.channels[k].group == group) ReintegrateChannel(ctx, k);
  ctx.host.RequestRedraw(-1);
}

void Carry(AcquisitionContext& ctx, const GroupCommand& c) {
  switch (c.action) {
    case Action::Run:
      // Only group 0 is held back by the queue; the other groups can be started by hand meanwhile.
      if (c.group == 0 && QueueActive(ctx)) return;
      // Passing true marks a user start: with no queue active, StartGroup sets the group's cycle
      // count to 0 and reloads its post-run repeats where an automatic start would count another
      // cycle.
      StartGroup(ctx, c.group, true);
      return;
    case Action::Stop:
      StopAndReintegrate(ctx, c.group);
      return;
    case Action::StopWithPostrun:
      StopGroup(ctx, c.group, true);
      ctx.host.RequestRedraw(-1);
      return;
  }
}

}  // namespace

bool RunCommand(AcquisitionContext& ctx, int command) {
  if (command == command::kPostrunAllChannels) {
    CallHook(ctx.hooks.run_postrun_all_channels);
    return true;
  }
  for (const GroupCommand& c : kGroupCommands) {
    if (c.command != command) continue;
    Carry(ctx, c);
    return true;
  }
  for (int group = 0; group < kGroupCount; ++group) {
    if (kClearCommands[group] != command) continue;
    ClearGroup(ctx, group);
    return true;
  }
  if (command == command::kReinitialize) {
    Reinitialize(ctx);
    return true;
  }
  return false;
}

}  // namespace corv
