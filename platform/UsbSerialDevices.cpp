/*
 * Lists the tty entries of a sysfs tree whose device lies below a USB device. Each entry's device
 * link is resolved to its real folder, and FindUsbParent climbs from there until it meets the
 * identifier files. Entries that fail on the way are skipped.
 */
#include "platform/UsbSerialDevices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace corv {

namespace fs = std::filesystem;

namespace {

// A file that cannot be read gives an empty string.
std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line.substr(0, 16);
}

// Walks up from the tty's device folder to the USB device that owns it.
bool FindUsbParent(fs::path at, const fs::path& root, UsbSerialDevice& out) {
  std::error_code ec;
  for (int depth = 0; depth < 16 && !at.empty(); ++depth) {
    if (fs::exists(at / "idVendor", ec) && fs::exists(at / "idProduct", ec)) {
      out.vendor = FirstLine(at / "idVendor");
      out.product = FirstLine(at / "idProduct");
      return true;
    }
    // Tested after the look-up, so the root folder itself is still examined.
    if (at == root || at == at.root_path()) break;
    at = at.parent_path();
  }
  return false;
}

}  // namespace

std::vector<UsbSerialDevice> ListUsbSerialDevices(const std::string& sysfs_root) {
  std::vector<UsbSerialDevice> found;
  const fs::path root(sysfs_root);
  std::error_code ec;
  fs::directory_iterator it(root / "class" / "tty", ec);
  if (ec) return found;
  for (const fs::directory_entry& entry : it) {
    std::error_code e;
    const fs::path device_link = entry.path() / "device";
    if (!fs::exists(device_link, e)) continue;
    // parent_path only cuts text, so the link must be resolved first, or the climb would go
    // through class/tty instead.
    const fs::path real = fs::canonical(device_link, e);
    if (e) continue;
    UsbSerialDevice d;
    d.name = entry.path().filename().string();
    d.device = "/dev/" + d.name;
    if (FindUsbParent(real, fs::canonical(root, e), d)) found.push_back(std::move(d));
  }
  // Directory order is unspecified; comparing as text puts ttyUSB10 before ttyUSB2.
  std::sort(found.begin(), found.end(),
            [](const UsbSerialDevice& a, const UsbSerialDevice& b) { return a.name < b.name; });
  return found;
}

}  // namespace corv
