#pragma once
// One running installation: its settings file, the six channels, the loaded
// method with its per-channel files, the acquisition driver, and every hook
// that joins acquisition, quantitation, programs and post-run processing.
// The desktop program and `corvantile-cli acquire` both run a Station, so a
// source wired here (the temperature column, the datalogger's calibrated
// value, the component reader with its curves) is wired for both.
//
// A Station does not own a timer loop: the program drives it from Qt timers,
// the command-line tool from a TimerLoop, both through Tick/OutputTick.

#include <functional>
#include <memory>
#include <string>

#include "acquisition/AcquisitionContext.h"
#include "acquisition/DriverLibrary.h"
#include "acquisition/DriverRelays.h"
#include "acquisition/PumpLinks.h"
#include "automation/AutosamplerLink.h"
#include "automation/AutosamplerQueue.h"
#include "automation/PipeServer.h"
#include "automation/RemoteControl.h"
#include "automation/ResultsLink.h"
#include "automation/WitsOutput.h"
#include "core/Channel.h"
#include "core/ChromatogramFile.h"
#include "delivery/EmailSession.h"
#include "delivery/FtpDelivery.h"
#include "delivery/UserLogins.h"
#include "integration/IntegrationContext.h"
#include "method/ControlFile.h"
#include "method/CredentialStore.h"
#include "method/ProgramOutput.h"
#include "method/SettingsFile.h"
#include "postrun/Postrun.h"
#include "postrun/ResultsFile.h"
#include "quant/Alarms.h"
#include "quant/CalibrationContext.h"
#include "quant/CalibrationFile.h"
#include "quant/ComponentResultsPass.h"
#include "quant/QuantContext.h"
#include "station/StationSources.h"

namespace corv {

class Clock;
class Host;

struct StationOptions {
  // Full path of the settings file (MELDRIX.INI).
  std::string settings_path;
  // The program directory: `.\` paths and drivers named without a folder.
  std::string program_dir;
  // Where passwords are kept; empty keeps none.
  std::string credentials_path;
  // Replaces the system's dynamic-library loader (tests).
  LibraryLoader* loader = nullptr;
  // False for a station that only reads and reports files: its method
  // loads and post-run steps leave the autosampler and WITS ports alone, so
  // a command run beside the program never takes the instrument's lines.
  bool serial_outputs = true;
};

class Station {
 public:
  Station(Host& host, const Clock& clock, StationOptions options);
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  Host& host() { return host_; }
  SettingsFile& settings() { return settings_; }
  ChannelTable& channels() { return channels_; }
  ControlFile& method() { return method_; }
  ControlFileContext& method_context() { return method_ctx_; }
  AcquisitionDriver& driver() { return driver_; }
  AcquisitionContext& acquisition() { return acquisition_; }
  PostrunContext& postrun() { return postrun_; }
  ChromatogramContext& chromatograms() { return chromatograms_; }
  IntegrationContext& integration() { return integration_; }
  ResultsContext& results() { return results_ctx_; }
  ProgramOutput& programs() { return programs_; }
  DriverRelays& relays() { return relays_; }
  PumpLinks& pumps() { return pumps_; }
  const QuantContext& quant() const { return quant_; }
  const CalibrationContext& calibration() const { return calibration_; }
  CalibrationFileHooks& calibration_hooks() { return calibration_hooks_; }
  const std::string& program_dir() const { return options_.program_dir; }
  // Remote control: the operations other programs may ask for, and the
  // FIFOs they ask through (opened by the program at start-up, served by
  // every tick, removed when the station goes).
  RemoteControl& remote() { return remote_; }
  PipeServer& pipes() { return pipes_; }
  // The live results link; post-run processing tells it of new results.
  ResultsLink& results_link() { return results_link_; }
  // The mail session of the post-run e-mail step and the settings test.
  EmailSession& email() { return email_; }
  // The autosampler's serial line (opened after every whole-file load of a
  // control file, closed at exit) and the WITS output (post-run records and
  // the 20-second keep-alive, closed at exit).
  AutosamplerLink& autosampler_link() { return autosampler_link_; }
  WitsOutput& wits() { return wits_; }
  // Opens or re-opens the autosampler port when the method's number differs
  // from the open one (start-up, and the queue window closing).
  void OpenAutosamplerLink();
  // FTP sending (the post-run step), the send queue and receiving.
  FtpDelivery& ftp() { return ftp_; }
  // The autosampler queue, stepped by every tick while it is active.
  AutosamplerQueue& queue() { return queue_; }

  // The queue named on the command line: loads the queue file and starts it
  // as the Start button does. False when the file could not be read or the
  // queue did not start (the host has shown why); an unattended program then
  // ends.
  bool StartQueueFile(const std::string& path);

  // The file of the installation's own (its settings file, the default and
  // loaded methods, the queue file and its rows' methods, the channels'
  // component, calibration, event, program and log files, the last-files
  // list, the FTP send queue) that `path` names; empty when none.
  std::string InstallationFileAt(const std::string& path) const;

  // Loads a control file for all channels, with the component files' curves,
  // and applies its chromatogram, integration and report settings. False
  // when the file could not be read (shown only when `report_missing`).
  bool LoadMethod(const std::string& path, bool report_missing);

  // The load another program asks for: a whole-file load reporting a
  // missing file, the method's settings applied, then the driver restarted.
  // True when the file loaded and the driver started.
  bool LoadMethodByRequest(const std::string& path);

  // The driver initialisation of run control (acquiring follows active).
  bool InitializeDriver();

  // Start-up: restarts the groups the run status says were running. With a
  // queue named on the command line the queue owns group 0: its run is
  // taken up by the queue's own resume, not as a plain run of the method.
  void ResumeRuns(bool queue_named = false);

  // Exit: closes the WITS port, stops every running group without post-run,
  // closes the driver and the autosampler port.
  void ShutDown();

  // The periodic work (acquisition tick with everything after it, output tick).
  void Tick();
  void OutputTick();

  // A post-run QUIT asked the program to end.
  std::function<void()> on_close_program;
  // A post-run signature matching is about to start (the desktop closes its
  // signature dialog, whose data a new matching replaces).
  std::function<void()> before_signature_match;

  // Component alarms: the flash the main window shows, and the actions the
  // desktop adds (printing, the relay window's refresh).
  const AlarmFlash& alarm_flash() const { return alarm_flash_; }
  AlarmFlash& alarm_flash() { return alarm_flash_; }
  AlarmHooks& alarm_hooks() { return alarms_.hooks; }

  // User logins of the permissions file beside the settings file. LogIn
  // (start-up) asks with `ask` unless the process's user logs in; once in,
  // the control-file and chromatogram readers keep the operator name and
  // ResetChannels stamps the user as operator. False: the program ends.
  bool LogIn(std::function<LoginEntry()> ask, bool always_process_user = false,
             const std::string& process_user = ProcessLoginName());
  const UserLogins& logins() const { return logins_; }
  // The six channels to their defaults, with the logged-in user as operator.
  void ResetChannels();

  // Set while a printer ends a page or a document: the cycle, datalogger and
  // queue steps wait for it.
  bool& printer_busy() { return printer_busy_; }

 private:
  void WireIntegration();
  void WireMethod();
  void WireAcquisition();
  void WirePostrun();
  void WireSerialOutputs();
  void WireQueue();
  void ApplyMethodSettings();
  // Ends a method load as every change ends: each channel integrated again
  // (only the results pass for one with manual edits), then redrawn.
  void IntegrateUnderLoadedMethod();
  void WireFtp();
  void ReloadDownloadedMethod();
  // What a method file from the site may hold, from the settings and the
  // method loaded now.
  DownloadRules DownloadRulesNow() const;

  StationOptions options_;
  Host& host_;
  SettingsFile settings_;
  ChannelTable channels_;
  IntegrationContext integration_;
  ChromatogramContext chromatograms_;
  QuantContext quant_{&channels_, nullptr};
  ComponentResultsPass results_pass_{quant_};
  CalibrationContext calibration_;
  CalibrationFileHooks calibration_hooks_;

  std::unique_ptr<FileCredentialStore> credentials_;
  ControlFile method_;
  ControlFileContext method_ctx_;

  DlopenLoader dlopen_loader_;
  AcquisitionDriver driver_;
  DriverRelays relays_;
  PumpLinks pumps_;
  AcquisitionContext acquisition_;
  ProgramOutput programs_;

  StationSources sources_;
  ResultsContext results_ctx_;
  PostrunContext postrun_;
  AlarmFlash alarm_flash_;
  AlarmContext alarms_;
  bool printer_busy_ = false;
  UserLogins logins_;
  RemoteControl remote_{acquisition_,
                        [this](const std::string& path) { return LoadMethodByRequest(path); }};
  PipeServer pipes_{remote_, host_, acquisition_.run_clock.clock()};
  ResultsLink results_link_{results_ctx_, settings_};
  EmailSession email_{host_};
  AutosamplerLink autosampler_link_{method_, settings_, host_};
  WitsOutput wits_{results_ctx_, settings_, host_};
  FtpDelivery ftp_;
  AutosamplerQueue queue_{acquisition_, postrun_};
};

// The integration options the settings file sets ([Baseline]), and the
// chromatogram reader's hooks: re-integration after a load, peaks rebuilt
// from stored points, baselines for the writer, component sections with
// their calibration. `integration` must outlive the hooks.
void WireChromatograms(ChromatogramContext& chromatograms, IntegrationContext& integration,
                       const SettingsFile& settings, const CalibrationFileHooks* calibration_hooks,
                       const std::string& program_dir);

// Reads `path` into the channel's component table with each row's
// calibration file (beside the component file) read and its curve fitted.
// Returns the rows read; `ok` false when the component file itself could not
// be read (the host has shown why).
int ReadComponentsWithCurves(Host& host, CalibrationFileHooks& calibration_hooks, Channel& channel,
                             const std::string& path, bool* ok = nullptr);

}  // namespace corv
