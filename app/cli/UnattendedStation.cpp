/*
 * Runs a station for commands that have no user in front of them, and lets a signal end the run in
 * an orderly way. The constructor marks the host unattended, builds the station on it, logs in,
 * then installs the post-run hooks for pictures and reports; Qt starts only when one of those
 * hooks first needs it. Periodic work is registered on the caller's loop and removed through the
 * returned timer ids. Signals merely set a process-wide flag, which the caller has to poll.
 */
#include "app/cli/UnattendedStation.h"

#include <cstdlib>

#include "app/cli/CliLogin.h"
#include "method/CredentialStore.h"
#include "method/SettingsLocation.h"
#include "station/Station.h"
#include "view/StationView.h"
#ifdef CORV_HAVE_PICTURES
#include "ui/canvas/Picture.h"
#endif
#ifdef CORV_HAVE_PRINTERS
#include "core/Messages.h"
#include "station/StationReport.h"
#include "ui/Printers.h"
#include "ui/canvas/QtPrintDevice.h"
#endif

namespace corv::cli {

namespace {

// A handler may interrupt any instruction, so it does no more than store to this type, which the
// language allows there.
volatile std::sig_atomic_t g_interrupted = 0;
void OnInterrupt(int) {
  g_interrupted = 1;
}

#ifdef CORV_HAVE_PICTURES
void StartGui(PictureSupport& support) {
  // Qt allows one application object per process, so an existing one is reused.
  if (QGuiApplication::instance() != nullptr) return;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // QGuiApplication keeps references to argc and argv, which is why both live in support beside
  // it.
  support.gui = std::make_unique<QGuiApplication>(support.argc, support.argv);
}
#endif

}  // namespace

bool OutputsComplete(const Channel& c, const PostrunOutputs& o) {
  // Each clause passes when its output was not requested: with saving off, an empty data_path
  // still counts as complete.
  return (!c.postrun_save_data || !o.data_path.empty()) &&
         (!c.postrun_save_results || !o.results_path.empty()) &&
         (!c.postrun_add_results_log || !o.log_path.empty());
}

bool Interrupted() {
  return g_interrupted != 0;
}

StopSignals::StopSignals() {
  // Cleared before the handlers go in; clearing afterwards could lose a signal that had just
  // arrived.
  g_interrupted = 0;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &action, &previous_[i]);
}

StopSignals::~StopSignals() {
  for (size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &previous_[i], nullptr);
}

namespace {

#ifdef CORV_HAVE_PICTURES
void InstallPictureWriter(Station& station, PictureSupport& support) {
  station.postrun().hooks.save_picture = [&station, &support](int channel,
                                                              const std::string& path) {
    StartGui(support);
    return ui::SaveChannelPicture(view::StationViewSources(station), channel, 1000, 640, path);
  };
}
#else
void InstallPictureWriter(Station&, PictureSupport&) {}
#endif

#ifdef CORV_HAVE_PRINTERS
void InstallReportPrinter(Station& station, PictureSupport& support, std::ostream& err,
                          const std::string& command) {
  // The closure owns told, so the missing-printer message appears once per station, not once per
  // run.
  station.postrun().hooks.print_report = [&station, &support, &err, command,
                                          told = false](int channel) mutable {
    StartGui(support);
    const std::unique_ptr<view::PrintDevice> printer = ui::OpenPrinterDevice({});
    if (!printer) {
      if (!told)
        err << "corvantile-cli " << command << ": " << LookupString(msg::kNoPrinterInstalled)
            << "\n";
      told = true;
      return;
    }
    station.method().overall.print_channel = channel;
    PrintContext ctx = StationPrintContext(station);
    ctx.load_image = ui::LoadImageFile;
    // Channels count from 0 here but from 1 in messages: channel 0 is reported as channel 1.
    if (PrintReport(ctx, *printer) != PrintOutcome::Printed)
      err << "corvantile-cli " << command << ": the report of channel " << channel + 1
          << " was not printed on " << printer->Name() << "\n";
  };
}
#else
void InstallReportPrinter(Station&, PictureSupport&, std::ostream&, const std::string&) {}
#endif

}  // namespace

UnattendedStation::UnattendedStation(const std::string& settings_path, std::ostream& err,
                                     const std::string& command)
    : host_(&err) {
  host_.set_unattended(true);
  station_ = std::make_unique<Station>(
      host_, clock_,
      StationOptions{.settings_path = settings_path,
                     .program_dir = ExecutableDirectory(),
                     .credentials_path = FileCredentialStore::DefaultPath()});
  // The permissions file's user: the process's login name (throws
  // LoginRefused, which ends the command).
  LogInProcessUser(*station_);
  // Saved runs get their thumbnails and pictures as in the desktop program.
  view_ = view::InstallHeadlessView(*station_);
  InstallPictureWriter(*station_, pictures_);
  InstallReportPrinter(*station_, pictures_, err, command);
}

// Defined here because the header only forward-declares ChromatogramView, and unique_ptr needs the
// full type to delete it.
UnattendedStation::~UnattendedStation() = default;

UnattendedStation::Timers UnattendedStation::StartTimers(TimerLoop& loop, InstallationLock* lock) {
  Station& station = *station_;
  Timers timers{StartAcquisitionTimers(loop, station.acquisition())};
  timers.wits = loop.Add(kWitsRecordPeriodMs, [&station] { station.wits().SendWitsFixedRecord(); });
  if (lock != nullptr) {
    // A successful check rearms the warning: lost, lost, kept, lost warns twice. The callback
    // holds this and lock as plain pointers, so both must outlive the timer.
    timers.lock = loop.Add(InstallationLock::kCheckPeriodMs, [this, lock, told = false]() mutable {
      std::string why;
      if (lock->Keep(why)) {
        told = false;
        return;
      }
      if (!told) host_.Warn(why);
      told = true;
    });
  }
  return timers;
}

void UnattendedStation::StopTimers(TimerLoop& loop, const Timers& timers) {
  StopAcquisitionTimers(loop, timers.acquisition);
  loop.Remove(timers.wits);
  // Zero is the default left when StartTimers got no lock.
  if (timers.lock != 0) loop.Remove(timers.lock);
}

}  // namespace corv::cli
