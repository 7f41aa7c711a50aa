#pragma once
// The printed report (header, strip-chart chromatogram, results table) and
// the other printouts that share its page model: event table, program,
// component table, calibration and the alarm page.

#include <functional>
#include <string>

#include "postrun/ResultsFile.h"
#include "quant/CalibrationStatistics.h"
#include "view/PrintDevice.h"

namespace corv {

class SettingsFile;

struct PrintContext {
  ResultsContext& results;                 // channels, method, host, measures, regional forms
  const SettingsFile* settings = nullptr;  // [Print] margins, [Display] Logo and LogoScale
  // The abort procedure, asked between lines and rows: runs pending work (the
  // acquisition ticks go on while a report prints) and answers true once the
  // user cancelled. Unset: never cancelled.
  std::function<bool()> poll;
  // What is being printed, for the abort window ("Header", "Chromatogram - 40%").
  std::function<void(const std::string&)> status;
  // Set while the device ends a page or the document; the cycle, datalogger
  // and queue steps wait for it.
  bool* printer_busy = nullptr;
  bool logins_in_force = false;  // the operator line is always printed
  // Reads the picture file at `path` into `out`; false when it is not a
  // picture. Unset: reports have no logo.
  std::function<bool(const std::string& path, view::Bitmap& out)> load_image;
  // Rebuilds the channel's peak records before its report is printed.
  // Unset: the records are printed as they are.
  std::function<void(int channel)> rebuild_results;
};

enum class PrintOutcome {
  Printed,
  NotStarted,  // the device refused the document; nothing was printed
  Aborted,     // cancelled; the document was abandoned
  Failed,      // a page could not be ended or started; the job stopped
};

// The report of `print_channel`, or of every selected channel side by side in
// multi-channel mode, with the channel's copies.
PrintOutcome PrintReport(PrintContext& ctx, view::PrintDevice& device);

// Documents of their own.
PrintOutcome PrintEventTable(PrintContext& ctx, view::PrintDevice& device, int channel);
PrintOutcome PrintProgram(PrintContext& ctx, view::PrintDevice& device, int channel);
PrintOutcome PrintComponentTable(PrintContext& ctx, view::PrintDevice& device, int channel);
// A page headed "Alarm message" with `message`.
PrintOutcome PrintAlarmMessage(PrintContext& ctx, view::PrintDevice& device,
                               const std::string& message);

// What the calibration dialog's conversion row holds; printed only when both
// values are above 0.
struct CalibrationConversion {
  double amount = 0;
  double response = 0;
};
// The calibration points, curve, statistics (as the calibration dialog
// computed them) and level table of `component`, a row of `channel`'s table.
PrintOutcome PrintCalibration(PrintContext& ctx, view::PrintDevice& device, int channel,
                              const ComponentEntry& component, const CalibrationStats& stats,
                              const CalibrationConversion& conversion = {});

}  // namespace corv
