#pragma once
// Reports drawn without a display: Qt's offscreen platform started on first
// use, and a report written to a PDF file.

#include <memory>
#include <string>

#include "postrun/Report.h"

class QGuiApplication;

namespace corv::cli {

// Starts Qt's GUI layer on the offscreen platform unless it runs already;
// it ends with this object.
class OffscreenGui {
 public:
  OffscreenGui();
  ~OffscreenGui();
  OffscreenGui(const OffscreenGui&) = delete;
  OffscreenGui& operator=(const OffscreenGui&) = delete;

 private:
  int argc_ = 1;
  char name_[16] = "corvantile-cli";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
};

// The report of `ctx` (its method's print channel) in the PDF at `path`,
// the logo read as a picture file. The file appears whole or not at all.
PrintOutcome WritePdfReport(PrintContext& ctx, const std::string& path);

// What an outcome means to a user, for error lines.
const char* OutcomeText(PrintOutcome outcome);

}  // namespace corv::cli
