#pragma once
// Relays switched straight through the driver, with the shared relay flags
// kept in channel 1's record. Stands in for the relay window and pump links
// until they are wired in: pumps and autosampler scripts go nowhere.

#include "acquisition/AcquisitionDriver.h"
#include "core/Channel.h"
#include "method/EventTable.h"

namespace corv {

class DriverRelays : public EventActions {
 public:
  DriverRelays(ChannelTable& channels, AcquisitionDriver& driver)
      : channels_(channels), driver_(driver) {}

  // `relay` 0..7; others are ignored.
  void SetRelay(int relay, bool on) override;
  void RefreshRelayWindow() override {}
  void Pump(int, bool) override {}
  void SendAutosamplerScript(const std::string&) override {}

 private:
  ChannelTable& channels_;
  AcquisitionDriver& driver_;
};

}  // namespace corv
