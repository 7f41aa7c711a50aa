/*
 * Shows how COM numbers, USB serial devices and the Arduino board come out under one settings
 * file. All three results are gathered first and only then printed, so the JSON and the text carry
 * the same data.
 */
#include <nlohmann/json.hpp>
#include <ostream>

#include "acquisition/SerialPorts.h"
#include "app/cli/CliCommand.h"
#include "app/cli/RecordJson.h"
#include "method/SettingsFile.h"
#include "method/SettingsKeys.h"
#include "platform/HeadlessHost.h"

namespace corv::cli {

// The COM ports the settings file maps, the USB serial devices present with
// their COM numbers, and the Arduino board the overall settings would find.
int RunSerialPorts(const CliArgs& args, std::ostream& out, std::ostream&) {
  if (!args.positional.empty()) throw UsageError{"serial-ports takes no file"};
  const SettingsFile settings(args.settings_file.empty() ? std::string(settings::kFileName)
                                                         : args.settings_file);
  // The sysfs option points the device search at another directory tree in place of /sys.
  const std::string root = args.Option("sysfs").value_or("/sys");
  nlohmann::json mapped = nlohmann::json::array();
  // COM numbers start at 1. The settings entry only decides whether a port is listed; the device
  // shown is the one ComPortDevice resolves.
  for (int com = 1; com <= kMaxComPort; ++com)
    if (!settings.ReadString("Serial", "COM" + std::to_string(com), "", 255).empty())
      mapped.push_back({{"com", com}, {"device", ComPortDevice(settings, com)}});
  nlohmann::json usb = nlohmann::json::array();
  for (const PortSearchEntry& e : ListComPorts(settings, root))
    usb.push_back({{"device", e.usb.device},
                   {"vendor", e.usb.vendor},
                   {"product", e.usb.product},
                   {"com", e.com}});
  HeadlessHost quiet;
  const int arduino = FindArduinoPort(settings, quiet, root);
  if (args.json) {
    out << JsonText(nlohmann::json{{"mapped", mapped}, {"usb", usb}, {"arduino", arduino}}) << "\n";
    return 0;
  }
  for (const auto& m : mapped)
    out << "COM" << m["com"].get<int>() << " " << m["device"].get<std::string>() << "\n";
  // Printed even when nothing is mapped. By this rule COM3 is /dev/ttyS2.
  out << "(other COMn: /dev/ttyS<n-1>)\n";
  for (const auto& u : usb)
    out << u["device"].get<std::string>() << " VID_" << u["vendor"].get<std::string>() << "&PID_"
        << u["product"].get<std::string>() << " COM" << u["com"].get<int>() << "\n";
  // Zero or less means that no board was found; the JSON passes that number on unchanged.
  out << "Arduino: " << (arduino > 0 ? "COM" + std::to_string(arduino) : "not found") << "\n";
  return 0;
}

}  // namespace corv::cli
