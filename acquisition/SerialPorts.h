#pragma once
// COM port numbers as the installation maps them to devices, and the search
// for the Arduino acquisition board among the USB serial devices.

#include <string>
#include <vector>

#include "platform/UsbSerialDevices.h"

namespace corv {

class Host;
class SettingsFile;

// The highest COM number the settings file may map.
inline constexpr int kMaxComPort = 256;

// [Serial] COMn when set, else /dev/ttyS<n-1>; empty for n outside 1..kMaxComPort.
std::string ComPortDevice(const SettingsFile& settings, int com);

// The COM number that names `device`: the first [Serial] COMn equal to it,
// else the default numbering of /dev/ttyS devices; 0 when none does.
int ComNumberOfDevice(const SettingsFile& settings, const std::string& device);

// The Arduino board: USB vendor 2341, product 0074.
inline constexpr const char* kArduinoVendor = "2341";
inline constexpr const char* kArduinoProduct = "0074";

struct PortSearchEntry {
  UsbSerialDevice usb;
  int com = 0;  // 0: no COM number names this device
};

// Every USB serial device with its COM number.
std::vector<PortSearchEntry> ListComPorts(const SettingsFile& settings,
                                          const std::string& sysfs_root = "/sys");

// The COM number of the first Arduino board that has one, or 0. Every device
// seen and the match go to the debug trace.
int FindArduinoPort(const SettingsFile& settings, Host& host,
                    const std::string& sysfs_root = "/sys");

}  // namespace corv
