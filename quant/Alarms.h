#pragma once
// Component alarms: limits on a component's amount, area and the signal in
// its window. A breach acts once (relay, printed warning, flash with a
// self-closing notice, command) and stays silent until a later check finds
// the component back within its limits, which opens the relay again.

#include <cstdint>
#include <functional>
#include <string>

#include "core/Channel.h"

namespace corv {

class Clock;
class Host;

// The red background that alternates with the normal one every half second
// while an alarm notice is shown. Every Start is matched by a Stop.
class AlarmFlash {
 public:
  void Start(int64_t now_ms);
  // True when red was showing (the window needs drawing again).
  bool Stop();
  // True when the phase changed since the last step.
  bool Step(int64_t now_ms);
  bool on() const { return on_; }
  bool red() const { return red_; }

 private:
  bool on_ = false;
  bool red_ = false;
  int holders_ = 0;  // notices open that started the flash
  int64_t origin_ms_ = 0;
};

struct AlarmHooks {
  // Switches relay 0..7 (A..H) of channel 1's set and refreshes the relay window.
  std::function<void(int relay, bool on)> set_relay;
  // Prints the message on a page headed "Alarm message".
  std::function<void(const std::string& message)> print_message;
};

struct AlarmContext {
  ChannelTable& channels;
  Host& host;
  const Clock& clock;
  AlarmFlash& flash;
  AlarmHooks hooks;
};

// Checks channel `channel`'s components (only those with check_during_run
// unless `all`); 1 when a breach was found in this check.
int CheckAlarms(AlarmContext& ctx, int channel, bool all);

// Clears alarm_active of every component (a new run); relays stay as they are.
void ResetAlarms(Channel& channel);

// The flash phase for the periodic tick: redraws the window when it changed.
void AlarmFlashStep(AlarmContext& ctx);

}  // namespace corv
