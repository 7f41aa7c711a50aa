#include "ui/Printers.h"

namespace corv::ui {

// Placeholders until the printing layer lands.
std::vector<std::string> SystemPrinters() { return {}; }
std::string DefaultPrinter() { return {}; }
std::unique_ptr<view::PrintDevice> OpenPrinterDevice(const std::string&) { return nullptr; }

}  // namespace corv::ui
