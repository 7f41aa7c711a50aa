#pragma once
// The autosampler's serial line. The method drives the autosampler with
// short text scripts (AUTOSAMPLER CONTROL events); the link only sends and
// never reads a reply. It follows the method's AUTOSAMPLER PORT: reopened
// only when that number differs from the open port's, so a control file
// that keeps the number keeps the line as it is.
//
// Open and write failures show the 5-second serial-port notice; the queue
// fails a row whose script could not be sent.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/SerialPort.h"

namespace corv {

struct ControlFile;
class Host;
class SettingsFile;

namespace msg {
inline constexpr int kAutosamplerPortError = 9560;  // "Autosampler serial port error"
}

// The line of the autosampler and of the WITS output: 9600 baud, 8 data
// bits, no parity, one stop bit (no flow control, as every SerialPort).
inline constexpr SerialLine kInstrumentLine{9600, 8, Parity::None, 1};

// How long a flush of `bytes` may take on the instrument line: their time on
// the wire (ten bits a byte, rounded up to the millisecond) and a second
// more, so that a long script is not taken for a dead port.
int InstrumentFlushTimeoutMs(size_t bytes);

// Opens COM `com` as the settings file maps it, with the instrument line; a
// number no device has fails.
SerialResult OpenInstrumentPort(SerialPort& port, const SettingsFile& settings, int com);

// The bytes a script goes out as: every line loses its blanks and tabs and
// then its "//" comment, the lines are joined, and CR LF ends the result
// once. A comment ends at its own line end, so it never takes the commands
// of later lines with it. An empty script is CR LF alone.
std::string AutosamplerWireForm(std::string_view script);

class AutosamplerLink {
 public:
  // A write that takes longer than this fails.
  static constexpr int kWriteTimeoutMs = 1000;

  AutosamplerLink(const ControlFile& method, const SettingsFile& settings, Host& host)
      : method_(method), settings_(settings), host_(host) {}

  // Brings the open port in line with the method's autosampler port: nothing
  // when they agree; otherwise the open port is closed and, for a number
  // above 0, the new one opened. A port that fails to open leaves none open,
  // so the next call tries again.
  void OpenAutosamplerLink();
  // Closes the port if one is open.
  void CloseAutosamplerLink();
  // Sends the script's wire form and flushes it. Without an open port the
  // method's port (when it names one) is opened first; a write that fails
  // opens the port again and sends once more, since a line that dropped
  // and came back leaves a dead descriptor. False when the script could not
  // be sent (after the notice; the port is closed then, to be opened again
  // by the next script or load); true without an autosampler port.
  bool SendAutosamplerScript(std::string_view script);

  // The COM number of the open port, 0 when none is open.
  int open_port() const { return open_port_; }

 private:
  void Fail(const std::string& reason);
  bool EnsurePort();
  SerialResult Write(const std::string& wire);

  const ControlFile& method_;
  const SettingsFile& settings_;
  Host& host_;
  SerialPort port_;
  int open_port_ = 0;
};

}  // namespace corv
