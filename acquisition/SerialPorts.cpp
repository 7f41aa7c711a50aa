/*
 * Translates COM numbers to device paths and back through the [Serial] settings, and uses the
 * reverse lookup to number the attached USB serial devices. The board search walks that numbered
 * list and compares vendor and product codes. No state is kept here between calls, so each search
 * lists the devices anew.
 */
#include "acquisition/SerialPorts.h"

#include <algorithm>
#include <cctype>

#include "method/SettingsFile.h"
#include "platform/Host.h"
#include "platform/SerialPort.h"

namespace corv {

namespace {

std::string ComKey(int com) {
  return "COM" + std::to_string(com);
}

// Compares text apart from letter case, so leading zeros count: "74" does not match "0074".
bool SameHex(std::string a, std::string b) {
  auto lower = [](std::string& s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  };
  lower(a);
  lower(b);
  return a == b;
}

}  // namespace

std::string ComPortDevice(const SettingsFile& settings, int com) {
  if (com < 1 || com > kMaxComPort) return {};
  return ComDevicePath(com, settings.ReadString("Serial", ComKey(com), "", 255));
}

int ComNumberOfDevice(const SettingsFile& settings, const std::string& device) {
  for (int com = 1; com <= kMaxComPort; ++com)
    if (settings.ReadString("Serial", ComKey(com), "", 255) == device) return com;
  // With COM1 set to /dev/ttyUSB0, /dev/ttyS0 gives 0 here, not 1.
  const int n = DefaultComNumber(device);
  // A /dev/ttyS device whose number has been given to another device is not
  // reachable by its default number.
  if (n < 1 || n > kMaxComPort || !settings.ReadString("Serial", ComKey(n), "", 255).empty())
    return 0;
  return n;
}

std::vector<PortSearchEntry> ListComPorts(const SettingsFile& settings,
                                          const std::string& sysfs_root) {
  std::vector<PortSearchEntry> entries;
  for (UsbSerialDevice& d : ListUsbSerialDevices(sysfs_root)) {
    PortSearchEntry e{std::move(d), 0};
    // Reads the path from `e`, because `d` has been moved from.
    e.com = ComNumberOfDevice(settings, e.usb.device);
    entries.push_back(std::move(e));
  }
  return entries;
}

int FindArduinoPort(const SettingsFile& settings, Host& host, const std::string& sysfs_root) {
  int found = 0;
  for (const PortSearchEntry& e : ListComPorts(settings, sysfs_root)) {
    host.Trace("Port " + std::to_string(e.com) + ": " + e.usb.device + " VID_" + e.usb.vendor +
               "&PID_" + e.usb.product);
    // A matching board without a COM number is passed over; the loop continues after a match so
    // later devices are traced too.
    if (found == 0 && e.com > 0 && SameHex(e.usb.vendor, kArduinoVendor) &&
        SameHex(e.usb.product, kArduinoProduct)) {
      found = e.com;
      host.Trace("Arduino found on port " + std::to_string(found));
    }
  }
  return found;
}

}  // namespace corv
