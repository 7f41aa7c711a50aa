#include "ui/DesktopProgram.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <iostream>

#include "acquisition/DriverInitialization.h"
#include "acquisition/RunControl.h"
#include "app/Version.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "method/CredentialStore.h"
#include "method/SettingsKeys.h"
#include "method/SettingsLocation.h"
#include "platform/Clock.h"
#include "station/Station.h"
#include "ui/AutomationService.h"
#include "ui/AutosamplerCommands.h"
#include "ui/ChromatogramViewWidget.h"
#include "ui/DialogRegistry.h"
#include "ui/FtpDesktop.h"
#include "ui/Icons.h"
#include "ui/LoginDialog.h"
#include "ui/MainWindow.h"
#include "ui/PortNumberDialog.h"
#include "ui/Printing.h"
#include "ui/QtHost.h"
#include "ui/SettingsCommands.h"
#include "ui/ThreeDCommands.h"
#include "ui/ThreeDDialog.h"
#include "ui/TooltipTable.h"
#include "ui/UiTexts.h"
#include "view/StationView.h"

namespace corv::ui {

namespace {}  // namespace

// Splits the program's own options from the words meant for the start-up rule. For "--dir /lab
// X.CON" installation_dir becomes "/lab" and words holds "X.CON". The word after --dir or
// --settings is taken as its value whatever it looks like, and a repeated option keeps its last
// value.
DesktopArguments ReadDesktopArguments(const std::vector<std::string>& args) {
  DesktopArguments a;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& w = args[i];
    if (w == "--help") {
      a.help = true;
    } else if (w == "--version") {
      a.version = true;
    } else if (w == "--dir" || w == "--settings") {
      // A trailing --dir or --settings ends the reading with an error, which RunDesktop tests
      // before help and version.
      if (i + 1 >= args.size()) {
        a.error = w + " needs a value";
        return a;
      }
      (w == "--dir" ? a.installation_dir : a.settings_path) = args[++i];
    } else {
      a.words.push_back(w);
    }
  }
  return a;
}

std::string DesktopUsage() {
  return "usage: corvantile [CONTROLFILE | -aQUEUEFILE] [/desktopini] [--dir INSTALLATION]\n"
         "                  [--settings FILE]\n"
         "  CONTROLFILE     the method to load (default DEFAULT.CON in the current folder)\n"
         "  -aQUEUEFILE     start the autosampler queue and run unattended\n"
         "  /desktopini     use MELDRIX.INI in the desktop folder\n"
         "  --dir DIR       run the installation in DIR (its MELDRIX.INI and files)\n"
         "  --settings FILE use FILE as the settings file\n"
         "  --help, --version\n";
}

// The settings path has to be known before the station is made, because the station takes it in
// its options. The hooks and seams are set next, while there is still no window; printing comes
// last because it needs the station.
DesktopProgram::DesktopProgram(QtHost& host, const Clock& clock, DesktopOptions options)
    : host_(host), options_(std::move(options)) {
  command_line_ = ReadStartupCommandLine(options_.words);
  // An explicit settings path wins, and then the words are not searched for a settings location.
  settings_path_ = options_.settings_path.empty()
                       ? ResolveSettingsPath(options_.words, options_.program_dir)
                       : options_.settings_path;
  station_ = std::make_unique<Station>(host_, clock,
                                       StationOptions{.settings_path = settings_path_,
                                                      .program_dir = options_.program_dir,
                                                      .credentials_path = options_.credentials_path,
                                                      .loader = options_.loader});
  WireStation();
  MakeSeams();
  printing_ = std::make_unique<PrintRunner>(*station_);
  printing_->WireStation();
}

DesktopProgram::~DesktopProgram() {
  Exit();
  if (ThreeDDialog* window = OpenThreeDWindow()) delete window;
  UseThreeDList(nullptr);
  host_.on_trace = nullptr;
  host_.on_redraw = nullptr;
  host_.on_window_refresh = nullptr;
  RegistryOptions() = {};
}

void DesktopProgram::ReadTooltipFile() {
  Tooltips().ReadFile(station_->settings().Read(settings::kDisplayTooltipFile));
  if (window_) window_->ApplyTexts();
}

void DesktopProgram::WireHost() {
  host_.set_window(window_.get());
  host_.on_trace = [this](const std::string& line) { window_->DebugTrace(line); };
  host_.on_redraw = [this](int channel) { window_->Redraw(channel); };
  host_.on_window_refresh = [this] {
    window_->UpdateTitle();
    window_->RefreshStatus();
    // The alarm flash changes the window background.
    window_->Redraw(-1);
  };
  DialogRegistryOptions& registry = RegistryOptions();
  registry.tooltips_enabled = [this] { return window_ && window_->tooltips_enabled(); };
  registry.keys_shown = [this] { return station_->settings().Read(settings::kDisplayDebug) != 0; };
  registry.waiting_forbidden = [this] { return host_.in_no_wait_scope(); };
}

void DesktopProgram::WireStation() {
  Station& s = *station_;
  // A modal dialog edits the records in place (components, calibration,
  // peaks): a method loaded by another program meanwhile would free them.
  s.remote().records_in_use = [] { return QApplication::activeModalWidget() != nullptr; };
  s.method_context().hooks.restart_acquisition = [&s] {
    s.driver().Forget();
    return InitializeDriver(s.acquisition());
  };
  s.method_context().hooks.colors_changed = [this] {
    if (window_) window_->Redraw(-1);
  };
  RunHooks& hooks = s.acquisition().hooks;
  hooks.lay_out_display = [this] {
    if (window_) window_->LayOutView();
  };
  hooks.extend_traces = [this] {
    if (window_) window_->ExtendTraces();
  };
  hooks.update_readouts = [this] {
    if (window_) window_->view()->UpdateReadouts();
  };
  // The post-run picture is the window's plot area of the channel.
  s.postrun().hooks.save_picture = [this](int channel, const std::string& path) {
    return window_ && window_->view()->SavePicture(channel, path);
  };
  // The 3D display's list lives as long as the program, window open or not.
  UseThreeDList(&three_d_list_);
  WireThreeD(s);
  ftp_ = std::make_unique<FtpDesktop>(s, host_);
  UseFtpDesktop(ftp_.get());
  // A post-run QUIT has made the program unattended: the window closes
  // without asking once the tick that ran post-run is over.
  s.on_close_program = [this] {
    if (window_) QTimer::singleShot(0, window_.get(), [this] { window_->close(); });
  };
}

void DesktopProgram::MakeSeams() {
  // With a permissions file beside the settings file the user logs in
  // before any window exists; from then on every dialog asks whether the
  // user may open it.
  seams_.login = [this] {
    QApplication::restoreOverrideCursor();
    const bool in = station_->LogIn([] { return LoginDialog().Ask(); });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RegistryOptions().allowed = [this](std::string_view key) {
      return station_->logins().dialog_allowed(key);
    };
    RegistryOptions().show_denied = [this](const std::string& text) { host_.Warn(text); };
    return in;
  };
  seams_.create_frame = [this] {
    window_ = std::make_unique<MainWindow>(*station_, host_);
    printing_->set_parent(window_.get());
    view::InstallThumbnailWriter(*station_, [this]() -> view::ChromatogramView* {
      return window_ ? &window_->view()->view() : nullptr;
    });
    window_->read_tooltip_file = [this] { ReadTooltipFile(); };
    window_->logged_in_user = [this] { return station_->logins().current_user_name(); };
    ftp_->set_window(window_.get());
    WireHost();
    window_->StartTicks();
    window_->show();
  };
  seams_.ask_port_number = [this] {
    QApplication::restoreOverrideCursor();
    ReadTooltipFile();
    PortNumberDialog dialog(window_.get());
    const PortNumberReply reply = dialog.Ask();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return reply;
  };
  seams_.frame_ready = [this] { window_->LayOutView(); };
  seams_.open_relay_window = [this] {
    if (OpenRelayWindow() == nullptr) window_->RunCommand(kRelayWindowCommand, Qt::NoModifier);
  };
  // The overall settings keep no automatic save period: it starts at 0 (off).
  seams_.start_autosave_timer = [this] { window_->SetAutosaveMinutes(0); };
  seams_.set_tooltips = [this](bool on) { window_->SetTooltipsEnabled(on); };
  seams_.show_banner = [this] { window_->ShowSplash(); };
  // The queue starts once start-up is over, with its window open.
  seams_.start_queue = [this](const std::string& queue) {
    pending_queue_ = queue;
    QTimer::singleShot(0, window_.get(), [this] {
      if (window_) StartQueueInWindow(*window_, *station_, pending_queue_);
    });
  };
  seams_.create_pipes = [this] { station_->pipes().Open({}, FolderPart(settings_path_)); };
  seams_.open_autosampler_port = [this] { station_->OpenAutosamplerLink(); };
  seams_.start_ftp_timers = [this] {
    ftp_->StartRetryTimer();
    ftp_->StartReceiveTimer();
  };
}

bool DesktopProgram::Start() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool started = RunStartup(*station_, command_line_, seams_);
  QApplication::restoreOverrideCursor();
  if (window_) window_->UpdateTitle();
  return started;
}

void DesktopProgram::Exit() {
  if (exited_) return;
  exited_ = true;
  if (window_) {
    window_->StopTicks();
    window_->SetAutosaveMinutes(0);
  }
  // Stops every group (each writes its run status) and closes the driver.
  station_->ShutDown();
  station_->pipes().Close();
  // The queue icon leaves the notification area with the program.
  UseFtpDesktop(nullptr);
  ftp_.reset();
}

void DesktopProgram::EndSavingRuns() {
  if (ending_) return;
  ending_ = true;
  for (int g = 0; g < kGroupCount; ++g)
    if (station_->channels().GroupRunning(g)) StopGroup(station_->acquisition(), g, true);
  // The window closes without its save question.
  host_.set_unattended(true);
  if (window_)
    window_->close();
  else
    QApplication::quit();
}

namespace {

// The write end of the pipe through which a stop signal reaches the event
// loop: a signal handler may do no more than write a byte.
int g_stop_signal_fd = -1;
void OnStopSignal(int) {
  const char byte = 1;
  // The pipe does not block, so a full one cannot hang the handler. A lost byte does no harm,
  // since unread bytes already wake the event loop.
  [[maybe_unused]] const ssize_t n = ::write(g_stop_signal_fd, &byte, 1);
}

// SIGTERM (a service manager), SIGHUP (a closing session) and SIGINT end the
// program saving the runs in progress.
void HandleStopSignals(DesktopProgram& program, QObject* owner) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_stop_signal_fd = fds[1];
  auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, owner);
  QObject::connect(notifier, &QSocketNotifier::activated, owner, [&program, fds] {
    char bytes[16];
    while (::read(fds[0], bytes, sizeof bytes) > 0) {
    }
    program.EndSavingRuns();
  });
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signal, &action, nullptr);
}

}  // namespace

int RunDesktop(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const DesktopArguments a = ReadDesktopArguments(args);
  if (!a.error.empty()) {
    std::cerr << "corvantile: " << a.error << "\n" << DesktopUsage();
    return 2;
  }
  if (a.help) {
    std::cout << DesktopUsage();
    return 0;
  }
  if (a.version) {
    std::cout << "Corvantile " << kVersion << "\n";
    return 0;
  }
  if (!a.installation_dir.empty() && ::chdir(a.installation_dir.c_str()) != 0) {
    std::cerr << "corvantile: cannot enter installation directory " << a.installation_dir << "\n";
    return 1;
  }
  SetLanguage(LanguageFromEnvironment());
  RegisterUiTexts();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Corvantile");
  QApplication::setWindowIcon(ProgramIcon());

  DesktopOptions options;
  options.words = a.words;
  options.program_dir = ExecutableDirectory();
  options.settings_path = a.settings_path;
  if (options.settings_path.empty() && !a.installation_dir.empty())
    options.settings_path = std::string(settings::kFileName);
  options.credentials_path = FileCredentialStore::DefaultPath();

  QtHost host;
  SteadyClock clock;
  DesktopProgram program(host, clock, options);
  // Unattended from the first step: a refusal below ends the program
  // instead of waiting for someone to press OK.
  if (program.command_line().unattended()) host.set_unattended(true);
  // One acquiring program per installation.
  InstallationLock lock;
  if (std::string why; !lock.Acquire(FolderPart(program.settings_path()), why)) {
    host.Warn(Message(text::kLockedInstallation, {why}));
    return 1;
  }
  if (!program.Start()) return 1;
  // A lock file deleted under the program is taken again; one lost to
  // another program is said once.
  QTimer lock_check;
  QObject::connect(&lock_check, &QTimer::timeout, [&lock, &host, told = false]() mutable {
    std::string why;
    if (lock.Keep(why)) {
      told = false;
      return;
    }
    host.Trace(why);
    const Host::NoWaitScope no_wait(host);
    if (!told) host.Warn(Message(text::kLockedInstallation, {why}));
    told = true;
  });
  lock_check.start(InstallationLock::kCheckPeriodMs);
  HandleStopSignals(program, &app);
  // Other programs on the user's session bus may drive this one; their Quit
  // saves the runs in progress as a stop signal does.
  AutomationService automation(program.station());
  automation.on_quit = [&program] { program.EndSavingRuns(); };
  automation.Start();
  const int status = QApplication::exec();
  automation.Stop();
  program.Exit();
  return status;
}

}  // namespace corv::ui
