/*
 * Makes manual edits reversible by exchanging whole point lists between a channel and its two
 * stacks. SaveForUndo has to run before an edit, because the list it copies is what undo brings
 * back. Undo and redo share one exchange and differ only in which stack gives and which receives;
 * peak records are not stacked but rebuilt from the restored list. Operations that discard manual
 * edits first go through a yes-or-no callback.
 */
#include "integration/ManualHistory.h"

#include <utility>

#include "core/Messages.h"
#include "integration/ManualIntegration.h"
#include "integration/PeakResults.h"
#include "integration/Reintegrate.h"
#include "platform/Host.h"

namespace corv {

namespace {

// Newest first; the oldest copy falls off a full stack.
void Push(std::vector<PointList>& stack, PointList list) {
  stack.insert(stack.begin(), std::move(list));
  // The newest copy sits at the front, so trimming an eleventh entry from the back removes the
  // oldest.
  if (stack.size() > kManualHistoryDepth) stack.resize(kManualHistoryDepth);
}

// Takes back the newest copy of `from`, keeping the current list on `to`.
bool Exchange(ChannelTable& table, int channel, std::vector<PointList>& (*from)(Channel&),
              std::vector<PointList>& (*to)(Channel&), const IntegrationContext& context) {
  if (channel < 0 || channel >= kChannelCount) return false;
  Channel& c = table[channel];
  std::vector<PointList>& source = from(c);
  if (c.running != 0 || source.empty()) return false;
  // Moves keep every point where it is, so nothing but the list changes hands.
  PointList restored = std::move(source.front());
  source.erase(source.begin());
  Push(to(c), std::move(c.ipoints));
  c.ipoints = std::move(restored);
  // The channel's pointers to its last points live outside the list and would still refer to the
  // one just stacked, so they are renewed before the records are built.
  RelinkPointEnds(c);
  BuildPeakResults(table, channel, context);
  if (context.host != nullptr) context.host->RequestRedraw(channel);
  return true;
}

std::vector<PointList>& UndoStack(Channel& c) {
  return c.undo_points;
}
std::vector<PointList>& RedoStack(Channel& c) {
  return c.redo_points;
}

}  // namespace

void SaveForUndo(Channel& channel) {
  Push(channel.undo_points, channel.ipoints);
}

bool UndoManualEdit(ChannelTable& table, int channel, const IntegrationContext& context) {
  return Exchange(table, channel, UndoStack, RedoStack, context);
}

bool RedoManualEdit(ChannelTable& table, int channel, const IntegrationContext& context) {
  return Exchange(table, channel, RedoStack, UndoStack, context);
}

bool ConfirmOverwriteManual(const Channel& channel, const ManualOverwriteAsk& ask) {
  if (!HasManualPoints(channel) || !ask) return true;
  return ask(channel.index);
}

void UndoAllManual(ChannelTable& table, const IntegrationContext& context,
                   const ManualOverwriteAsk& ask) {
  for (int k = 0; k < kChannelCount; ++k) {
    // The answer counts for one channel: a refusal keeps that channel's edits and the loop goes
    // on.
    if (ConfirmOverwriteManual(table[k], ask)) Reintegrate(table, k, context);
  }
  if (context.host != nullptr) context.host->RequestRedraw(-1);
}

ManualOverwriteAsk AskOverwriteManual(Host& host) {
  // The host is captured by reference, so it must outlive the returned function.
  return [&host](int) {
    Question q;
    q.text = Message(msg::kOverwriteManual);
    q.title = Message(msg::kProgramName);
    q.buttons = Buttons::YesNo;
    q.default_answer = Answer::Yes;
    q.warning_sound = true;
    return host.Ask(q) == Answer::Yes;
  };
}

}  // namespace corv
