#pragma once
// Serial pumps: one link per channel, open on the channel's `pump_port`
// (0 = no pump), driven by short text commands ("RE" reset after opening,
// "RU" run, "ST" stop, "FL%03d" flow). Commands are written as they are,
// without a line end; the pump's replies are not read.
//
// An unchanged command is put on the line again only every eleventh time it
// is asked for (the output tick repeats the flow about every 6.6 s), so a
// pump that missed a command gets it again without the line being flooded.
// The last text and its repeat count are kept per link: with one for all
// links, the second of two pumps given the same command (both reset after
// opening, the same flow) would never receive it.
// A failed write closes the link; only the debug trace hears of it, as a
// pump must never hold up an unattended instrument.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Channel.h"
#include "platform/SerialPort.h"

namespace corv {

class Host;
class SettingsFile;

class PumpLinks {
 public:
  // A write that takes longer than this fails.
  static constexpr int kWriteTimeoutMs = 500;

  PumpLinks(const ChannelTable& channels, const SettingsFile& settings, Host& host)
      : channels_(channels), settings_(settings), host_(host) {}

  // Closes every link, then opens that of each active channel with a pump port.
  void Open();
  void Close();

  // Sends `text` on link `pump` 0..5 (see the repeat rule above).
  void Command(int pump, std::string_view text);
  // "RU" / "ST" for a pump with a port and an open link; otherwise nothing.
  void Start(int pump);
  void Stop(int pump);
  // The gradient output's flow for `pump`: false when the channel has no pump
  // port (the analogue output is used then). Opens a closed link first.
  bool Flow(int pump, int32_t value);

  bool is_open(int pump) const;

 private:
  bool OpenLink(int pump);
  bool HasPort(int pump) const;

  const ChannelTable& channels_;
  const SettingsFile& settings_;
  Host& host_;
  struct Link {
    SerialPort port;
    std::string last_text;
    int repeats = 0;
  };
  std::array<Link, kChannelCount> links_;
};

// "FL%03d" with trunc(value / 100), 0 for negative values and at most 999.
std::string FlowCommand(int32_t value);

}  // namespace corv
