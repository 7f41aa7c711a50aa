#include "ui/canvas/PdfDevice.h"

namespace corv::ui {

// Placeholder until the printing layer lands.
std::unique_ptr<view::PrintDevice> OpenPdfDevice(const std::string&) { return nullptr; }

}  // namespace corv::ui
