/*
 * Turns Qt's named printers into print devices and remembers, in a process-wide map keyed by name,
 * the page setup chosen for each. KeepPageSetup fills the map and ChosenPageSetup reads it.
 * OpenPrinterDevice applies the stored paper and orientation before it hands the printer to
 * PrinterDevice, which owns it from then on.
 */
#include "ui/Printers.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <map>

#include "ui/canvas/PdfDevice.h"
#include "ui/canvas/QtPrintDevice.h"

namespace corv::ui {

namespace {

class PrinterDevice : public QtPrintDevice {
 public:
  // The base is built first, while the parameter still owns the printer. Moving the pointer
  // afterwards leaves the QPrinter at its address, so the abort lambda's reference stays valid.
  explicit PrinterDevice(std::unique_ptr<QPrinter> printer)
      : QtPrintDevice(*printer, printer->printerName().toStdString(),
                      printer->colorMode() == QPrinter::Color ? 1 << 24 : 2, Aborting(*printer)),
        printer_(std::move(printer)) {}
  // Must happen here: printer_ is destroyed before the base, so the base's own destructor runs
  // after the QPrinter is gone.
  ~PrinterDevice() override { AbortDocument(); }

 private:
  static Finish Aborting(QPrinter& printer) {
    Finish f;
    f.abort = [&printer] { printer.abort(); };
    return f;
  }
  std::unique_ptr<QPrinter> printer_;
};

std::map<std::string, QPageLayout>& PageSetups() {
  static auto* setups = new std::map<std::string, QPageLayout>;
  return *setups;
}

}  // namespace

void KeepPageSetup(const std::string& name, const QPageLayout& layout) {
  PageSetups()[name] = layout;
}

std::optional<QPageLayout> ChosenPageSetup(const std::string& name) {
  const auto it = PageSetups().find(name);
  if (it == PageSetups().end()) return std::nullopt;
  return it->second;
}

QPageLayout PdfLayout(const std::optional<QPageLayout>& chosen) {
  if (!chosen) return PdfPageLayout(UserPaper());
  // A4 only fills the argument until the next line replaces it; the chosen layout's margins are
  // not taken over.
  QPageLayout layout = PdfPageLayout(QPageSize::A4, chosen->orientation());
  layout.setPageSize(chosen->pageSize());
  return layout;
}

std::vector<std::string> SystemPrinters() {
  std::vector<std::string> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames())
    names.push_back(name.toStdString());
  return names;
}

std::string DefaultPrinter() {
  return QPrinterInfo::defaultPrinterName().toStdString();
}

std::unique_ptr<view::PrintDevice> OpenPrinterDevice(const std::string& name) {
  const QString wanted = QString::fromStdString(name.empty() ? DefaultPrinter() : name);
  if (wanted.isEmpty()) return nullptr;
  const QPrinterInfo info = QPrinterInfo::printerInfo(wanted);
  if (info.isNull()) return nullptr;
  auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  printer->setDocName("Corvantile");
  // Looked up under the resolved name, so an empty `name` also gets the default printer's setup.
  if (const std::optional<QPageLayout> chosen = ChosenPageSetup(wanted.toStdString())) {
    printer->setPageSize(chosen->pageSize());
    printer->setPageOrientation(chosen->orientation());
  }
  return std::make_unique<PrinterDevice>(std::move(printer));
}

}  // namespace corv::ui
