/*
 * Queues print jobs for a station and runs them one at a time on a printer or into a PDF file. Run
 * starts a job at once unless one is printing; Submit puts it in pending_ and lets a zero timer
 * call Drain. Both end in RunNow, which picks the device, shows the abort window and calls the
 * job's print function. That function's poll callback processes events, so these methods can be
 * entered again in the middle of a job; printing_ then turns new work into queue entries. Menu
 * commands and table printouts build a PrintJob and pass it to RunPrintJob.
 */
#include "ui/Printing.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <map>

#include "core/Messages.h"
#include "core/Paths.h"
#include "postrun/ResultsFile.h"
#include "station/Station.h"
#include "station/StationReport.h"
#include "ui/DialogRegistry.h"
#include "ui/FileDialogs.h"
#include "ui/MainWindow.h"
#include "ui/PrintDialogs.h"
#include "ui/Printers.h"
#include "ui/QtHost.h"
#include "ui/canvas/PdfDevice.h"
#include "ui/canvas/QtPrintDevice.h"

namespace corv::ui {

namespace {

// Maps a station's address to the runner that For returns; the entries do not own the runners.
std::map<const Station*, PrintRunner*>& Runners() {
  static std::map<const Station*, PrintRunner*> runners;
  return runners;
}

constexpr int kUnattendedNoticeSeconds = 30;

// The name is 25 characters long (6 + 8 + 1 + 6 + 4), so it fits the buffer with its terminator.
std::string AlarmPdfPath(Station& station) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[40];
  std::strftime(name, sizeof name, "ALARM-%Y%m%d-%H%M%S.PDF", &local);
  return JoinPath(station.method().overall.data_file_path.str(), name);
}

// The PDF beside the channel's results file.
std::string ReportPdfPath(Station& station, int channel) {
  return WithEnding(ResultsFileName(station.results(), channel), "PDF");
}

}  // namespace

// The PDF name is tested first, so it works on a system without printers. With printers A and B
// and default B, the name "C" gives B; with no default it gives A.
DeviceChoice ChooseDevice(std::string_view printer_name, const std::vector<std::string>& printers,
                          const std::string& default_printer) {
  using Kind = DeviceChoice::Kind;
  if (printer_name == kPrintToPdfName) return {Kind::Pdf, {}};
  if (!printer_name.empty() &&
      std::find(printers.begin(), printers.end(), printer_name) != printers.end())
    return {Kind::Printer, std::string(printer_name)};
  if (!default_printer.empty()) return {Kind::Printer, default_printer};
  if (!printers.empty()) return {Kind::Printer, printers.front()};
  return {};
}

PrintRunner::PrintRunner(Station& station, QWidget* parent)
    : station_(station), parent_(parent), timer_owner_(std::make_unique<QObject>()) {
  RegisterPrintTexts();
  seams_.printers = SystemPrinters;
  seams_.default_printer = DefaultPrinter;
  seams_.open_printer = OpenPrinterDevice;
  // The page setup is read at each opening, so a change in Printer setup applies to the next PDF.
  seams_.open_pdf = [](const std::string& path) {
    return OpenPdfDevice(path, PdfLayout(ChosenPageSetup(std::string(kPrintToPdfName))));
  };
  // A host that is not a QtHost cannot ask; the empty path then ends the job as a cancelled one.
  seams_.ask_pdf_path = [this](const std::string& proposed) {
    auto* host = dynamic_cast<QtHost*>(&station_.host());
    return host != nullptr ? AskPdfFile(proposed, *host) : std::string();
  };
  seams_.program_has_focus = [] { return QApplication::activeWindow() != nullptr; };
  // emplace keeps an existing entry, so a second runner for the same station does not replace the
  // first in For.
  Runners().emplace(&station, this);
}

PrintRunner::~PrintRunner() {
  // The hooks capture `this` and must not outlive it. A runner that never called WireStation
  // leaves them alone, since they may belong to another.
  if (wired_) {
    station_.acquisition().hooks.printer_busy = nullptr;
    station_.postrun().hooks.print_report = nullptr;
    station_.alarm_hooks().print_message = nullptr;
  }
  // Removes the entry only if it is this runner's own.
  auto it = Runners().find(&station_);
  if (it != Runners().end() && it->second == this) Runners().erase(it);
}

PrintRunner* PrintRunner::For(const Station& station) {
  auto it = Runners().find(&station);
  return it == Runners().end() ? nullptr : it->second;
}

void PrintRunner::WireStation() {
  wired_ = true;
  station_.acquisition().hooks.printer_busy = [this] { return busy(); };
  station_.postrun().hooks.print_report = [this](int channel) {
    // The results window follows the channel that printed last.
    station_.method().overall.print_channel = channel;
    // Submit, not Run: the hook returns to its caller before any printing begins.
    Submit(ReportJob(station_, channel, true));
  };
  station_.alarm_hooks().print_message = [this](const std::string& message) {
    PrintJob job;
    job.what = LookupString(ptext::kAlarmMessage);
    // The message is captured by copy because the job runs after this call, when the reference may
    // no longer hold.
    job.print = [message](PrintContext& ctx, view::PrintDevice& device) {
      return PrintAlarmMessage(ctx, device, message);
    };
    job.unattended = true;
    // The file name carries the time of the alarm, not the time at which the page gets its turn.
    job.pdf_path = AlarmPdfPath(station_);
    Submit(std::move(job));
  };
}

// A call made while a job prints comes from that job's event processing, so it is queued and has
// no outcome to return. Otherwise the job goes ahead of submitted ones still waiting, and Drain
// then prints those.
std::optional<PrintOutcome> PrintRunner::Run(PrintJob job) {
  if (printing_) {
    pending_.push_back(std::move(job));
    return std::nullopt;
  }
  const PrintOutcome outcome = RunNow(job);
  Drain();
  return outcome;
}

void PrintRunner::Submit(PrintJob job) {
  pending_.push_back(std::move(job));
  // One timer serves several submissions, since Drain empties the whole queue.
  if (drain_scheduled_) return;
  drain_scheduled_ = true;
  QTimer::singleShot(0, timer_owner_.get(), [this] {
    // Cleared before draining, so that a Submit made during one of these jobs can schedule again.
    // If the timer fires while a job prints, Drain does nothing; whoever started that job drains
    // the queue after it.
    drain_scheduled_ = false;
    Drain();
  });
}

// The queue is tested anew after each job, so jobs added while one prints are taken up as well, in
// the order they came.
void PrintRunner::Drain() {
  while (!printing_ && !pending_.empty()) {
    // Taken off the queue before it runs, because the job's event processing may append to
    // pending_. From here busy() depends on device_busy_ and the jobs behind this one.
    const PrintJob job = std::move(pending_.front());
    pending_.pop_front();
    RunNow(job);
  }
}

void PrintRunner::Tell(const std::string& text, bool unattended) {
  Host& host = station_.host();
  host.Trace(text);
  // An unattended station must not stand still on a box.
  if (unattended || host.unattended())
    host.Notice(text, kUnattendedNoticeSeconds);
  else
    host.Warn(text);
}

// Carries out one job from choice of device to closing message. The printer setting is read now,
// not when the job was queued. A cancelled file question returns NotStarted without a message; a
// missing printer or a device that does not open is reported through Tell.
PrintOutcome PrintRunner::RunNow(const PrintJob& job) {
  const DeviceChoice choice = ChooseDevice(station_.method().overall.printer_name.str(),
                                           seams_.printers(), seams_.default_printer());
  if (choice.kind == DeviceChoice::Kind::None) {
    Tell(LookupString(ptext::kNoPrinter), job.unattended);
    return PrintOutcome::NotStarted;
  }
  std::unique_ptr<view::PrintDevice> device;
  std::string target = choice.printer;
  if (choice.kind == DeviceChoice::Kind::Pdf) {
    // Either the job or the host being unattended is enough to skip the question and write to the
    // proposed path.
    target = job.unattended || station_.host().unattended() ? job.pdf_path
                                                            : seams_.ask_pdf_path(job.pdf_path);
    if (target.empty()) return PrintOutcome::NotStarted;  // the user cancelled
    device = seams_.open_pdf(target);
  } else {
    device = seams_.open_printer(choice.printer);
  }
  if (!device) {
    Tell(Message(ptext::kPrintFailed, {target}), job.unattended);
    return PrintOutcome::NotStarted;
  }

  // Stays null for an unattended job while the program lacks the focus; the callbacks below check
  // for that, and such a job cannot be cancelled from a window.
  std::unique_ptr<AbortWindow> window;
  if (!job.unattended || seams_.program_has_focus()) {
    window = std::make_unique<AbortWindow>(job.what, device->Name(), parent_);
    // Only Cancel takes input while the job prints; the ticks go on.
    window->setWindowModality(Qt::ApplicationModal);
    if (!RegisterDialog(window.get(), "Print")) return PrintOutcome::NotStarted;
    window->show();
    abort_ = window.get();
    if (seams_.abort_window_opened) seams_.abort_window_opened(*window);
  }
  // The installation's context, as the command line prints: the results
  // pass before a report, and the logo read as a picture.
  PrintContext ctx = StationPrintContext(station_);
  ctx.load_image = LoadImageFile;
  // Processing events lets timers run and the Cancel click arrive; returning true tells the
  // printout to stop. The callbacks hold `window` by reference, so ctx must not be used beyond
  // this function.
  ctx.poll = [&window] {
    QApplication::processEvents();
    return window != nullptr && window->cancelled();
  };
  ctx.status = [&window](const std::string& text) {
    if (window) window->SetWhat(text);
  };
  ctx.printer_busy = &device_busy_;

  // Set only around the printout. It makes a Run or Drain reached through poll leave its work in
  // the queue.
  printing_ = true;
  const PrintOutcome outcome = job.print ? job.print(ctx, *device) : PrintOutcome::NotStarted;
  printing_ = false;
  // Reset whatever the printout left in it, so that busy() then depends on the queue alone.
  device_busy_ = false;
  if (window) {
    if (outcome == PrintOutcome::Printed) {
      window->SetWhat(LookupString(msg::kCompleted));
      // Paints the completion text before the window goes, without accepting clicks or keys.
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Cleared before the window is destroyed, so abort_window() does not hand out a dead pointer.
    abort_ = nullptr;
    window.reset();
  }
  // Covers a job without a print function too. Other outcomes, such as Printed, pass without a
  // message.
  if (outcome == PrintOutcome::Failed || outcome == PrintOutcome::NotStarted)
    Tell(Message(ptext::kPrintFailed, {device->Name()}), job.unattended);
  return outcome;
}

// Asks through the runner's seams, so the dialogs see the same printers a job would.
std::vector<std::string> PrinterNames(Station& station) {
  PrintRunner* runner = PrintRunner::For(station);
  return runner != nullptr ? runner->seams().printers() : SystemPrinters();
}

std::string DefaultPrinterName(Station& station) {
  PrintRunner* runner = PrintRunner::For(station);
  return runner != nullptr ? runner->seams().default_printer() : DefaultPrinter();
}

// The text and the PDF path are fixed now, while the report itself is made when the job runs. The
// station is captured by reference and must outlive the job. Channels count from zero: channel 0
// is shown as 1.
PrintJob ReportJob(Station& station, int channel, bool unattended) {
  PrintJob job;
  const OverallSettings& o = station.method().overall;
  job.what = o.print_multi_channel != 0 ? LookupString(194)
                                        : Message(ptext::kReportOfChannel, {int64_t{channel + 1}});
  job.print = [&station, channel](PrintContext& ctx, view::PrintDevice& device) {
    // Jobs may wait behind another: each prints the channel it was asked for.
    station.method().overall.print_channel = channel;
    return PrintReport(ctx, device);
  };
  job.unattended = unattended;
  job.pdf_path = ReportPdfPath(station, channel);
  return job;
}

// With a registered runner `parent` is not used. The temporary runner registers itself while it
// lives, so requests made during its job find it, and Run drains them before it is destroyed.
std::optional<PrintOutcome> RunPrintJob(QWidget* parent, Station& station, PrintJob job) {
  if (PrintRunner* runner = PrintRunner::For(station)) return runner->Run(std::move(job));
  PrintRunner runner(station, parent);
  return runner.Run(std::move(job));
}

// `channel` is a zero-based index used unchecked. The print functions capture only that index, not
// the Channel, and the job stays attended, so a PDF path is normally proposed to the user. A
// channel with no event file, for instance, proposes EVENTS with the PDF ending in the data path.
void PrintChannelTable(QWidget* parent, Station& station, int channel, ChannelPrintout which) {
  // Needed before the lookups below, since no runner may have registered the texts yet.
  RegisterPrintTexts();
  const Channel& c = station.channels()[channel];
  PrintJob job;
  switch (which) {
    case ChannelPrintout::Events:
      job.what = LookupString(ptext::kEventsWhat);
      job.print = [channel](PrintContext& ctx, view::PrintDevice& d) {
        return PrintEventTable(ctx, d, channel);
      };
      job.pdf_path =
          WithEnding(JoinPath(station.method().overall.data_file_path.str(),
                              c.event_file.str().empty() ? "EVENTS" : c.event_file.str()),
                     "PDF");
      break;
    case ChannelPrintout::Program:
      job.what = LookupString(c.temperature_type == 1   ? ptext::kPressureProgram
                              : c.temperature_type == 2 ? ptext::kGradientProgram
                                                        : ptext::kTemperatureProgram);
      job.print = [channel](PrintContext& ctx, view::PrintDevice& d) {
        return PrintProgram(ctx, d, channel);
      };
      job.pdf_path = WithEnding(JoinPath(station.method().overall.data_file_path.str(),
                                         c.temp_file.str().empty() ? "PROGRAM" : c.temp_file.str()),
                                "PDF");
      break;
    case ChannelPrintout::Components:
      job.what = LookupString(ptext::kComponentTable);
      job.print = [channel](PrintContext& ctx, view::PrintDevice& d) {
        return PrintComponentTable(ctx, d, channel);
      };
      job.pdf_path = WithEnding(
          JoinPath(station.method().overall.data_file_path.str(),
                   c.component_file.str().empty() ? "COMPONENTS" : c.component_file.str()),
          "PDF");
      break;
  }
  RunPrintJob(parent, station, std::move(job));
}

void PrinterSetupCommand(QWidget* parent, Station& station) {
  RegisterPrintTexts();
  // The same choice RunNow makes, so the setup opens for the device a job would go to.
  const DeviceChoice choice = ChooseDevice(station.method().overall.printer_name.str(),
                                           PrinterNames(station), DefaultPrinterName(station));
  switch (choice.kind) {
    case DeviceChoice::Kind::None:
      station.host().Warn(LookupString(ptext::kNoPrinter));
      return;
    case DeviceChoice::Kind::Pdf:
      // The name under which open_pdf looks up its page setup.
      PrinterSetup(parent, std::string(kPrintToPdfName));
      return;
    case DeviceChoice::Kind::Printer:
      PrinterSetup(parent, choice.printer);
      return;
  }
}

// Returns whether the id was a print command, not whether anything was printed; a cancelled dialog
// still gives true.
bool RunPrintCommand(MainWindow& window, Station& station, int id, Qt::KeyboardModifiers) {
  OverallSettings& o = station.method().overall;
  if (id >= kPrintChannel1Command && id < kPrintChannel1Command + kChannelCount) {
    // For example, id 1122 gives print_channel 2, the third channel.
    o.print_channel = id - kPrintChannel1Command;
    RunPrintJob(&window, station, ReportJob(station, o.print_channel, false));
    return true;
  }
  switch (id) {
    case kPrintCommand: {
      PrintDialog dialog(station, &window);
      if (ExecDialog(&dialog, "Print") == PrintDialog::kPrintNow)
        RunPrintJob(&window, station, ReportJob(station, o.print_channel, false));
      return true;
    }
    case kPrinterSetupCommand:
      PrinterSetupCommand(&window, station);
      return true;
    default:
      return false;
  }
}

}  // namespace corv::ui
