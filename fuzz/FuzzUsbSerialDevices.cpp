// Arbitrary bytes as the identifier files of a USB serial device in a small
// sysfs tree: the listing keeps at most 16 characters of each and finds the
// one device.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/UsbSerialDevices.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Root() {
  static const fs::path root = [] {
    fs::path r = fs::temp_directory_path() / ("fuzz-sysfs-" + std::to_string(::getpid()));
    // A tree left by an earlier process of the same number is made anew.
    fs::remove_all(r);
    fs::create_directories(r / "devices" / "usb1" / "1-1" / "1-1:1.0" / "tty");
    fs::create_directories(r / "class" / "tty" / "ttyACM0");
    fs::create_directory_symlink(r / "devices" / "usb1" / "1-1" / "1-1:1.0" / "tty",
                                 r / "class" / "tty" / "ttyACM0" / "device");
    return r;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t half = input.size() / 2;
  const fs::path usb = Root() / "devices" / "usb1" / "1-1";
  std::ofstream(usb / "idVendor", std::ios::binary | std::ios::trunc) << input.substr(0, half);
  std::ofstream(usb / "idProduct", std::ios::binary | std::ios::trunc) << input.substr(half);
  const auto devices = corv::ListUsbSerialDevices(Root().string());
  corv::fuzz::Check(devices.size() == 1);
  corv::fuzz::Check(devices[0].vendor.size() <= 16 && devices[0].product.size() <= 16);
  return 0;
}
