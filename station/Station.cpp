#include "station/Station.h"

#include <filesystem>
#include <system_error>

#include "acquisition/AcquisitionEngine.h"
#include "acquisition/Datalogger.h"
#include "acquisition/DriverInitialization.h"
#include "acquisition/RunControl.h"
#include "automation/QueueFile.h"
#include "core/FileIdentity.h"
#include "core/Paths.h"
#include "delivery/DeliveryFolder.h"
#include "delivery/DownloadedCommands.h"
#include "delivery/FtpQueue.h"
#include "delivery/ResultsDatabase.h"
#include "integration/BaselineValues.h"
#include "integration/ManualIntegration.h"
#include "integration/PeakResults.h"
#include "integration/Reintegrate.h"
#include "method/EventFile.h"
#include "method/SettingsKeys.h"
#include "method/UserProfile.h"
#include "platform/Clock.h"
#include "platform/Host.h"
#include "postrun/RunFileNames.h"
#include "quant/CalibrationCurve.h"
#include "quant/ComponentFile.h"
#include "tools/Signature.h"
#include "tools/SignatureMatch.h"
#include "tools/UserCalc.h"

namespace corv {

namespace {

// Passes everything on and counts what was shown, so that a reader's own
// failures can be told from a clean read without a recording host.
class CountingHost : public Host {
 public:
  // The unattended flag is taken over once, at construction; a later change on the inner host does
  // not reach this wrapper.
  explicit CountingHost(Host& inner) : inner_(inner) { set_unattended(inner.unattended()); }
  int shown() const { return shown_; }

  // The comma operator counts first and then returns the inner host's answer. Questions, notices,
  // warnings and information texts count; traces, redraws and program starts do not.
  Answer Ask(const Question& q) override { return ++shown_, inner_.Ask(q); }
  Answer Notice(const std::string& text, int seconds) override {
    return ++shown_, inner_.Notice(text, seconds);
  }
  void Warn(const std::string& text) override { ++shown_, inner_.Warn(text); }
  void Inform(const std::string& text) override { ++shown_, inner_.Inform(text); }
  void Trace(const std::string& line) override { inner_.Trace(line); }
  void RequestRedraw(int channel) override { inner_.RequestRedraw(channel); }
  void RequestWindowRefresh() override { inner_.RequestWindowRefresh(); }
  bool StartProgram(const std::string& c) override { return inner_.StartProgram(c); }
  bool OpenDocument(const std::string& path) override { return inner_.OpenDocument(path); }
  void PlaySound(const std::string& file) override { inner_.PlaySound(file); }

 private:
  Host& inner_;
  int shown_ = 0;
};

}  // namespace

int ReadComponentsWithCurves(Host& host, CalibrationFileHooks& calibration_hooks, Channel& channel,
                             const std::string& path, bool* ok) {
  // The table first, so that only its own failures count: a calibration file
  // that cannot be read leaves its row without a curve, as in the program.
  CountingHost counting(host);
  const int rows = ReadComponentFile(path, channel, nullptr, counting);
  // Any message shown counts as a failed read, even an informational one. Five rows and one
  // warning give ok = false and a return of 5, and the curves are still read for those rows. No
  // rows and no message is a clean read of an empty table.
  const bool read = counting.shown() == 0;
  if (ok != nullptr) *ok = read;
  // A file that did not open left the table as it was.
  if (read || rows > 0)
    for (ComponentEntry& row : channel.components) calibration_hooks.read(row, path);
  return rows;
}

Station::Station(Host& host, const Clock& clock, StationOptions options)
    : options_(std::move(options)),
      host_(host),
      settings_(options_.settings_path),
      chromatograms_{channels_, host_, ChromatogramOptions{}, ChromatogramHooks{}},
      calibration_{quant_, host_, &settings_, {}, '.', {}},
      calibration_hooks_(MakeCalibrationFileHooks(calibration_)),
      credentials_(options_.credentials_path.empty()
                       ? nullptr
                       : std::make_unique<FileCredentialStore>(options_.credentials_path)),
      method_ctx_{channels_, method_, host_, &settings_, credentials_.get(), options_.program_dir},
      driver_(options_.loader != nullptr ? *options_.loader : dlopen_loader_),
      relays_(channels_, driver_),
      pumps_(channels_, settings_, host_),
      acquisition_(channels_, driver_, clock, host_, settings_, relays_),
      programs_(channels_, method_.overall, &settings_),
      results_ctx_{channels_,
                   method_,
                   host_,
                   MeasureContext{},
                   UserDecimalSeparator(),
                   UserShortDateFormat()},
      postrun_(channels_, method_, host_, chromatograms_, results_ctx_),
      alarms_{channels_, host_, clock, alarm_flash_, {}},
      ftp_(channels_, host_, DeliveryFile(options_.settings_path, std::string(kFtpQueueFileName))) {
  // A failed run status write must not pass unseen: it decides what resumes.
  settings_.set_host(&host_);
  method_.overall = DefaultOverallSettings(&settings_);
  LoadReportPrecision(method_.reports, &settings_);
  WireIntegration();
  WireMethod();
  WireAcquisition();
  WirePostrun();
  if (options_.serial_outputs) WireSerialOutputs();
  WireFtp();
  WireQueue();
}

Station::~Station() = default;

bool Station::LogIn(std::function<LoginEntry()> ask, bool always_process_user,
                    const std::string& process_user) {
  const bool in = logins_.Login({.settings = &settings_,
                                 .settings_path = options_.settings_path,
                                 .process_user = process_user,
                                 .ask = std::move(ask),
                                 .always_process_user = always_process_user},
                                host_);
  const bool stamped = in && logins_.logins_in_force();
  method_ctx_.user_logged_in = stamped;
  chromatograms_.options.user_logged_in = stamped;
  return in;
}

void Station::ResetChannels() {
  channels_.Reset(logins_.current_user_name());
}

void WireChromatograms(ChromatogramContext& chromatograms, IntegrationContext& integration,
                       const SettingsFile& settings, const CalibrationFileHooks* calibration_hooks,
                       const std::string& program_dir) {
  // The lambdas below capture this reference and the integration context by reference, so both
  // objects must outlive the hooks. In return, options changed later in the integration context
  // apply from the next reintegration without new wiring.
  ChannelTable& channels = chromatograms.channels;
  integration.host = &chromatograms.host;
  integration.options.stay_below_data = settings.Read(settings::kBaselineStayBelowData) != 0;
  integration.options.granularity = settings.Read(settings::kBaselineGranularity);

  chromatograms.options.program_dir = program_dir;
  chromatograms.options.short_date_format = UserShortDateFormat();
  ChromatogramHooks& hooks = chromatograms.hooks;
  hooks.reintegrate = [&channels, &integration](int ch) { Reintegrate(channels, ch, integration); };
  hooks.rebuild_loaded_peaks = [&channels, &integration](int ch) {
    RebuildLoadedPeaks(channels[ch], integration);
  };
  hooks.baselines = [](const Channel& c) { return BaselineValues(c); };
  InstallComponentSectionHooks(hooks, chromatograms.host, calibration_hooks);
}

void Station::WireIntegration() {
  integration_.results = &results_pass_;
  // "Out of memory" and the redraws that manual edits ask for.
  integration_.host = &host_;
  WireChromatograms(chromatograms_, integration_, settings_, &calibration_hooks_,
                    options_.program_dir);
  calibration_.decimal_point = UserDecimalSeparator()[0];
}

void Station::WireMethod() {
  method_ctx_.hooks.read_components = [this](Channel& c, const std::string& path) {
    calibration_.default_dir = method_.overall.data_file_path.str();
    bool ok = false;
    // Rows read before a bad line stay, as they do in the program.
    return ReadComponentsWithCurves(host_, calibration_hooks_, c, path, &ok) > 0 || ok;
  };
  // A method loaded by request starts the driver again with its settings.
  method_ctx_.hooks.restart_acquisition = [this] {
    driver_.Forget();
    return corv::InitializeDriver(acquisition_);
  };
}

void Station::WireAcquisition() {
  acquisition_.program_dir = options_.program_dir;
  RunHooks& hooks = acquisition_.hooks;
  hooks.board_model = [this] { return static_cast<int>(method_.overall.board_model); };
  hooks.current_control_file = [this] { return method_.current_control_file; };
  hooks.load_incremental_control_file = [this](const std::string& path) {
    LoadIncrementalControlFile(method_ctx_, path);
  };
  hooks.reset_relays_at_end = [this] { return method_.overall.reset_relays != 0; };
  hooks.printer_busy = [this] { return printer_busy_; };
  hooks.serve_pipe_request = [this] { pipes_.Poll(); };
  hooks.calibrated_amount = [this](int ch, int number, double x) {
    return CalibratedAmount(channels_[ch], number, x);
  };
  // Program setpoints go out through the driver between and during runs.
  programs_.hooks.send_temp = [this](int32_t value, int channel) {
    driver_.SendTemp(value, channel);
  };
  programs_.hooks.run_clock = [this] { return ReadClock(acquisition_); };
  programs_.hooks.datalogger_value = [this](int channel, double mv) {
    return DataloggerValue(acquisition_, channel, mv);
  };
  // Serial pumps follow the driver: closed when it is forgotten, opened
  // after every successful initialisation.
  relays_.set_pumps(&pumps_);
  driver_.set_pump_links([this] { pumps_.Close(); }, [this] { pumps_.Open(); });
  programs_.hooks.pump_flow = [this](int channel, int32_t value) { pumps_.Flow(channel, value); };
  hooks.send_output = [this](int channel, int32_t mm) { programs_.SendOutput(channel, mm); };
  hooks.output_tick = [this] { programs_.OutputTick(); };
  hooks.reset_alarms = [this](int ch) { ResetAlarms(channels_[ch]); };
  hooks.check_alarms = [this](int ch) { CheckAlarms(alarms_, ch, false); };
  hooks.alarm_flash_step = [this] { AlarmFlashStep(alarms_); };
  alarms_.hooks.set_relay = [this](int relay, bool on) {
    relays_.SetRelay(relay, on);
    relays_.RefreshRelayWindow();
  };
}

void Station::WirePostrun() {
  // Results as the method's report settings choose them, in the user's
  // regional number and date forms.
  results_ctx_.measure.quant = quant_;
  results_ctx_.measure.settings = MethodResultSettings(method_.overall);
  results_ctx_.measure.sources = &sources_;
  postrun_.settings = &settings_;
  postrun_.calibration = &calibration_;
  postrun_.failed_email_dir = JoinPath(FolderPart(settings_.path()), "FailedEmails");
  postrun_.hooks.close_program = [this] { CallHook(on_close_program); };
  // Signatures are saved to and matched in the working directory.
  postrun_.hooks.generate_signature = [this](int ch) {
    SaveSignature(channels_, ch, host_, nullptr);
  };
  postrun_.hooks.match_signatures = [this](int ch) {
    CallHook(before_signature_match);
    MatchSignatures(channels_, ch, {}, host_);
  };
  postrun_.hooks.update_dde = [this](int ch) { results_link_.Update(ch); };
  postrun_.hooks.send_email = [this](int, const ResultsEmail& email, std::string& error) {
    return SendResultsEmail(email_, MailSettingsOf(method_.overall, &settings_), email, error);
  };
  postrun_.hooks.check_alarms = [this](int ch) { return CheckAlarms(alarms_, ch, true) != 0; };
  postrun_.hooks.calc8 = [this](int channel, const PeakRecord& record) -> std::optional<double> {
    if (record.component == nullptr || TrimSpaces(record.component->calc_expr[7].str()).empty())
      return std::nullopt;
    return EvaluateCalc(record.component, &record, 7, channels_[channel], &results_ctx_.measure);
  };
  acquisition_.integration = integration_;
  postrun_.integration = integration_;
  InstallPostrunHooks(acquisition_, postrun_);
}

void Station::WireSerialOutputs() {
  // Every whole-file load brings the autosampler port in line with the method.
  method_ctx_.hooks.autosampler_port_loaded = [this](int) { OpenAutosamplerLink(); };
  relays_.autosampler_script = [this](const std::string& script) {
    if (!autosampler_link_.SendAutosamplerScript(script)) queue_.ScriptNotSent();
  };
  postrun_.hooks.send_wits = [this](int ch) { wits_.SendWitsResults(ch); };
}

void Station::WireFtp() {
  postrun_.hooks.send_ftp = [this](int ch, const FtpFiles& files) {
    // Method files from the site go where the method came from.
    const std::string& method = method_.current_control_file;
    ftp_.download_dir = method.empty() ? "." : FolderPart(method);
    ftp_.download_rules = DownloadRulesNow();
    return ftp_.PostrunSend(ch, files);
  };
  postrun_.hooks.reload_method = [this] { ReloadDownloadedMethod(); };
  // Received results go into the installation's results database, opened
  // and closed for each file as every importer does.
  ftp_.hooks.import_results = [this](const std::string& results_path, const std::string& source) {
    std::string error;
    const bool imported =
        ImportIntoResultsDatabase(settings_, results_path, source, &error, credentials_.get());
    if (!imported && !error.empty()) host_.Trace(error);
    return imported;
  };
  ftp_.hooks.load_channel_1 = [this](const std::string& path) {
    // Channel 1 shows the received run but keeps the name its own next run
    // is saved under: another instrument's (or channel's) file name there
    // would have that run written over the received file.
    const auto own_name = channels_[0].data_file;
    const bool read = ReadChromatogram(chromatograms_, 0, path) == kChromRead;
    channels_[0].data_file = own_name;
    host_.RequestRedraw(0);
    return read;
  };
}

void Station::ReloadDownloadedMethod() {
  // The whole-file load reloads every channel's programs, events and
  // components as well (a channel naming none gets empty tables). The files
  // that came down lost their commands on arrival; the local ones keep theirs.
  LoadMethod(method_.current_control_file, false);
}

DownloadRules Station::DownloadRulesNow() const {
  DownloadRules rules;
  rules.allow_commands = settings_.Read(kFtpAllowDownloadedCommands) != 0;
  const auto add = [&rules](const std::string& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(ToNativePath(folder), ec);
    if (!ec) rules.folders.push_back(absolute.lexically_normal().string());
  };
  // The installation, the method's folder, and every folder the local
  // method already writes or reads its files in.
  add(FolderPart(settings_.path()).empty() ? "." : FolderPart(settings_.path()));
  add(ftp_.download_dir);
  const std::string data_dir = method_.overall.data_file_path.str();
  add(data_dir);
  for (int k = 0; k < kChannelCount; ++k) {
    const Channel& c = channels_[k];
    for (const std::string& file : {c.component_file.str(), c.event_file.str(), c.temp_file.str(),
                                    c.log_filename.str(), c.results_fixed_filename.str()})
      if (IsAbsolutePath(ToNativePath(file))) add(FolderPart(file));
    if (!c.ftp_receive_path.empty()) add(c.ftp_receive_path.str());
  }
  return rules;
}

void Station::WireQueue() {
  QueueHooks& hooks = queue_.hooks;
  hooks.load_method = [this](const std::string& path) { return LoadMethod(path, false); };
  hooks.load_channel_files = [this](int k) { LoadChannelFiles(method_ctx_, k); };
  hooks.load_data_file = [this](const std::string& name) {
    const std::string path = JoinPath(method_.overall.data_file_path.str(), name);
    return ReadChromatogram(chromatograms_, 0, path) == kChromRead;
  };
  hooks.end_program = [this] { CallHook(on_close_program); };
  hooks.installation_file_at = [this](int k) {
    const Channel& c = channels_[k];
    if (c.data_file.empty()) return std::string();
    return InstallationFileAt(
        SavedRunPath(method_.overall.data_file_path.str(), c.data_file.str()));
  };
  queue_.Install();
}

std::string Station::InstallationFileAt(const std::string& path) const {
  const std::string data_dir = method_.overall.data_file_path.str();
  std::vector<std::string> used = {
      settings_.path(),
      JoinPath(FolderPart(settings_.path()), std::string(kDefaultControlFile)),
      std::string(kDefaultControlFile),
      method_.current_control_file,
      queue_.source_path,
      queue_.progress_path(),
      postrun_.last_files_path,
      options_.credentials_path,
      ftp_.queue_path()};
  for (const QueueEntry& e : queue_.entries) used.push_back(e.control_file.str());
  for (int k = 0; k < kChannelCount; ++k) {
    const Channel& c = channels_[k];
    const std::string components = JoinPath(data_dir, c.component_file.str());
    for (const std::string& file :
         {c.component_file.str(), c.event_file.str(), c.temp_file.str(), c.log_filename.str()})
      if (!file.empty()) used.push_back(JoinPath(data_dir, file));
    for (const ComponentEntry& row : c.components)
      used.push_back(
          CalibrationFilePath(row, c.component_file.empty() ? "" : components, data_dir));
  }
  for (const std::string& file : used)
    if (!file.empty() && SameFile(file, path)) return file;
  return {};
}

bool Station::StartQueueFile(const std::string& path) {
  queue_.source_path = path;
  // A body line that does not read keeps the rows before it: they run.
  return queue_.BeginFromCommandLine(
      path, ReadQueueFile(path, queue_.entries, queue_.settings, host_).usable());
}

bool Station::LoadMethod(const std::string& path, bool report_missing) {
  const bool loaded =
      LoadControlFile(method_ctx_, path, ControlFileLoad{.report_missing = report_missing});
  ApplyMethodSettings();
  if (loaded) IntegrateUnderLoadedMethod();
  return loaded;
}

bool Station::LoadMethodByRequest(const std::string& path) {
  const bool started = LoadControlFileByRequest(method_ctx_, path);
  ApplyMethodSettings();
  // A file that loaded but whose driver did not start still replaced the
  // method: its file name is the current control file then.
  if (started || SameFile(method_.current_control_file, path)) IntegrateUnderLoadedMethod();
  return started;
}

void Station::IntegrateUnderLoadedMethod() {
  // The records name rows of the component tables just replaced, and the
  // points follow the old integration settings. Manual edits are kept: the
  // method's components and settings still apply to them through the
  // results pass.
  for (int k = 0; k < kChannelCount; ++k) {
    if (HasManualPoints(channels_[k]))
      BuildPeakResults(channels_, k, integration_);
    else
      Reintegrate(channels_, k, integration_);
  }
  host_.RequestRedraw(-1);
}

void Station::ApplyMethodSettings() {
  ApplyChromatogramOptions(method_.overall, chromatograms_.options);
  integration_.options.protect_run = method_.overall.protect_run != 0;
  acquisition_.integration = integration_;
  postrun_.integration = integration_;
  results_ctx_.measure.settings = MethodResultSettings(method_.overall);
}

bool Station::InitializeDriver() {
  return Reinitialize(acquisition_);
}

void Station::ResumeRuns(bool queue_named) {
  corv::ResumeRuns(acquisition_, !queue_named);
}

void Station::OpenAutosamplerLink() {
  if (options_.serial_outputs) autosampler_link_.OpenAutosamplerLink();
}

void Station::ShutDown() {
  // The WITS port goes with the main window, before the groups stop.
  wits_.CloseWitsPort();
  ShutDownAcquisition(acquisition_);
  autosampler_link_.CloseAutosamplerLink();
}

// Neither tick may wait for a person: Qt does not run a timer's slot again
// while it runs, so a box held open here would stop acquisition.
void Station::Tick() {
  Host::NoWaitScope no_wait(host_);
  HandleTickMessage(acquisition_);
}

void Station::OutputTick() {
  Host::NoWaitScope no_wait(host_);
  HandleOutputMessage(acquisition_);
}

}  // namespace corv
