#pragma once
// Print devices on Qt: a PDF file (Qt GUI only, so the command-line tool
// writes reports without the widgets).

#include <memory>
#include <string>

#include "view/PrintDevice.h"

namespace corv::ui {

// A PDF document at `path` (A4 unless the system's paper says otherwise);
// null when it cannot be created.
std::unique_ptr<view::PrintDevice> OpenPdfDevice(const std::string& path);

}  // namespace corv::ui
