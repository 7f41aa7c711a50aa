/*
 * Turns a channel's result rows into WITS lines and writes them to a serial port that is opened on
 * demand. Each send first goes through EnsureWitsPort, then Send writes and flushes; a failure
 * closes the port and shows a notice, so the next send starts by opening it again.
 */
#include "automation/WitsOutput.h"

#include <cmath>

#include "automation/AutosamplerLink.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "platform/Host.h"
#include "postrun/ResultsTable.h"
#include "quant/PeakMeasure.h"
#include "quant/ResultColumn.h"

namespace corv {

namespace {

void RegisterWitsTexts() {
  static const bool registered = [] {
    RegisterTexts({{msg::kWitsPortError, "WITS serial port error", "WITS 串口错误"}});
    return true;
  }();
  (void)registered;
}

int WitsPort(const ResultsContext& results) {
  return results.method.overall.wits_port;
}

}  // namespace

std::string WitsDataLine(int code, double value) {
  std::string line;
  // The sign goes out first so that the zeros fall between it and the digits: -12 becomes "-0012".
  if (code < 0) {
    line += '-';
    code = -code;
  }
  const std::string digits = std::to_string(code);
  if (digits.size() < 4) line.append(4 - digits.size(), '0');
  line += digits;
  AppendFixed(line, value, 2);
  return line + "\r\n";
}

std::vector<std::string> WitsResultLines(const ResultsContext& results, int channel) {
  std::vector<std::string> lines;
  const Channel& c = results.channels[channel];
  for (const ResultRow& row : TableRows(results, channel)) {
    const double calc1 =
        PeakMeasure(results.measure, kColCalc1, row.record, row.component, c).number;
    // Compared before the conversion: a value far out of range (or none at
    // all) must not reach an integer.
    const double code = std::trunc(calc1);
    // Written as a negated range test because every comparison with NaN is false, so a row without
    // a number is skipped too. 1299.7 was cut to 1299 and passes; 1199.9 became 1199 and does not.
    if (!(code >= kWitsFirstCode && code <= kWitsLastCode)) continue;
    const double value =
        PeakMeasure(results.measure, kColCalc1 + 1, row.record, row.component, c).number;
    // The start line waits for the first row in range, which keeps an empty record from being
    // sent.
    if (lines.empty()) lines.emplace_back(kWitsRecordStart);
    lines.push_back(WitsDataLine(static_cast<int>(code), value));
  }
  if (!lines.empty()) lines.emplace_back(kWitsRecordEnd);
  return lines;
}

void WitsOutput::Fail(const std::string& reason) {
  RegisterWitsTexts();
  host_.Trace("WITS port: " + reason);
  host_.Notice(LookupString(msg::kWitsPortError), 5);
}

bool WitsOutput::EnsureWitsPort() {
  const int port = WitsPort(results_);
  // Tested before the open port, so a method with port 0 stops the sending even while the port is
  // still open.
  if (port <= 0) return false;
  if (port_.is_open()) return true;
  const SerialResult r = OpenInstrumentPort(port_, settings_, port);
  if (!r) Fail(r.error);
  return r.ok;
}

bool WitsOutput::Send(std::string_view bytes) {
  SerialResult r = port_.Write(bytes, kWriteTimeoutMs);
  if (r) r = port_.Flush(InstrumentFlushTimeoutMs(bytes.size()));
  if (r) return true;
  // A line that stopped taking data (an adapter pulled out) is opened again
  // by the next send rather than failing for the rest of the session.
  port_.Close();
  Fail(r.error);
  return false;
}

void WitsOutput::SendWitsResults(int channel) {
  if (channel < 0 || channel >= kChannelCount) return;
  if (!EnsureWitsPort()) return;
  // Stops at the first line that fails, since Send has closed the port by then; going on would
  // repeat the notice for each remaining line.
  for (const std::string& line : WitsResultLines(results_, channel))
    if (!Send(line)) return;
}

void WitsOutput::SendWitsFixedRecord() {
  if (EnsureWitsPort()) Send(kWitsFixedRecord);
}

void WitsOutput::CloseWitsPort() {
  port_.Close();
}

}  // namespace corv
