/*
 * Passes relay and pump events on to the driver and the pump links; relay_on and ToggleRelay go by
 * the flags in channels_[0] and do not ask the driver.
 */
#include "acquisition/DriverRelays.h"

#include "acquisition/PumpLinks.h"

namespace corv {

namespace {
bool ValidRelay(int relay) {
  return relay >= 0 && relay < kRelayCount;
}
}  // namespace

void DriverRelays::SetRelay(int relay, bool on) {
  if (!ValidRelay(relay)) return;
  channels_[0].relays[static_cast<size_t>(relay)] = on ? 1 : 0;
  driver_.SwitchRelay(relay, on);
}

void DriverRelays::ToggleRelay(int relay) {
  if (!ValidRelay(relay)) return;
  SetRelay(relay, !relay_on(relay));
}

bool DriverRelays::relay_on(int relay) const {
  return ValidRelay(relay) && channels_[0].relays[static_cast<size_t>(relay)] != 0;
}

void DriverRelays::ClearRelays(int channel) {
  driver_.ClearRelays();
  if (channel >= 0 && channel < kChannelCount) channels_[channel].relays.fill(0);
}

void DriverRelays::RefreshRelayWindow() {
  if (refresh_window) refresh_window();
}

void DriverRelays::Pump(int pump, bool start) {
  // Events number pumps from 1 and PumpLinks from 0, so pump 6 of an event is link 5. Without
  // attached links the event is dropped.
  if (pumps_ == nullptr || pump < 1 || pump > kChannelCount) return;
  if (start) {
    pumps_->Start(pump - 1);
  } else {
    pumps_->Stop(pump - 1);
  }
}

}  // namespace corv
