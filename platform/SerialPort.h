#pragma once
// A serial line on a termios device: pumps, the autosampler link and the
// WITS output all go through this one class. COM port numbers name devices
// through the settings file ([Serial] COMn); without an entry COMn is
// /dev/ttyS followed by n - 1.
//
// The device is opened exclusively (TIOCEXCL), without becoming the
// controlling terminal, in raw mode with the modem lines ignored (CLOCAL), so
// a cable pulled out never hangs up the program. Every write is bounded by a
// time-out: a device that stops taking data costs the caller at most that
// long, and the failure comes back as a result.

#include <string>
#include <string_view>

namespace corv {

enum class Parity { None, Even, Odd };

struct SerialLine {
  int baud = 9600;
  int data_bits = 8;  // 5..8
  Parity parity = Parity::None;
  int stop_bits = 1;  // 1 or 2
};

struct SerialResult {
  bool ok = true;
  std::string error;  // what failed, with the system's reason
  explicit operator bool() const { return ok; }
};

// The device of port COMn: `configured` when it is not empty, else
// "/dev/ttyS<n-1>". Empty for n < 1.
std::string ComDevicePath(int com, std::string_view configured);

// The COM number whose default device is `device` (/dev/ttySk gives k + 1);
// 0 for any other name.
int DefaultComNumber(std::string_view device);

class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  SerialPort(SerialPort&& other) noexcept;
  SerialPort& operator=(SerialPort&& other) noexcept;

  // Closes any open device first. The path is opened as a file, nothing more.
  SerialResult Open(const std::string& device, const SerialLine& line);
  // Writes all of `bytes` within `timeout_ms`; a partial write is a failure.
  SerialResult Write(std::string_view bytes, int timeout_ms = 1000);
  // Waits up to `timeout_ms` until the output queue has gone out.
  SerialResult Flush(int timeout_ms = 1000);
  void Close();

  bool is_open() const { return fd_ >= 0; }
  const std::string& device() const { return device_; }

 private:
  int fd_ = -1;
  std::string device_;
};

}  // namespace corv
