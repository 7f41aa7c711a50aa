#pragma once
// The system's printers (CUPS through Qt's printer support) as print devices.

#include <memory>
#include <string>
#include <vector>

#include "view/PrintDevice.h"

namespace corv::ui {

std::vector<std::string> SystemPrinters();
// The system's default printer; empty when there is none.
std::string DefaultPrinter();
// The printer `name` (empty: the default); null when there is no such printer.
std::unique_ptr<view::PrintDevice> OpenPrinterDevice(const std::string& name);

}  // namespace corv::ui
