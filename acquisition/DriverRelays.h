#pragma once
// The eight relays A..H, switched through the driver, with their flags kept
// in channel 1's record: the relay window, every channel's events and the
// datalogger's autoranging all act on this one set. Pump events go to the
// serial pump links; the relay window is told of every change.

#include <functional>

#include "acquisition/AcquisitionDriver.h"
#include "core/Channel.h"
#include "method/EventTable.h"

namespace corv {

class PumpLinks;

class DriverRelays : public EventActions {
 public:
  DriverRelays(ChannelTable& channels, AcquisitionDriver& driver)
      : channels_(channels), driver_(driver) {}

  // `relay` 0..7; others are ignored.
  void SetRelay(int relay, bool on) override;
  void ToggleRelay(int relay);
  // The driver's clear_relays and the channel's eight flags.
  void ClearRelays(int channel);
  bool relay_on(int relay) const;

  void RefreshRelayWindow() override;
  // `pump` 1..6 as events number them; others do nothing.
  void Pump(int pump, bool start) override;
  // AUTOSAMPLER CONTROL events go to the autosampler link, once one is set.
  void SendAutosamplerScript(const std::string& script) override {
    if (autosampler_script) autosampler_script(script);
  }

  void set_pumps(PumpLinks* pumps) { pumps_ = pumps; }
  // The relay window, while one is open.
  std::function<void()> refresh_window;
  std::function<void(const std::string& script)> autosampler_script;

 private:
  ChannelTable& channels_;
  AcquisitionDriver& driver_;
  PumpLinks* pumps_ = nullptr;
};

}  // namespace corv
