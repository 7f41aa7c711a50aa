/*
 * Draws a report to a PDF in a process without a display. An OffscreenGui must live while
 * WritePdfReport runs, since Qt's fonts need an application object.
 */
#include "app/cli/ReportSupport.h"

#include <QGuiApplication>
#include <cstdlib>

#include "ui/canvas/PdfDevice.h"
#include "ui/canvas/QtPrintDevice.h"

namespace corv::cli {

OffscreenGui::OffscreenGui() {
  // An application that already runs is used as it is; app_ then stays null and this object ends
  // nothing.
  if (QGuiApplication::instance() != nullptr) return;
  // The drawing needs Qt's fonts, not a display.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // QGuiApplication keeps references to argc_ and argv_, so both are members that outlive it.
  app_ = std::make_unique<QGuiApplication>(argc_, argv_);
}

OffscreenGui::~OffscreenGui() = default;

PrintOutcome WritePdfReport(PrintContext& ctx, const std::string& path) {
  const std::unique_ptr<view::PrintDevice> device = ui::OpenPdfDevice(path);
  if (!device) return PrintOutcome::NotStarted;
  // A loader the caller has set is kept.
  if (!ctx.load_image) ctx.load_image = ui::LoadImageFile;
  return PrintReport(ctx, *device);
}

const char* OutcomeText(PrintOutcome outcome) {
  switch (outcome) {
    case PrintOutcome::Printed:
      return "printed";
    case PrintOutcome::NotStarted:
      return "could not be started";
    case PrintOutcome::Aborted:
      return "was cancelled";
    case PrintOutcome::Failed:
      return "failed while printing";
  }
  return "failed";
}

}  // namespace corv::cli
