/*
 * Drives the serial pumps through Command, which decides whether a text is written or the port
 * merely flushed, and closes a link that fails. Flow reopens a closed link on its next call, while
 * Start and Stop leave it closed.
 */
#include "acquisition/PumpLinks.h"

#include <algorithm>
#include <cstdio>

#include "acquisition/SerialPorts.h"
#include "platform/Host.h"

namespace corv {

namespace {

bool ValidPump(int pump) {
  return pump >= 0 && pump < kChannelCount;
}

}  // namespace

std::string FlowCommand(int32_t value) {
  // 12345 gives "FL123" and 250000 gives "FL999"; the limit of three digits also keeps the text
  // within the buffer.
  const int32_t flow = std::clamp(value / 100, 0, 999);
  char text[8];
  std::snprintf(text, sizeof text, "FL%03d", static_cast<int>(flow));
  return text;
}

bool PumpLinks::HasPort(int pump) const {
  return ValidPump(pump) && channels_[pump].pump_port >= 1;
}

bool PumpLinks::is_open(int pump) const {
  return ValidPump(pump) && links_[static_cast<size_t>(pump)].port.is_open();
}

bool PumpLinks::OpenLink(int pump) {
  SerialPort& link = links_[static_cast<size_t>(pump)].port;
  host_.Trace("<opening -");
  const SerialLine line{9600, 8, Parity::Even, 1};
  const SerialResult r = link.Open(ComPortDevice(settings_, channels_[pump].pump_port), line);
  host_.Trace(r ? " OK>" : " fail>");
  if (!r) return false;
  // Makes the "RE" below count as new, so it is written even if it was the last text before the
  // link closed.
  links_[static_cast<size_t>(pump)].last_text.clear();
  Command(pump, "RE");
  return link.is_open();
}

void PumpLinks::Open() {
  Close();
  for (int k = 0; k < kChannelCount; ++k)
    if (channels_[k].active && HasPort(k)) OpenLink(k);
}

void PumpLinks::Close() {
  for (Link& link : links_) link.port.Close();
}

void PumpLinks::Command(int pump, std::string_view text) {
  if (!is_open(pump)) return;
  Link& link = links_[static_cast<size_t>(pump)];
  SerialResult r;
  // A write sets the count to 0, the next ten equal requests raise it to 10, and the one after
  // that is written again.
  if (text == link.last_text && link.repeats < 10) {
    ++link.repeats;
    r = link.port.Flush(kWriteTimeoutMs);
  } else {
    r = link.port.Write(text, kWriteTimeoutMs);
    link.last_text = std::string(text);
    link.repeats = 0;
    if (r) r = link.port.Flush(kWriteTimeoutMs);
  }
  if (!r) {
    host_.Trace("<fail>");
    link.port.Close();
  }
}

void PumpLinks::Start(int pump) {
  if (HasPort(pump) && is_open(pump)) Command(pump, "RU");
}

void PumpLinks::Stop(int pump) {
  if (HasPort(pump) && is_open(pump)) Command(pump, "ST");
}

bool PumpLinks::Flow(int pump, int32_t value) {
  if (!HasPort(pump)) return false;
  // True even when opening fails: the channel has a pump, so the caller must not turn to the
  // analogue output.
  if (!is_open(pump) && !OpenLink(pump)) return true;
  Command(pump, FlowCommand(value));
  return true;
}

}  // namespace corv
