#include "automation/RemoteControl.h"

#include <algorithm>
#include <string>

#include "acquisition/AcquisitionEngine.h"
#include "acquisition/RunControl.h"
#include "platform/Host.h"

namespace corv {

bool RemoteControl::LoadControlFile(const std::string& path) {
  // A load sets the method of all six channels and restarts the driver, so
  // it would change a run under way in any group (its next file name, its
  // rate, its channels).
  for (int g = 0; g < kGroupCount; ++g) {
    if (ctx_.channels.GroupRunning(g)) {
      ctx_.host.Trace("Remote load of a control file refused: timebase " + std::to_string(g + 1) +
                      " is running");
      return false;
    }
  }
  if (records_in_use && records_in_use()) {
    ctx_.host.Trace("Remote load of a control file refused: a dialog is open");
    return false;
  }
  return load_ && load_(path);
}

int RemoteControl::IsDataAvailable(int channel) const {
  const int k = ChannelIndex(channel);
  if (k < 0) return 0;
  const Channel& c = ctx_.channels[k];
  // A position beyond the stored samples (a buffer replaced behind it)
  // counts as nothing new.
  return std::max(0, c.sample_count - c.read_cursor);
}

Sample RemoteControl::ReadData(int channel) {
  if (IsDataAvailable(channel) == 0) return 0;
  Channel& c = ctx_.channels[ChannelIndex(channel)];
  if (c.read_cursor < 0 || static_cast<size_t>(c.read_cursor) >= c.samples.size()) return 0;
  return c.samples[static_cast<size_t>(c.read_cursor++)];
}

int RemoteControl::Running(int channel) const {
  const int k = ChannelIndex(channel);
  return k < 0 ? 0 : ctx_.channels[k].running;
}

void RemoteControl::SetRunning(int channel, bool on) {
  const int k = ChannelIndex(channel);
  if (k < 0) return;
  const int group = ctx_.channels[k].group == 0 ? 0 : 1;
  if (on) {
    if (group == 0 && QueueActive(ctx_)) return;
    StartGroup(ctx_, group, true);
  } else {
    StopGroup(ctx_, group, true);
  }
  ctx_.host.RequestRedraw(-1);
}

}  // namespace corv
