#include "automation/AutosamplerLink.h"

#include <algorithm>
#include <cstdint>

#include "acquisition/SerialPorts.h"
#include "core/Messages.h"
#include "method/ControlFile.h"
#include "platform/Host.h"

namespace corv {

namespace {

void RegisterAutosamplerTexts() {
  static const bool registered = [] {
    RegisterTexts(
        {{msg::kAutosamplerPortError, "Autosampler serial port error", "自动进样器串口错误"}});
    return true;
  }();
  (void)registered;
}

// One line of a script without its blanks, tabs and comment.
void AppendCommands(std::string& out, std::string_view line) {
  std::string commands;
  for (char c : line)
    if (c != ' ' && c != '\t') commands += c;
  const size_t comment = commands.find("//");
  out.append(commands, 0, comment);
}

}  // namespace

SerialResult OpenInstrumentPort(SerialPort& port, const SettingsFile& settings, int com) {
  const std::string device = ComPortDevice(settings, com);
  if (device.empty()) return SerialResult{false, "no device for COM" + std::to_string(com)};
  return port.Open(device, kInstrumentLine);
}

int InstrumentFlushTimeoutMs(size_t bytes) {
  constexpr int64_t kMarginMs = 1000;
  const int64_t baud = kInstrumentLine.baud;
  const int64_t wire_ms = (static_cast<int64_t>(bytes) * 10 * 1000 + baud - 1) / baud;
  return static_cast<int>(std::min<int64_t>(wire_ms + kMarginMs, INT32_MAX));
}

std::string AutosamplerWireForm(std::string_view script) {
  std::string out;
  for (size_t start = 0;;) {
    const size_t end = script.find("\r\n", start);
    AppendCommands(out, script.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  return out + "\r\n";
}

void AutosamplerLink::Fail(const std::string& reason) {
  RegisterAutosamplerTexts();
  // The reason helps whoever looks at the trace; the notice keeps to the
  // one message an operator needs.
  host_.Trace("Autosampler port: " + reason);
  host_.Notice(LookupString(msg::kAutosamplerPortError), 5);
}

void AutosamplerLink::OpenAutosamplerLink() {
  const int wanted = method_.overall.autosampler_port;
  if (wanted == open_port_) return;
  CloseAutosamplerLink();
  if (wanted <= 0) return;
  host_.Trace(FormatText("Opening autosampler port number %d", {int64_t{wanted}}));
  const SerialResult r = OpenInstrumentPort(port_, settings_, wanted);
  if (!r) {
    Fail(r.error);
    return;
  }
  open_port_ = wanted;
}

void AutosamplerLink::CloseAutosamplerLink() {
  if (port_.is_open()) {
    host_.Trace("Closing autosampler port");
    port_.Close();
  }
  open_port_ = 0;
}

SerialResult AutosamplerLink::Write(const std::string& wire) {
  SerialResult r = port_.Write(wire, kWriteTimeoutMs);
  if (r) r = port_.Flush(InstrumentFlushTimeoutMs(wire.size()));
  return r;
}

// Opens the method's port when none is open: after a line that dropped, or
// an open that failed at the last load.
bool AutosamplerLink::EnsurePort() {
  if (port_.is_open()) return true;
  const int wanted = method_.overall.autosampler_port;
  if (wanted <= 0) return false;
  host_.Trace(FormatText("Opening autosampler port number %d", {int64_t{wanted}}));
  const SerialResult r = OpenInstrumentPort(port_, settings_, wanted);
  if (!r) {
    open_port_ = 0;
    Fail(r.error);
    return false;
  }
  open_port_ = wanted;
  return true;
}

bool AutosamplerLink::SendAutosamplerScript(std::string_view script) {
  if (method_.overall.autosampler_port <= 0 && !port_.is_open()) return true;
  if (!EnsurePort()) return false;
  const std::string wire = AutosamplerWireForm(script);
  // The trace shows the commands without the line end that closes them.
  host_.Trace("Writing autosampler command [" + wire.substr(0, wire.size() - 2) + "]");
  SerialResult r = Write(wire);
  if (r) return true;
  // A line that dropped (an adapter pulled out and put back) leaves a dead
  // descriptor: the port is opened again and the script sent once more.
  host_.Trace("Autosampler port: " + r.error + "; opening it again");
  port_.Close();
  if (!EnsurePort()) return false;
  r = Write(wire);
  if (r) return true;
  port_.Close();
  open_port_ = 0;
  Fail(r.error);
  return false;
}

}  // namespace corv
