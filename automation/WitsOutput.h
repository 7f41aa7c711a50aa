#pragma once
// Results for a wellsite data system in the ASCII framing of WITS level 0:
// a record opens with the line "&&", closes with "!!", and each data line is
// a four-digit item code followed by its value. After each run a channel's
// rows whose user calculation 1 (Calc1) lies in record 12 (codes 1200 to
// 1299) go out with user calculation 2 (Calc2) as their values, so the
// component table decides what is sent and under which codes. A fixed
// keep-alive record goes out every 20 seconds. Nothing is read back.
//
// The port follows the method's WITS PORT only until it is open: once open
// it stays open, on the number it was opened with, until CloseWitsPort.

#include <string>
#include <string_view>
#include <vector>

#include "platform/SerialPort.h"

namespace corv {

class Host;
class SettingsFile;
struct ResultsContext;

namespace msg {
inline constexpr int kWitsPortError = 9561;  // "WITS serial port error"
}

inline constexpr std::string_view kWitsRecordStart = "&&\r\n";
inline constexpr std::string_view kWitsRecordEnd = "!!\r\n";
// Record 01, item 11, value -9999: 19 bytes.
inline constexpr std::string_view kWitsFixedRecord = "&&\r\n0111-9999\r\n!!\r\n";
// The keep-alive's period.
inline constexpr int kWitsRecordPeriodMs = 20000;

// The item codes of record 12.
inline constexpr int kWitsFirstCode = 1200;
inline constexpr int kWitsLastCode = 1299;

// A data line: the code as at least four digits with leading zeros, the
// value with two decimals and a full stop in every locale, then CR LF
// ("120112.50\r\n", "0111-9999.00\r\n").
std::string WitsDataLine(int code, double value);

// The lines of the channel's record in report order: the start line, one
// data line per row whose truncated Calc1 is a record-12 code, the end line;
// nothing at all when no row is in range.
std::vector<std::string> WitsResultLines(const ResultsContext& results, int channel);

class WitsOutput {
 public:
  // A write that takes longer than this fails.
  static constexpr int kWriteTimeoutMs = 1000;

  WitsOutput(const ResultsContext& results, const SettingsFile& settings, Host& host)
      : results_(results), settings_(settings), host_(host) {}

  // True when the port is usable: already open, or opened now on the
  // method's WITS PORT. False for a port of 0 or less, and after the
  // 5-second notice when it does not open (the next send tries again).
  bool EnsureWitsPort();
  // The channel's record, each line written and flushed on its own.
  void SendWitsResults(int channel);
  // The fixed record in one write.
  void SendWitsFixedRecord();
  void CloseWitsPort();

  bool is_open() const { return port_.is_open(); }

 private:
  bool Send(std::string_view bytes);
  void Fail(const std::string& reason);

  const ResultsContext& results_;
  const SettingsFile& settings_;
  Host& host_;
  SerialPort port_;
};

}  // namespace corv
