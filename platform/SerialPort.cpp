/*
 * Turns a COM number into a device path and drives that device as a raw termios line. Open
 * configures a local descriptor and stores it in fd_ only once each step has succeeded, so a
 * failed Open leaves the port closed. Write and Flush work on that descriptor against a
 * steady-clock deadline, and both refuse a closed port. The object owns the descriptor: moving
 * hands it over, and Close or the destructor gives it back. Failures come back as a SerialResult
 * with text.
 */
#include "platform/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace corv {

namespace {

// Reads errno, so it must be called before any other system call can overwrite the reason.
SerialResult Failure(const std::string& what) {
  return {false, what + ": " + std::strerror(errno)};
}

// Termios takes rate constants, not numbers, so only listed rates pass; for any other, speed is
// left untouched.
bool SpeedOf(int baud, speed_t& speed) {
  switch (baud) {
    case 1200:
      speed = B1200;
      return true;
    case 2400:
      speed = B2400;
      return true;
    case 4800:
      speed = B4800;
      return true;
    case 9600:
      speed = B9600;
      return true;
    case 19200:
      speed = B19200;
      return true;
    case 38400:
      speed = B38400;
      return true;
    case 57600:
      speed = B57600;
      return true;
    case 115200:
      speed = B115200;
      return true;
    default:
      return false;
  }
}

// Any count other than 5, 6 or 7 gives 8 data bits.
tcflag_t DataBits(int bits) {
  switch (bits) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    default:
      return CS8;
  }
}

// The steady clock keeps deadlines right when the wall clock is set.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::string ComDevicePath(int com, std::string_view configured) {
  if (com < 1) return {};
  if (!configured.empty()) return std::string(configured);
  return "/dev/ttyS" + std::to_string(com - 1);
}

int DefaultComNumber(std::string_view device) {
  constexpr std::string_view prefix = "/dev/ttyS";
  // The bare prefix without a number also gives 0.
  if (device.substr(0, prefix.size()) != prefix || device.size() == prefix.size()) return 0;
  int n = 0;
  for (char c : device.substr(prefix.size())) {
    // The bound is tested before n grows, so n reaches at most 100000 * 10 + 9 = 1000009 and
    // cannot overflow.
    if (c < '0' || c > '9' || n > 100000) return 0;
    n = n * 10 + (c - '0');
  }
  return n + 1;
}

SerialPort::~SerialPort() {
  Close();
}

SerialPort::SerialPort(SerialPort&& other) noexcept
    : fd_(other.fd_), device_(std::move(other.device_)) {
  // Leaves the source closed, so its destructor does not close the descriptor now owned here.
  other.fd_ = -1;
}

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
  // Without this test a self-move would close its own descriptor.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    device_ = std::move(other.device_);
    other.fd_ = -1;
  }
  return *this;
}

SerialResult SerialPort::Open(const std::string& device, const SerialLine& line) {
  Close();
  speed_t speed{};
  // Checked before opening, so an unsupported rate never touches the device.
  if (!SpeedOf(line.baud, speed)) return {false, device + ": unsupported baud rate"};
  if (device.empty()) return {false, "no device"};
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Failure(device);
  auto fail = [fd, &device](const char* step) {
    // The message is built before the close, which could change errno.
    SerialResult r = Failure(device + " (" + step + ")");
    ::close(fd);
    return r;
  };
  // Another program (or a second link of ours) must not share the line.
  if (::ioctl(fd, TIOCEXCL) != 0) return fail("exclusive");
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return fail("not a serial device");
  ::cfmakeraw(&tio);
  // The size bits are a field, not single flags, so they are cleared before a new size is or-ed
  // in. Clearing HUPCL keeps the modem lines from dropping when the port closes.
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
  tio.c_cflag |= DataBits(line.data_bits) | CLOCAL | CREAD;
  if (line.parity != Parity::None) tio.c_cflag |= PARENB;
  if (line.parity == Parity::Odd) tio.c_cflag |= PARODD;
  if (line.stop_bits == 2) tio.c_cflag |= CSTOPB;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  // With both at 0 a read returns at once with whatever has arrived.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0) return fail("speed");
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) return fail("line settings");
  fd_ = fd;
  device_ = device;
  return {};
}

SerialResult SerialPort::Write(std::string_view bytes, int timeout_ms) {
  if (fd_ < 0) return {false, "port not open"};
  // One deadline covers the whole write, however many pieces it takes.
  const int64_t deadline = NowMs() + timeout_ms;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      // If 4 of 10 bytes are taken, the next pass offers the remaining 6 from offset 4.
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Failure(device_);
    // Reached when the driver takes nothing for now: poll waits for room, but only for the time
    // left. After a time-out or a signal the loop tries the write once more before it gives up
    // here.
    const int64_t left = deadline - NowMs();
    if (left <= 0) return {false, device_ + ": write timed out"};
    pollfd p{fd_, POLLOUT, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno != EINTR) return Failure(device_);
    if (r > 0 && (p.revents & (POLLERR | POLLNVAL)) != 0) return {false, device_ + ": line error"};
  }
  return {};
}

SerialResult SerialPort::Flush(int timeout_ms) {
  if (fd_ < 0) return {false, "port not open"};
  // tcdrain could wait for ever on a line that never drains; poll the
  // output queue instead.
  const int64_t deadline = NowMs() + timeout_ms;
  for (;;) {
    int queued = 0;
    if (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0) return {};
    if (NowMs() >= deadline) return {false, device_ + ": flush timed out"};
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void SerialPort::Close() {
  if (fd_ < 0) return;
  ::close(fd_);  // not retried on EINTR: the descriptor is gone either way
  fd_ = -1;
  device_.clear();
}

}  // namespace corv
