#pragma once
// The system's printers (CUPS through Qt's printer support) as print devices.

#include <QPageLayout>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "view/PrintDevice.h"

namespace corv::ui {

std::vector<std::string> SystemPrinters();
// The system's default printer; empty when there is none.
std::string DefaultPrinter();
// The printer `name` (empty: the default) on the paper and orientation
// chosen for it in Printer setup; null when there is no such printer.
std::unique_ptr<view::PrintDevice> OpenPrinterDevice(const std::string& name);

// Printer setup's choice of paper and orientation for `name` (a printer, or
// the PDF entry), kept for the rest of the run.
void KeepPageSetup(const std::string& name, const QPageLayout& layout);
std::optional<QPageLayout> ChosenPageSetup(const std::string& name);

// A PDF page: the paper and orientation of `chosen`, else the user's paper
// upright.
QPageLayout PdfLayout(const std::optional<QPageLayout>& chosen);

}  // namespace corv::ui
