#include "delivery/DownloadedCommands.h"

#include "core/Channel.h"
#include "platform/Host.h"

namespace corv {

DroppedCommands DropDownloadedCommands(ChannelTable& channels, Host& host) {
  DroppedCommands dropped;
  const auto trace = [&host, &dropped](int channel, const std::string& what) {
    host.Trace("Downloaded method: channel " + std::to_string(channel + 1) + " " + what +
               " dropped");
    ++dropped.count;
  };
  for (int k = 0; k < kChannelCount; ++k) {
    Channel& c = channels[k];
    if (!c.postrun_command.str().empty()) {
      trace(k, "post-run command \"" + c.postrun_command.str() + "\"");
      c.postrun_command.clear();
      dropped.postrun[static_cast<size_t>(k)] = true;
    }
    for (auto it = c.events.begin(); it != c.events.end();) {
      if (it->kind != kEventDosCommand) {
        ++it;
        continue;
      }
      trace(k, "DOS COMMAND event \"" + it->text.str() + "\"");
      dropped.events[static_cast<size_t>(k)] = true;
      const bool was_next = c.next_event == &*it;
      it = c.events.erase(it);
      if (was_next) c.next_event = it == c.events.end() ? nullptr : &*it;
    }
    for (ComponentEntry& row : c.components) {
      if (!row.alarm_command && row.alarm_command_text.str().empty()) continue;
      if (row.alarm_command) trace(k, "alarm command \"" + row.alarm_command_text.str() + "\"");
      dropped.alarms[static_cast<size_t>(k)] = true;
      row.alarm_command = 0;
      row.alarm_command_text.clear();
    }
  }
  return dropped;
}

}  // namespace corv
