#pragma once
// Print jobs of the desktop program: the device a job goes to (the method's
// printer, the default printer or a PDF file), the abort window, the
// printer-busy flag the cycle, datalogger and queue steps wait on, and the
// commands and buttons that print.
//
// A job prints on the user-interface thread. Its abort procedure runs the
// pending events, so acquisition ticks go on while a page is drawn; a job
// asked for while another prints (a run ending during a report) waits for it.
// Post-run reports and alarm pages are asked for inside the acquisition
// tick; they print right after that tick, so the tick never waits for a
// printer, and the printer counts as busy from the moment they are asked for.

#include <Qt>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "postrun/Report.h"
#include "view/PrintDevice.h"

class QObject;
class QWidget;

namespace corv {
class Station;
}

namespace corv::ui {

class AbortWindow;
class MainWindow;

inline constexpr int kPrintCommand = 1105;
inline constexpr int kPrinterSetupCommand = 1106;
inline constexpr int kPrintChannel1Command = 1120;  // .. 1125 channel 6

// Where a job goes.
struct DeviceChoice {
  enum class Kind { None, Printer, Pdf };
  Kind kind = Kind::None;
  std::string printer;
  bool operator==(const DeviceChoice&) const = default;
};

// The method's printer when it names a system printer or "Print to PDF",
// else the default printer, else the first system printer; None when the
// system has no printer.
DeviceChoice ChooseDevice(std::string_view printer_name, const std::vector<std::string>& printers,
                          const std::string& default_printer);

using Printout = std::function<PrintOutcome(PrintContext&, view::PrintDevice&)>;

struct PrintJob {
  std::string what;  // the abort window's text until the printout changes it
  Printout print;
  // Post-run reports and alarm pages: the abort window only while the
  // program has the focus, no file question, failures in a notice that
  // closes itself.
  bool unattended = false;
  // The PDF file: proposed to the user, or written by an unattended job.
  std::string pdf_path;
};

// The runner's ways to the system, replaced by tests.
struct PrintSeams {
  std::function<std::vector<std::string>()> printers;
  std::function<std::string()> default_printer;
  std::function<std::unique_ptr<view::PrintDevice>(const std::string& printer)> open_printer;
  std::function<std::unique_ptr<view::PrintDevice>(const std::string& path)> open_pdf;
  // The PDF file of an attended job; empty when the user cancelled.
  std::function<std::string(const std::string& proposed)> ask_pdf_path;
  std::function<bool()> program_has_focus;
  // The abort window has opened.
  std::function<void(AbortWindow& window)> abort_window_opened;
};

class PrintRunner {
 public:
  // `parent` owns the abort window and the questions.
  PrintRunner(Station& station, QWidget* parent = nullptr);
  ~PrintRunner();
  PrintRunner(const PrintRunner&) = delete;
  PrintRunner& operator=(const PrintRunner&) = delete;

  // The runner the desktop made for `station`, if any.
  static PrintRunner* For(const Station& station);

  PrintSeams& seams() { return seams_; }
  Station& station() { return station_; }
  void set_parent(QWidget* parent) { parent_ = parent; }

  // Prints now; while another job prints, after it (nothing returned then).
  std::optional<PrintOutcome> Run(PrintJob job);
  // Prints once the event being handled is over.
  void Submit(PrintJob job);

  // The device is ending a page or the document, or a submitted job waits.
  bool busy() const { return device_busy_ || !pending_.empty(); }
  bool printing() const { return printing_; }
  // The abort window while a job shows one.
  AbortWindow* abort_window() const { return abort_; }

  // The desktop's hooks: the printer-busy answer of run control, the
  // post-run print step and the alarm page.
  void WireStation();

 private:
  PrintOutcome RunNow(const PrintJob& job);
  void Drain();
  void Tell(const std::string& text, bool unattended);

  Station& station_;
  QWidget* parent_;
  PrintSeams seams_;
  std::deque<PrintJob> pending_;
  bool device_busy_ = false;
  bool printing_ = false;
  bool drain_scheduled_ = false;
  bool wired_ = false;
  // Owns the deferred drain, so it cannot outlive the runner.
  std::unique_ptr<QObject> timer_owner_;
  AbortWindow* abort_ = nullptr;
};

// The system's printers and its default, as the station's runner sees them.
std::vector<std::string> PrinterNames(Station& station);
std::string DefaultPrinterName(Station& station);

// The report job of `channel` (print_channel is set to it when it prints).
PrintJob ReportJob(Station& station, int channel, bool unattended);

// The printouts of a channel's record dialogs.
enum class ChannelPrintout { Events, Program, Components };
void PrintChannelTable(QWidget* parent, Station& station, int channel, ChannelPrintout which);

// Runs `job` through the desktop's runner, or one made for the purpose.
std::optional<PrintOutcome> RunPrintJob(QWidget* parent, Station& station, PrintJob job);

// The printer setup of the method's printer; "No printer installed" when the
// system has none.
void PrinterSetupCommand(QWidget* parent, Station& station);

// Carries out the print commands (1105, 1106, 1120-1125); false for others.
bool RunPrintCommand(MainWindow& window, Station& station, int id, Qt::KeyboardModifiers modifiers);

}  // namespace corv::ui
