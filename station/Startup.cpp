#include "station/Startup.h"

#include "acquisition/DriverInitialization.h"
#include "acquisition/DriverRecovery.h"
#include "method/SettingsKeys.h"
#include "platform/Host.h"
#include "postrun/ResultsFile.h"
#include "station/Station.h"

namespace corv {

namespace {

// The file keeps the port as its text; the number follows it.
void SetPort(Channel& channel, int number) {
  channel.port_number = number;
  channel.port_name = std::to_string(number);
}

template <typename Seam, typename... Args>
void Call(const Seam& seam, Args&&... args) {
  if (seam) seam(std::forward<Args>(args)...);
}

// The control file the port number is saved in: the one just loaded.
void SaveMethod(Station& station) {
  std::string path = station.method().current_control_file;
  if (path.empty()) path = std::string(kDefaultControlFile);
  SaveControlFile(station.method_context(), path);
}

// A failed driver leaves the channels without acquisition; unless no channel
// is active, the notice counts down and the initialisation is tried again.
void StartDriver(Station& station) {
  if (station.InitializeDriver()) return;
  if (!AnyChannelActive(station.channels())) return;
  RecoverDriver(station.acquisition(), DriverRecovery::Origin::SettingsChange);
}

}  // namespace

void ApplyPortNumberAnswer(Station& station, const PortNumberReply& reply) {
  Channel& first = station.channels()[0];
  switch (reply.answer) {
    case PortAnswer::Later:
      return;
    case PortAnswer::NeverAsk:
      SetPort(first, kPortNumberNeverAsk);
      SaveMethod(station);
      return;
    case PortAnswer::Continue:
    case PortAnswer::Escape:
      SetPort(first, reply.number);
      station.method().overall.board_model = reply.number < 5000 ? 5 : 3;
      if (reply.answer == PortAnswer::Continue) SaveMethod(station);
      return;
  }
}

bool RunStartup(Station& station, const StartupCommandLine& command_line, StartupSeams& seams) {
  if (seams.login && !seams.login()) return false;
  Call(seams.create_frame);

  // The channels start from their defaults, with the report precisions of
  // the settings file over the built-in ones.
  station.ResetChannels();
  LoadReportPrecision(station.method().reports, &station.settings());

  if (command_line.unattended()) station.host().set_unattended(true);
  station.LoadMethod(command_line.control_file, false);

  if (station.channels()[0].port_number == 0 && seams.ask_port_number)
    ApplyPortNumberAnswer(station, seams.ask_port_number());

  Call(seams.frame_ready);
  if (station.method().overall.relays_window_open != 0) Call(seams.open_relay_window);
  Call(seams.start_autosave_timer);

  StartDriver(station);
  // [Run] IncrementalControlFilename is read before every run start, so a
  // change made while the program runs counts from the next run.
  station.ResumeRuns(command_line.unattended());
  Call(seams.set_tooltips, station.settings().Read(settings::kDisplayTooltips) != 0);
  Call(seams.start_ftp_timers);
  Call(seams.create_pipes);
  Call(seams.open_autosampler_port);
  Call(seams.show_banner);
  if (command_line.unattended()) Call(seams.start_queue, command_line.queue_file);
  return true;
}

}  // namespace corv
