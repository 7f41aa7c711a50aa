#pragma once
// Undo and redo of manual integration edits, undoing all of them, and the
// question every operation asks before it would throw manual edits away.

#include <cstddef>
#include <functional>

#include "core/Channel.h"
#include "integration/IntegrationContext.h"

namespace corv {

class Host;

// Copies of the point list each stack keeps; a push onto a full stack drops
// the oldest.
inline constexpr size_t kManualHistoryDepth = 10;

// Pushes a copy of the channel's point list onto its undo stack (newest
// first). The redo stack is left as it is: a new edit after an undo can
// still be redone over.
void SaveForUndo(Channel& channel);

// Puts the current list on the redo stack and takes back the newest undo
// copy, then rebuilds the peak records. False (nothing changes) while the
// channel runs or when there is nothing to undo.
bool UndoManualEdit(ChannelTable& table, int channel, const IntegrationContext& context);

// The same with the two stacks exchanged.
bool RedoManualEdit(ChannelTable& table, int channel, const IntegrationContext& context);

// Asks whether channel `channel` (0..5) may lose its manual edits.
using ManualOverwriteAsk = std::function<bool(int channel)>;

// True when the operation may go on: the channel has no manual point, or
// `ask` agrees (an unset `ask` agrees).
bool ConfirmOverwriteManual(const Channel& channel, const ManualOverwriteAsk& ask);

// Re-integrates each of the six channels whose manual edits may go (asking
// only for channels that have some), then redraws them all.
void UndoAllManual(ChannelTable& table, const IntegrationContext& context,
                   const ManualOverwriteAsk& ask);

// The question box: "This operation will overwrite your manual integration
// - continue anyway?" (yes/no, warning, titled "Corvantile"), answered yes
// without a box when the host is unattended.
ManualOverwriteAsk AskOverwriteManual(Host& host);

}  // namespace corv
