#pragma once
// The serial devices that sit on USB, with the vendor and product
// identifiers of the USB device they belong to, as sysfs shows them
// (<root>/class/tty/<name>/device, then up to the first folder that has
// idVendor and idProduct). The root is a parameter so that tests can build
// a small tree of their own.

#include <string>
#include <vector>

namespace corv {

struct UsbSerialDevice {
  std::string name;    // "ttyACM0"
  std::string device;  // "/dev/ttyACM0"
  std::string vendor;  // four hexadecimal digits, lower case as sysfs gives them
  std::string product;
};

// Sorted by name; devices without a USB parent are left out. A missing or
// unreadable root gives an empty list.
std::vector<UsbSerialDevice> ListUsbSerialDevices(const std::string& sysfs_root = "/sys");

}  // namespace corv
