#include "acquisition/DriverRelays.h"

namespace corv {

void DriverRelays::SetRelay(int relay, bool on) {
  if (relay < 0 || relay >= kRelayCount) return;
  channels_[0].relays[static_cast<size_t>(relay)] = on ? 1 : 0;
  driver_.SwitchRelay(relay, on);
}

}  // namespace corv
